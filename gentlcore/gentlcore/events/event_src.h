// The event registry of a module: one event object per supported event type.
#pragma once

#include <gentlcore/events/event.h>
#include <gentlcore/events/event_kinds.h>
#include <gentlcore/service/handle_ptr.h>

#include <map>

namespace GenTLCore {

class GenTLEventSrc
{
public:
  GenTLEventSrc() = default;
  virtual ~GenTLEventSrc() = 0;
  GenTLEventSrc(const GenTLEventSrc&) = delete;
  GenTLEventSrc& operator=(const GenTLEventSrc&) = delete;

  // Hands out the registered event of the type (the same object every time).
  GC_ERROR RegisterEvent(EVENT_TYPE type, HandlePtr<GenTLEvent>& out);
  // Hands out the event and runs the clean-up hook; the event stays registered.
  GC_ERROR UnregisterEvent(EVENT_TYPE type, HandlePtr<GenTLEvent>& out);
  // Undoes a registration whose handle could not be handed out.
  void UndoRegisterEvent(EVENT_TYPE type);

  // Enters an event under its own type; an existing entry stays. No lock: it
  // runs during the module's initialisation.
  void AddEvent(const HandlePtr<GenTLEvent>& event);
  // Creates and registers the error event and the module event (each when
  // asked for or when the module's hook wants it). No lock: initialisation only.
  void CreateStandardEvents(bool wantError, bool wantModule, uint64_t moduleEventMaxSize);
  void MarkEventsReady() { m_eventsReady = true; }
  // Into the standard events; false when the module has none.
  bool PushErrorEvent(const std::string& text);
  bool PushModuleEvent(uint32_t eventId, const void* data, uint64_t size);
  bool AreEventsReady() const { return m_eventsReady; }

protected:
  virtual GC_ERROR OnRegisterEvent(EVENT_TYPE) { return GenTL::GC_ERR_SUCCESS; }
  virtual bool OnUnregisterEvent(EVENT_TYPE) { return true; }
  virtual RecursiveMutex& GetEventMutex() = 0;
  virtual bool GetModuleEventMaxSize(uint64_t& maxSize)
  {
    maxSize = 0;
    return false;
  }
  virtual bool NeedsErrorEvent() { return false; }

private:
  std::map<int32_t, HandlePtr<GenTLEvent>> m_registry;
  HandlePtr<GenTLErrorEvent> m_errorEvent;
  HandlePtr<GenTLModuleEvent> m_moduleEvent;
  bool m_eventsReady = false;
};

} // namespace GenTLCore
