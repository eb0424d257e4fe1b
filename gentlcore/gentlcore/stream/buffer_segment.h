// One memory range of a buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace GenTLCore {

struct BufferSegment
{
  uint8_t* base = nullptr;
  size_t size = 0;
};

} // namespace GenTLCore
