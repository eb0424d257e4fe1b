// The exported functions of the simulated producer: every GenTL function goes
// to the framework's service, counted and with the configured failures
// injected; and the controls that the tests reach with dlsym.
#include "call_log.h"

#include <gentlcore/service/exports.h>
#include <gentlcore/os/tls_control.h>

#include <type_traits>

namespace simcam {
namespace {

template <class T>
void* AsHandle(T value)
{
  if constexpr (std::is_pointer<T>::value)
    return static_cast<void*>(value);
  else
    return nullptr;
}

template <class First, class... Rest>
void* FirstHandle(First first, Rest...)
{
  return AsHandle(first);
}

template <class... A>
struct Forwarder
{
  const char* name;
  GenTL::GC_ERROR (GenTLCore::GenTLSrv::*operation)(A...);

  GenTL::GC_ERROR operator()(A... args) const noexcept
  {
    GenTLCore::GenTLSrv* service = GenTLCore::ActiveService();
    if (!service)
      return GenTLCore::NoServiceResult(name);
    int32_t code = 0;
    bool stale = false;
    try {
      Count(name);
      if (!TakeFault(name, code, stale))
        return (service->*operation)(args...);
      if constexpr (sizeof...(A) > 0) {
        // The producer forgets the interface handle it was given, as one does
        // that rebuilt its interface list.
        if (stale)
          service->IFClose(FirstHandle(args...));
      }
      return GenTLCore::RecordError(code, std::string("simcam: injected failure of ") + name);
    } catch (...) {
      return GenTL::GC_ERR_ERROR;
    }
  }
};

template <class... A>
Forwarder<A...> Forward(const char* name, GenTL::GC_ERROR (GenTLCore::GenTLSrv::*operation)(A...))
{
  return Forwarder<A...>{name, operation};
}

} // namespace
} // namespace simcam

#define SIMCAM_EXPORT_FUNCTION(name, params, args) \
  GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE name params \
  { \
    return ::simcam::Forward(#name, &::GenTLCore::GenTLSrv::name) args; \
  }

extern "C" {
namespace GenTL {
QZ_GENTL_FUNCTIONS(SIMCAM_EXPORT_FUNCTION)
}

// How often something happened since the last reset: "<function>" for every
// exported call, "open:<camera>:<access flag>" for device opens that reached
// the camera.
__attribute__((visibility("default"))) int64_t QzSimCamCount(const char* key)
{
  try {
    return simcam::GetCount(key ? key : "");
  } catch (...) {
    return -1;
  }
}

__attribute__((visibility("default"))) void QzSimCamResetCounts(void)
{
  simcam::ResetCounts();
}
}
