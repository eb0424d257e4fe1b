// Reading and writing little- and big-endian fields of untyped bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace GenTLCore {

inline uint64_t ReadLE(const uint8_t* p, size_t n)
{
  uint64_t v = 0;
  for (size_t i = n; i-- > 0;)
    v = (v << 8) | p[i];
  return v;
}

inline uint64_t ReadBE(const uint8_t* p, size_t n)
{
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i)
    v = (v << 8) | p[i];
  return v;
}

inline void WriteLE(uint8_t* p, uint64_t v, size_t n)
{
  for (size_t i = 0; i < n; ++i, v >>= 8)
    p[i] = static_cast<uint8_t>(v);
}

inline void WriteBE(uint8_t* p, uint64_t v, size_t n)
{
  for (size_t i = n; i-- > 0; v >>= 8)
    p[i] = static_cast<uint8_t>(v);
}

// a + b, or all ones when the sum does not fit.
inline uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a + b < a ? ~uint64_t{0} : a + b; }

// True when [offset, offset + length) lies within [0, size); no wrap-around.
inline bool FitsWithin(uint64_t offset, uint64_t length, uint64_t size)
{
  return offset <= size && length <= size - offset;
}

} // namespace GenTLCore
