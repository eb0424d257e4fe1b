// Shared pieces of the event kinds: the EventGetDataInfo failures, bounded
// text searches in the consumer's buffer and the copy-out of one item.
#pragma once

#include <GenTL/GenTL.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace GenTLCore {

using GenTL::GC_ERROR;

GC_ERROR EventInfoNullBuffer();
GC_ERROR EventInfoInvalidBuffer();
GC_ERROR EventInfoCorruptedBuffer();
GC_ERROR EventInfoUnknownCommand();

// The length of the text at `data` when a NUL lies within its first `limit`
// bytes, never reading past `available` bytes; -1 otherwise.
ptrdiff_t BoundedTextLength(const void* data, size_t available, size_t limit);

// Lower-case hexadecimal with `digits` digits, padded with "0".
std::string HexId(uint64_t id, int digits);

// Copies `n` bytes out for EventGetData: -1016 (nothing written, size kept)
// when *piSize is below n, else the bytes and *piSize = n.
GC_ERROR CopyEventBytes(const void* bytes, size_t n, void* pBuffer, size_t* piSize);

// The text cut to `maxLength` bytes.
inline std::string CutText(const std::string& text, size_t maxLength)
{
  return text.size() > maxLength ? text.substr(0, maxLength) : text;
}

} // namespace GenTLCore
