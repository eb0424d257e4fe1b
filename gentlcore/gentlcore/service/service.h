// The service behind the exported GenTL functions: one operation per function,
// with the function's name, arguments and result.
#pragma once

#include <gentlcore/service/error_codes.h>

#include <GenTL/GenTL.h>

#include <exception>
#include <new>

namespace GenTLCore {

using namespace GenTL;

class GenTLSrv
{
public:
  virtual ~GenTLSrv();

#define QZ_GENTL_SERVICE_OPERATION(name, params, args) virtual GC_ERROR name params = 0;
  QZ_GENTL_FUNCTIONS(QZ_GENTL_SERVICE_OPERATION)
#undef QZ_GENTL_SERVICE_OPERATION
};

// Records an exception that reached the service boundary as the thread's last
// error ("<operation>: ..."); never throws.
void RecordBoundaryFailure(const char* operation, GC_ERROR code, const char* detail) noexcept;

// Runs one service operation so that no exception leaves it: an allocation
// failure becomes GC_ERR_OUT_OF_MEMORY, anything else GC_ERR_ERROR, each also
// recorded as the thread's last error.
template <class F>
GC_ERROR CallGuarded(const char* operation, F&& body) noexcept
{
  try {
    return body();
  } catch (const std::bad_alloc&) {
    RecordBoundaryFailure(operation, GC_ERR_OUT_OF_MEMORY, "out of memory");
    return GC_ERR_OUT_OF_MEMORY;
  } catch (const std::exception& e) {
    RecordBoundaryFailure(operation, GC_ERR_ERROR, e.what());
    return GC_ERR_ERROR;
  } catch (...) {
    RecordBoundaryFailure(operation, GC_ERR_ERROR, "unknown exception");
    return GC_ERR_ERROR;
  }
}

} // namespace GenTLCore
