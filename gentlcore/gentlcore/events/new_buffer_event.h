// The data stream's output queue: one item {buffer handle, user pointer} per
// delivered buffer. It keeps collecting while the consumer has not registered it.
#pragma once

#include <gentlcore/stream/buffer.h>
#include <gentlcore/events/event_queue.h>

#include <vector>

namespace GenTLCore {

using GenTL::BUFFER_HANDLE;

class GenTLNewBufferEvent : public GenTLEventImpl<GenTL::S_EVENT_NEW_BUFFER>
{
public:
  GenTLNewBufferEvent() : GenTLEventImpl(true) {}
  ~GenTLNewBufferEvent() override;

  EVENT_TYPE GetEventType() const override { return GenTL::EVENT_NEW_BUFFER; }
  GC_ERROR GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                            INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize) override;

  // Appends the buffer; false also when memory runs out.
  bool PushBuffer(GenTLBuffer* buffer, void* userPointer);
  // Pushes in `mode`; only on success the handles of the displaced items are
  // appended to `displaced` (oldest first). Displaced buffers keep their
  // queued flag: the caller decides where they go.
  bool PushBufferWithMode(GenTLBuffer* buffer, void* userPointer, EventPushMode mode,
                          std::vector<BUFFER_HANDLE>& displaced);

  size_t GetNumAwaitDelivery() { return GetNumInQueue(); }
  using GenTLEventImpl::GetNumDelivered;
  using GenTLEventImpl::ResetNumDelivered;

  static GenTLBuffer* BufferOf(BUFFER_HANDLE handle)
  {
    return static_cast<GenTLBuffer*>(static_cast<GenTLHandle*>(handle));
  }

protected:
  size_t GetMaxEventSize() const override { return sizeof(GenTL::S_EVENT_NEW_BUFFER); }
  size_t GetMaxDataValueSize() const override { return sizeof(void*); }
  GC_ERROR CopyEventData(const GenTL::S_EVENT_NEW_BUFFER& item, void* pBuffer, size_t* piSize) override;
  void DiscardEventData(const GenTL::S_EVENT_NEW_BUFFER& item) override;
  void OverwriteEventData(GenTL::S_EVENT_NEW_BUFFER& queued, const GenTL::S_EVENT_NEW_BUFFER& newItem) override;
};

} // namespace GenTLCore
