/*
 * Turns each event kind's content into queue items and back into answers for the consumer. A push
 * builds an item, cut or checked to the kind's limits, and appends it to the queue; CopyEventData
 * later lays it out as bytes in the consumer's buffer. GetEventDataInfo works on those bytes
 * alone, not on the queue, so its checks must match the layout that CopyEventData writes. Changing
 * a length limit or a layout therefore means changing both sides and the maximum sizes in the
 * header.
 */
#include <gentlcore/events/event_kinds.h>

#include <gentlcore/os/byte_order.h>
#include <gentlcore/events/event_data_info.h>
#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/log.h>

#include <cstring>
#include <new>

namespace GenTLCore {
namespace {

// Written at the start of each module packet by PushPacket and demanded again by GetEventDataInfo.
constexpr uint32_t kPacketTag = 0x76696B79;

// Pushes one item built by `make`; false when memory runs out.
template <class Event, class Make>
bool AppendBuilt(Event& event, Make&& make)
{
  // Covers building the item as well as queuing it, as both can allocate. The result is also false
  // when the queue refuses the item, for instance while the event is unregistered.
  try {
    return event.AppendEvent(make());
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The first checks of the text kinds' EventGetDataInfo.
GC_ERROR CheckTextBuffer(const void* pInBuffer, size_t iInSize)
{
  if (!pInBuffer)
    return EventInfoNullBuffer();
  if (iInSize == 0)
    return EventInfoInvalidBuffer();
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR CopyText(const std::string& text, void* pBuffer, size_t* piSize)
{
  // The terminator is part of the item: "abc" needs 4 bytes. The parsers below rely on finding it.
  return CopyEventBytes(text.c_str(), text.size() + 1, pBuffer, piSize);
}

} // namespace

// ---- error event ----

bool GenTLErrorEvent::PushError(const std::string& text)
{
  // At most 1023 bytes are kept, so text and terminator fit the 1024 bytes that GetMaxEventSize
  // reports.
  return AppendBuilt(*this, [&] { return ErrorEventData_{CutText(text, kMaxTextLength)}; });
}

GC_ERROR GenTLErrorEvent::CopyEventData(const ErrorEventData_& item, void* pBuffer, size_t* piSize)
{
  return CopyText(item.text, pBuffer, piSize);
}

GC_ERROR GenTLErrorEvent::GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                                           INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
  // GC_ERR_SUCCESS is zero, so any non-zero result is a failure to pass on.
  if (GC_ERROR rc = CheckTextBuffer(pInBuffer, iInSize))
    return rc;
  switch (iInfoCmd) {
  // The buffer holds just the text, so the ID is the same error code for each error event.
  case GenTL::EVENT_DATA_ID: return WriteInfoInt32(piType, pOutBuffer, piOutSize, GenTL::GC_ERR_ERROR);
  case GenTL::EVENT_DATA_NUMID:
    // The negative code is widened with its sign first, so the unsigned result is its 64-bit two's
    // complement form.
    return WriteInfoUInt64(piType, pOutBuffer, piOutSize, static_cast<uint64_t>(int64_t{GenTL::GC_ERR_ERROR}));
  case GenTL::EVENT_DATA_VALUE: {
    // iInSize may exceed the text, as the string ends at the first NUL. More than 1024 bytes
    // cannot be an item of this kind and is refused without a search.
    const ptrdiff_t length = iInSize <= 1024 ? BoundedTextLength(pInBuffer, iInSize, 1024) : -1;
    if (length < 0)
      return EventInfoCorruptedBuffer();
    return WriteInfoString(piType, pOutBuffer, piOutSize,
                           std::string(static_cast<const char*>(pInBuffer), static_cast<size_t>(length)));
  }
  default: return EventInfoUnknownCommand();
  }
}

// ---- feature invalidate event ----

bool GenTLFeatureInvalidateEvent::PushFeatureInvalidate(const std::string& name)
{
  return AppendBuilt(*this, [&] { return FeatureInvalidateEventData_{CutText(name, kMaxNameLength)}; });
}

GC_ERROR GenTLFeatureInvalidateEvent::CopyEventData(const FeatureInvalidateEventData_& item, void* pBuffer,
                                                    size_t* piSize)
{
  return CopyText(item.name, pBuffer, piSize);
}

GC_ERROR GenTLFeatureInvalidateEvent::GetEventDataInfo(const void* pInBuffer, size_t iInSize,
                                                       EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                                       void* pOutBuffer, size_t* piOutSize)
{
  if (GC_ERROR rc = CheckTextBuffer(pInBuffer, iInSize))
    return rc;
  // The name serves as the ID. Value and numeric ID are known commands without an answer here,
  // hence GC_ERR_NOT_AVAILABLE, while other commands get GC_ERR_NOT_IMPLEMENTED.
  if (iInfoCmd == GenTL::EVENT_DATA_VALUE)
    return RecordError(GenTL::GC_ERR_NOT_AVAILABLE,
                       "GetEventDataInfo: feature invalidate event carries no value, just the ID");
  if (iInfoCmd == GenTL::EVENT_DATA_NUMID)
    return RecordError(GenTL::GC_ERR_NOT_AVAILABLE,
                       "GetEventDataInfo: feature invalidate event ID has no numeric representation");
  if (iInfoCmd != GenTL::EVENT_DATA_ID)
    return EventInfoUnknownCommand();
  // 64 is kMaxNameLength plus the terminator.
  const ptrdiff_t length = iInSize <= 64 ? BoundedTextLength(pInBuffer, iInSize, 64) : -1;
  if (length < 0)
    return EventInfoCorruptedBuffer();
  return WriteInfoString(piType, pOutBuffer, piOutSize,
                         std::string(static_cast<const char*>(pInBuffer), static_cast<size_t>(length)));
}

// ---- feature change event ----

bool GenTLFeatureChangeEvent::PushFeatureChange(const std::string& name, const std::string& value)
{
  return AppendBuilt(*this, [&] {
    return FeatureChangeEventData_{CutText(name, kMaxTextLength), CutText(value, kMaxTextLength)};
  });
}

GC_ERROR GenTLFeatureChangeEvent::CopyEventData(const FeatureChangeEventData_& item, void* pBuffer, size_t* piSize)
{
  // Both texts go out back to back, each with its NUL: name "Gain" and value "5" give 4 + 1 + 1 +
  // 1 = 7 bytes. CopyText goes by the string's size, so the NUL in the middle does not cut the
  // copy.
  std::string both = item.name;
  both.push_back('\0');
  both += item.value;
  return CopyText(both, pBuffer, piSize);
}

GC_ERROR GenTLFeatureChangeEvent::GetEventDataInfo(const void* pInBuffer, size_t iInSize,
                                                   EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                                   void* pOutBuffer, size_t* piOutSize)
{
  if (GC_ERROR rc = CheckTextBuffer(pInBuffer, iInSize))
    return rc;
  const char* text = static_cast<const char*>(pInBuffer);
  // Two texts of up to 63 bytes with a terminator each make 128 at most.
  if (iInSize > 128)
    return EventInfoCorruptedBuffer();
  const ptrdiff_t nameLength = BoundedTextLength(text, iInSize, 64);
  if (nameLength < 0)
    return EventInfoCorruptedBuffer();
  // The value begins right after the name's NUL, at offset 5 for "Gain".
  const size_t valueStart = static_cast<size_t>(nameLength) + 1;
  // When the name's NUL is the last byte there is no room for a value, not even an empty one, and
  // the buffer counts as corrupted.
  const ptrdiff_t valueLength =
      valueStart < iInSize ? BoundedTextLength(text + valueStart, iInSize - valueStart, 64) : -1;
  if (valueLength < 0)
    return EventInfoCorruptedBuffer();
  // Both texts have been checked by now, so a damaged value also fails a query for the ID.
  switch (iInfoCmd) {
  case GenTL::EVENT_DATA_ID:
    return WriteInfoString(piType, pOutBuffer, piOutSize, std::string(text, static_cast<size_t>(nameLength)));
  case GenTL::EVENT_DATA_VALUE:
    return WriteInfoString(piType, pOutBuffer, piOutSize,
                           std::string(text + valueStart, static_cast<size_t>(valueLength)));
  case GenTL::EVENT_DATA_NUMID:
    return RecordError(GenTL::GC_ERR_NOT_AVAILABLE,
                       "GetEventDataInfo: feature change event ID has no numeric representation");
  default: return EventInfoUnknownCommand();
  }
}

// ---- module event ----

bool GenTLModuleEvent::PushPacket(uint32_t eventId, const void* data, uint64_t length)
{
  // Null data is accepted with length 0, which gives a packet of just the 8-byte header. The size
  // limit keeps every queued packet within GetMaxEventSize.
  if (length > m_maxSize || (!data && length != 0)) {
    QZ_TL_LOG("Event", LOG_LEVEL_ERROR, "Rejected invalid module event packet");
    return false;
  }
  return AppendBuilt(*this, [&] {
    // Tag at offset 0, event ID at 4, data from 8: three data bytes make an 11-byte packet.
    std::vector<unsigned char> packet(static_cast<size_t>(8 + length));
    WriteLE(packet.data(), kPacketTag, 4);
    WriteLE(packet.data() + 4, eventId, 4);
    if (length)
      std::memcpy(packet.data() + 8, data, static_cast<size_t>(length));
    return packet;
  });
}

GC_ERROR GenTLModuleEvent::CopyEventData(const std::vector<unsigned char>& item, void* pBuffer, size_t* piSize)
{
  return CopyEventBytes(item.data(), item.size(), pBuffer, piSize);
}

GC_ERROR GenTLModuleEvent::GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                                            INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
  if (!pInBuffer)
    return EventInfoNullBuffer();
  const auto* bytes = static_cast<const uint8_t*>(pInBuffer);
  // The size test comes first, so the reads of tag and ID stay within the 8-byte header.
  if (iInSize < 8 || iInSize > GetMaxEventSize() || ReadLE(bytes, 4) != kPacketTag)
    return EventInfoInvalidBuffer();
  const uint64_t id = ReadLE(bytes + 4, 4);
  switch (iInfoCmd) {
  // Eight digits cover the 32-bit ID: 0x9001 becomes "00009001".
  case GenTL::EVENT_DATA_ID: return WriteInfoString(piType, pOutBuffer, piOutSize, HexId(id, 8));
  // The value starts at the event ID, not at the data behind it: an 11-byte packet yields 7 bytes.
  // GetMaxDataValueSize subtracts the same 4.
  case GenTL::EVENT_DATA_VALUE: return WriteInfoBuffer(piType, pOutBuffer, piOutSize, bytes + 4, iInSize - 4);
  case GenTL::EVENT_DATA_NUMID: return WriteInfoUInt64(piType, pOutBuffer, piOutSize, id);
  default: return EventInfoUnknownCommand();
  }
}

} // namespace GenTLCore
