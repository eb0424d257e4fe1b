// The service that executes each GenTL call: it looks the handle up in the
// library's pool, keeps the object alive for the call and runs the module
// operation; it also pools newly opened objects and undoes what cannot be pooled.
#pragma once

#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/modules/library.h>
#include <gentlcore/service/service.h>

namespace GenTLCore {

class GenTLSrvDirect : public GenTLSrv
{
public:
  GenTLSrvDirect(const HandlePtr<GenTLLibrary>& library, bool closeLibOnUnload);
  // A library still initialised is closed when the branding asked for it, and
  // otherwise kept alive (with its modules) for the rest of the process.
  ~GenTLSrvDirect() override;

#define QZ_GENTL_SERVICE_OPERATION(name, params, args) GC_ERROR name params override;
  QZ_GENTL_FUNCTIONS(QZ_GENTL_SERVICE_OPERATION)
#undef QZ_GENTL_SERVICE_OPERATION

private:
  template <class K, class F>
  GC_ERROR WithObject(void* handle, GC_ERROR (GenTLLibrary::*lookup)(void*, HandlePtr<K>&), F&& body);
  template <class K>
  GC_ERROR Register(const HandlePtr<K>& object, void* parent, void** out);
  GC_ERROR Stacked(const char* name, PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries,
                   bool write);
  GC_ERROR GetLastErrorLocked(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize);

  HandlePtr<GenTLLibrary> m_library;
  bool m_closeLibOnUnload;
};

} // namespace GenTLCore
