/*
 * Default bodies of the event operations: each one answers through NotImplemented with its own
 * name, so an event kind overrides just the operations it offers and callers still get a defined
 * error.
 */
#include <gentlcore/events/event.h>

namespace GenTLCore {

GenTLEvent::~GenTLEvent() = default;

GC_ERROR GenTLEvent::GetEventData(void*, size_t*, uint64_t) { return NotImplemented("GetEventData"); }

GC_ERROR GenTLEvent::GetEventDataInfo(const void*, size_t, EVENT_DATA_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return NotImplemented("GetEventDataInfo");
}

GC_ERROR GenTLEvent::GetEventInfo(EVENT_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return NotImplemented("GetEventInfo");
}

GC_ERROR GenTLEvent::FlushEvent() { return NotImplemented("FlushEvent"); }

GC_ERROR GenTLEvent::KillEvent() { return NotImplemented("KillEvent"); }

} // namespace GenTLCore
