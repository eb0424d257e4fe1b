// The test producer as a consumer sees it: loaded once per process with
// dlopen and called through its exported GenTL functions.
#pragma once

#include <GenTL/GenTL.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

using namespace GenTL;

// The functions of the loaded producer, bound by name.
struct Producer
{
#define QZ_BIND_POINTER(name, params, args) P##name name = nullptr;
  QZ_GENTL_FUNCTIONS(QZ_BIND_POINTER)
#undef QZ_BIND_POINTER

  void* library = nullptr;
};

inline const Producer& Loaded()
{
  static Producer p = [] {
    Producer r;
    r.library = dlopen(QZ_TEST_PRODUCER, RTLD_NOW | RTLD_LOCAL);
    if (!r.library)
      return r;
#define QZ_BIND_FUNCTION(name, params, args) r.name = reinterpret_cast<P##name>(dlsym(r.library, #name));
    QZ_GENTL_FUNCTIONS(QZ_BIND_FUNCTION)
#undef QZ_BIND_FUNCTION
    return r;
  }();
  return p;
}

struct LastError
{
  GC_ERROR code = 0;
  std::string text;
};

inline LastError ReadLastError(const Producer& p)
{
  LastError e;
  char text[1024] = {};
  size_t size = sizeof text;
  EXPECT_EQ(p.GCGetLastError(&e.code, text, &size), GC_ERR_SUCCESS);
  e.text = text;
  return e;
}

} // namespace
