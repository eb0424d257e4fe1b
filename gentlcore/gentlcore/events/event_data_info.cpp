/*
 * Supplies the fixed GetEventDataInfo failures, a bounded text search, ID formatting and the
 * copy-out step that the event kinds share.
 */
#include <gentlcore/events/event_data_info.h>

#include <gentlcore/os/tls_control.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace GenTLCore {

GC_ERROR EventInfoNullBuffer()
{
  return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: null event buffer passed");
}

GC_ERROR EventInfoInvalidBuffer()
{
  return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: invalid event buffer passed");
}

GC_ERROR EventInfoCorruptedBuffer()
{
  return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: corrupted event buffer passed");
}

GC_ERROR EventInfoUnknownCommand()
{
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetEventDataInfo: unknown event data info command requested");
}

ptrdiff_t BoundedTextLength(const void* data, size_t available, size_t limit)
{
  // The smaller bound wins: with 10 bytes available and a limit of 64, only 10 are searched.
  const size_t n = std::min(available, limit);
  const void* nul = std::memchr(data, 0, n);
  if (!nul)
    return -1;
  return static_cast<const char*>(nul) - static_cast<const char*>(data);
}

std::string HexId(uint64_t id, int digits)
{
  char text[24];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(id));
  return text;
}

GC_ERROR CopyEventBytes(const void* bytes, size_t n, void* pBuffer, size_t* piSize)
{
  // On entry *piSize is the buffer's capacity, on success the bytes written; checking first means
  // no partial item is ever copied.
  if (*piSize < n)
    return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL, "EventGetData: the buffer is too small to hold the data.");
  // Skipped for an empty item, since memcpy needs valid pointers even for zero bytes.
  if (n)
    std::memcpy(pBuffer, bytes, n);
  *piSize = n;
  return GenTL::GC_ERR_SUCCESS;
}

} // namespace GenTLCore
