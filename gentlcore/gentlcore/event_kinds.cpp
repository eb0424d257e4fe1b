/*
 * Queues event data as byte vectors behind one mutex per event object. The push methods check and
 * pack their input, then pass it to Append, which does the locking. Running out of memory is
 * reported as false instead of an exception.
 */
#include "event_kinds.h"

#include "log.h"
#include "module_ids.h"

#include <cstring>
#include <new>

namespace GenTLCore {

std::string GenTLQueuedEvent::GetID() { return MakeEventModuleId(GetEventType()); }

// Takes the item by value so that callers can move it in. If push_back fails, the queue is
// unchanged.
bool GenTLQueuedEvent::Append(std::vector<uint8_t> item)
{
  ScopedLock<Mutex> lock(m_queueMutex);
  try {
    m_items.push_back(std::move(item));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

GC_ERROR GenTLQueuedEvent::FlushEvent()
{
  size_t dropped = 0;
  {
    // The inner scope releases the mutex before the log call.
    ScopedLock<Mutex> lock(m_queueMutex);
    dropped = m_items.size();
    m_items.clear();
  }
  if (dropped)
    QZ_TL_LOG("Event", LOG_LEVEL_DEBUG, "Flushing " << dropped << " events");
  return GenTL::GC_ERR_SUCCESS;
}

size_t GenTLQueuedEvent::PendingCount()
{
  ScopedLock<Mutex> lock(m_queueMutex);
  return m_items.size();
}

bool GenTLErrorEvent::PushError(const std::string& text)
{
  // The vector is built before Append is entered, so its allocation failure has to be caught here.
  try {
    return Append(std::vector<uint8_t>(text.begin(), text.end()));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool GenTLModuleEvent::PushPacket(uint32_t eventId, const void* data, uint64_t size)
{
  if (size > m_maxSize || (!data && size != 0)) {
    QZ_TL_LOG("Event", LOG_LEVEL_ERROR, "Rejected invalid module event packet");
    return false;
  }
  try {
    // Eight bytes of tag and event id precede the data, so 5 bytes of data make a 13-byte item.
    std::vector<uint8_t> packet(8 + size);
    const uint32_t tag = 0x76696B79;
    std::memcpy(packet.data(), &tag, 4);
    std::memcpy(packet.data() + 4, &eventId, 4);
    // memcpy must not get a null pointer, even for zero bytes.
    if (size)
      std::memcpy(packet.data() + 8, data, size);
    return Append(std::move(packet));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Queues the packet unchanged, without a prefix, and unlike the module event refuses an empty one.
bool GenTLRemoteDeviceEvent::PushPacket(const void* packet, uint64_t size)
{
  if (!packet || size == 0) {
    QZ_TL_LOG("Event", LOG_LEVEL_ERROR, "Rejected invalid device event packet");
    return false;
  }
  try {
    const auto* bytes = static_cast<const uint8_t*>(packet);
    return Append(std::vector<uint8_t>(bytes, bytes + size));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

} // namespace GenTLCore
