// Texts that a producer wrote into a caller's buffer.
#pragma once

#include <cstring>
#include <string>

namespace qzg {

// The characters up to the first zero byte, at most `reported` and never
// beyond the `capacity` bytes of the buffer.
inline std::string boundedText(const char* buffer, size_t capacity, size_t reported)
{
  const size_t limit = reported < capacity ? reported : capacity;
  const void* zero = std::memchr(buffer, 0, limit);
  return std::string(buffer, zero ? static_cast<const char*>(zero) - buffer : limit);
}

} // namespace qzg
