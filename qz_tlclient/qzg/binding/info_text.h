// Texts that a producer wrote into a caller's buffer.
#pragma once

#include <GenTL/GenTL.h>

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

// The text that call(type, buffer, size) reports into a zero-filled buffer of
// 1024 bytes; empty unless it succeeds with the string type.
template <class Call>
std::string queryText(Call&& call)
{
  char buffer[1024] = {};
  size_t size = sizeof buffer;
  GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
  if (call(&type, buffer, &size) != GenTL::GC_ERR_SUCCESS || type != GenTL::INFO_DATATYPE_STRING)
    return std::string();
  return boundedText(buffer, sizeof buffer, size);
}

} // namespace qzg
