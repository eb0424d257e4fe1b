// The exported GenTL functions of a producer. A producer expands
// QZ_GENTL_DEFINE_EXPORTS() once in one of its own source files (next to its
// ProducerBootstrap); every function forwards to the active service, and
// answers GC_ERR_NOT_INITIALIZED (GCInitLib: GC_ERR_ERROR) while there is none.
#pragma once

#include <gentlcore/service/bootstrap.h>

#include <cstring>

namespace GenTLCore {

inline GC_ERROR NoServiceResult(const char* function)
{
  return std::strcmp(function, "GCInitLib") == 0 ? GenTL::GC_ERR_ERROR : GenTL::GC_ERR_NOT_INITIALIZED;
}

} // namespace GenTLCore

#define QZ_GENTL_EXPORT_FUNCTION(name, params, args) \
  GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE name params \
  { \
    ::GenTLCore::GenTLSrv* service = ::GenTLCore::ActiveService(); \
    if (!service) \
      return ::GenTLCore::NoServiceResult(#name); \
    return service->name args; \
  }

#define QZ_GENTL_DEFINE_EXPORTS() \
  extern "C" { \
  namespace GenTL { \
  QZ_GENTL_FUNCTIONS(QZ_GENTL_EXPORT_FUNCTION) \
  } \
  }
