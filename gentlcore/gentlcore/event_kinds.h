// The event kinds that the modules create: the error event and the module
// event of every module's event registry, and the remote-device event of a
// local device. Each keeps its items in a queue of its own lock; the consumer
// side of the queue (EventGetData and the info queries) belongs to the
// streaming framework and answers GC_ERR_NOT_IMPLEMENTED until it is built.
#pragma once

#include "event.h"
#include "os_sync.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace GenTLCore {

// A queue of byte items, guarded by its own mutex.
class GenTLQueuedEvent : public GenTLEvent
{
public:
  std::string GetID() override;
  // Drops what is queued; logs the count at level 5 when something was dropped.
  GC_ERROR FlushEvent() override;
  size_t PendingCount();

protected:
  bool Append(std::vector<uint8_t> item);

private:
  Mutex m_queueMutex;
  std::deque<std::vector<uint8_t>> m_items;
};

class GenTLErrorEvent : public GenTLQueuedEvent
{
public:
  EVENT_TYPE GetEventType() const override { return GenTL::EVENT_ERROR; }
  bool PushError(const std::string& text);
};

class GenTLModuleEvent : public GenTLQueuedEvent
{
public:
  explicit GenTLModuleEvent(uint64_t maxSize) : m_maxSize(maxSize) {}
  EVENT_TYPE GetEventType() const override { return GenTL::EVENT_MODULE; }
  // One packet {tag 0x76696B79, event ID, data}; data larger than the maximum
  // or missing is rejected with an ERROR line.
  bool PushPacket(uint32_t eventId, const void* data, uint64_t size);

private:
  uint64_t m_maxSize;
};

class GenTLRemoteDeviceEvent : public GenTLQueuedEvent
{
public:
  EVENT_TYPE GetEventType() const override { return GenTL::EVENT_REMOTE_DEVICE; }
  // Queues one packet received from the device's message channel.
  virtual bool PushPacket(const void* packet, uint64_t size);
};

} // namespace GenTLCore
