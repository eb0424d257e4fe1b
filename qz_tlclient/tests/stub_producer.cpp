// A producer of stubs for the binding tests: every function answers
// GC_ERR_NOT_IMPLEMENTED, except GCGetLastError, which fills the whole text
// buffer without a terminating zero. Built once per function left out, by
// renaming that function on the command line.
#include <GenTL/GenTL.h>

#include <cstring>

#pragma GCC diagnostic ignored "-Wunused-parameter"

#define GCGetLastError GCGetLastError_generated
#define QZ_STUB_FUNCTION(name, params, args) \
  GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE name params { return GC_ERR_NOT_IMPLEMENTED; }

extern "C" {
namespace GenTL {
QZ_GENTL_FUNCTIONS(QZ_STUB_FUNCTION)
}
}
#undef GCGetLastError

extern "C" {
namespace GenTL {
GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE GCGetLastError(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize)
{
  if (piErrorCode)
    *piErrorCode = GC_ERR_ERROR;
  if (sErrText && piSize)
    std::memset(sErrText, 'E', *piSize);
  return GC_ERR_SUCCESS;
}
}
}
