// A GenTL producer as an outside consumer sees it: a shared library loaded
// with dlopen and its GenTL functions bound by name.
#pragma once

#include <GenTL/GenTL.h>

#include <dlfcn.h>

namespace qztest {

struct GenTLLibrary
{
#define QZ_BIND_POINTER(name, params, args) GenTL::P##name name = nullptr;
  QZ_GENTL_FUNCTIONS(QZ_BIND_POINTER)
#undef QZ_BIND_POINTER
  // Null when the library could not be loaded (dlerror says why); every
  // function pointer is null then too.
  void* library = nullptr;

  // Loads `path` (RTLD_NOW | RTLD_LOCAL) and binds every GenTL function it
  // exports; a missing one stays null.
  static GenTLLibrary Load(const char* path)
  {
    GenTLLibrary r;
    r.library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!r.library)
      return r;
#define QZ_BIND_FUNCTION(name, params, args) r.name = reinterpret_cast<GenTL::P##name>(dlsym(r.library, #name));
    QZ_GENTL_FUNCTIONS(QZ_BIND_FUNCTION)
#undef QZ_BIND_FUNCTION
    return r;
  }

  // Another function the library exports, or null.
  template <class Function>
  Function Symbol(const char* name) const
  {
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
  }
};

} // namespace qztest
