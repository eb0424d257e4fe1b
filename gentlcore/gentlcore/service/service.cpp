#include <gentlcore/service/service.h>

#include <gentlcore/os/tls_control.h>

#include <string>

namespace GenTLCore {

GenTLSrv::~GenTLSrv() = default;

void RecordBoundaryFailure(const char* operation, GC_ERROR code, const char* detail) noexcept
{
  try {
    TLSControl::SetLastError(code, std::string(operation) + ": " + (detail ? detail : ""));
    return;
  } catch (...) {
  }
  try {
    TLSControl::LogInternalFailure(code != GC_ERR_OUT_OF_MEMORY, operation);
  } catch (...) {
  }
}

} // namespace GenTLCore
