// One row of the virtual device's register layout, as the build generates
// them from the device table.
#pragma once

#include <cstdint>

namespace GenTLCore {
namespace qz_depth_engine {

struct StereoRegisterRow
{
  enum Kind
  {
    String,
    Url, // a string register whose default is the document's URL
    Block,
    Bool,
    Int32,
    UInt32,
    UInt64,
    Float32,
  };
  Kind kind;
  uint32_t address;
  uint32_t bytes;
  bool readable;
  bool writable;
  const char* text;  // default of String
  uint64_t integer;  // default of Bool, Int32 (two's complement), UInt32, UInt64
  double real;       // default of Float32
};

} // namespace qz_depth_engine
} // namespace GenTLCore
