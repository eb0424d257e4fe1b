/*
 * Implements each operation of QZ_GENTL_FUNCTIONS by forwarding it to m_direct between two log
 * lines.
 */
#include "srv_logged.h"

#include "log.h"

namespace GenTLCore {
namespace {

template <class F>
GC_ERROR Traced(const char* name, F&& call) noexcept
{
  // An exception from the call skips the second log line and reaches CallGuarded; one escaping
  // that would end the process, as Traced is noexcept.
  return CallGuarded(name, [&] {
    QZ_TL_LOG("TLCall", LOG_LEVEL_INFO, "Called " << name);
    GC_ERROR rc = call();
    QZ_TL_LOG("TLCall", LOG_LEVEL_INFO, "...returned " << rc << " (" << ErrorCodeName(rc) << ")");
    return rc;
  });
}

} // namespace

GenTLSrvLogged::~GenTLSrvLogged() = default;

#define QZ_GENTL_TRACED_OPERATION(name, params, args) \
  GC_ERROR GenTLSrvLogged::name params \
  { \
    return Traced(#name, [&] { return m_direct->name args; }); \
  }
QZ_GENTL_FUNCTIONS(QZ_GENTL_TRACED_OPERATION)
#undef QZ_GENTL_TRACED_OPERATION

} // namespace GenTLCore
