#include <gentlcore/events/new_buffer_event.h>

#include <cstring>

namespace GenTLCore {
namespace {

GenTL::S_EVENT_NEW_BUFFER Item(GenTLBuffer* buffer, void* userPointer)
{
  GenTL::S_EVENT_NEW_BUFFER item;
  item.BufferHandle = buffer->AsHandle();
  item.pUserPointer = userPointer;
  return item;
}

} // namespace

GenTLNewBufferEvent::~GenTLNewBufferEvent() = default;

bool GenTLNewBufferEvent::PushBuffer(GenTLBuffer* buffer, void* userPointer)
{
  try {
    return AppendEvent(Item(buffer, userPointer));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool GenTLNewBufferEvent::PushBufferWithMode(GenTLBuffer* buffer, void* userPointer, EventPushMode mode,
                                             std::vector<BUFFER_HANDLE>& displaced)
{
  try {
    std::vector<GenTL::S_EVENT_NEW_BUFFER> items;
    if (!PushEvent(Item(buffer, userPointer), mode, items))
      return false;
    displaced.reserve(displaced.size() + items.size());
    for (const auto& item : items)
      displaced.push_back(item.BufferHandle);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

GC_ERROR GenTLNewBufferEvent::CopyEventData(const GenTL::S_EVENT_NEW_BUFFER& item, void* pBuffer, size_t* piSize)
{
  if (*piSize < sizeof item)
    return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL, "EventGetData: the buffer is too small to hold the data.");
  std::memcpy(pBuffer, &item, sizeof item);
  *piSize = sizeof item;
  BufferOf(item.BufferHandle)->SetQueued(false);
  return GenTL::GC_ERR_SUCCESS;
}

void GenTLNewBufferEvent::DiscardEventData(const GenTL::S_EVENT_NEW_BUFFER& item)
{
  BufferOf(item.BufferHandle)->SetQueued(false);
}

void GenTLNewBufferEvent::OverwriteEventData(GenTL::S_EVENT_NEW_BUFFER& queued,
                                             const GenTL::S_EVENT_NEW_BUFFER& newItem)
{
  GenTLBuffer* target = BufferOf(queued.BufferHandle);
  GenTLBuffer* source = BufferOf(newItem.BufferHandle);
  target->CopyDataFrom(*source);
  // The block that was overwritten leaves its mark with the buffer that
  // brought the new content, so the stream can tell whose block it lost.
  source->ExchangeDeliveryMark(target->ExchangeDeliveryMark(source->GetDeliveryMark()));
}

GC_ERROR GenTLNewBufferEvent::GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                                               INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
  if (!pInBuffer)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: null event buffer passed");
  if (iInSize < sizeof(GenTL::S_EVENT_NEW_BUFFER))
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: invalid event buffer passed");
  GenTL::S_EVENT_NEW_BUFFER item;
  std::memcpy(&item, pInBuffer, sizeof item);
  switch (iInfoCmd) {
  case GenTL::EVENT_DATA_ID: return WriteInfoPtr(piType, pOutBuffer, piOutSize, item.BufferHandle);
  case GenTL::EVENT_DATA_VALUE: return WriteInfoPtr(piType, pOutBuffer, piOutSize, item.pUserPointer);
  case GenTL::EVENT_DATA_NUMID:
    return WriteInfoUInt64(piType, pOutBuffer, piOutSize, reinterpret_cast<uintptr_t>(item.BufferHandle));
  default:
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetEventDataInfo: unknown event data info command requested");
  }
}

} // namespace GenTLCore
