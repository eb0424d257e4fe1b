/*
 * Keeps a module's events in a map by type, creates the standard error and module events, and
 * forwards pushes to them. Initialisation fills the map without a lock; later registration calls
 * read it under the event mutex and run the module's hooks while holding it.
 */
#include <gentlcore/events/event_src.h>

#include <gentlcore/os/tls_control.h>

#include <algorithm>

namespace GenTLCore {

GenTLEventSrc::~GenTLEventSrc() = default;

GC_ERROR GenTLEventSrc::RegisterEvent(EVENT_TYPE type, HandlePtr<GenTLEvent>& out)
{
  ScopedLock<RecursiveMutex> lock(GetEventMutex());
  auto it = m_registry.find(type);
  if (it == m_registry.end())
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED,
                       "RegisterEvent: requested event type not implemented for given module.");
  GC_ERROR rc = OnRegisterEvent(type);
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  // Reached only after the hook agreed; on failure the caller's handle stays unchanged.
  out = it->second;
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLEventSrc::UnregisterEvent(EVENT_TYPE type, HandlePtr<GenTLEvent>& out)
{
  ScopedLock<RecursiveMutex> lock(GetEventMutex());
  auto it = m_registry.find(type);
  if (it == m_registry.end())
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED,
                       "UnregisterEvent: requested event type not implemented for given module.");
  // Handed out before the clean-up hook, so the caller has the event even if that hook fails.
  out = it->second;
  if (!OnUnregisterEvent(type))
    return RecordError(GenTL::GC_ERR_ERROR, "UnregisterEvent: the event type specific cleanup failed.");
  return GenTL::GC_ERR_SUCCESS;
}

void GenTLEventSrc::UndoRegisterEvent(EVENT_TYPE type)
{
  ScopedLock<RecursiveMutex> lock(GetEventMutex());
  (void)OnUnregisterEvent(type);
}

void GenTLEventSrc::AddEvent(const HandlePtr<GenTLEvent>& event)
{
  if (event)
    m_registry.emplace(event->GetEventType(), event);
}

void GenTLEventSrc::CreateStandardEvents(bool wantError, bool wantModule, uint64_t moduleEventMaxSize)
{
  if (wantError || NeedsErrorEvent()) {
    m_errorEvent = HandlePtr<GenTLErrorEvent>(new GenTLErrorEvent);
    m_errorEvent->InitializeOnce();
    // The map and the member share one object, so what PushErrorEvent queues is what a consumer of
    // the registered event receives.
    AddEvent(HandlePtr<GenTLEvent>(m_errorEvent));
  }
  uint64_t hookSize = 0;
  const bool hookWants = GetModuleEventMaxSize(hookSize);
  if (wantModule || hookWants) {
    // The larger request wins: a hook size of 256 and an argument of 1024 give 1024. Without
    // wantModule the argument counts as 0 and the hook's size stands alone.
    const uint64_t maxSize = std::max(hookSize, wantModule ? moduleEventMaxSize : 0);
    m_moduleEvent = HandlePtr<GenTLModuleEvent>(new GenTLModuleEvent(maxSize));
    m_moduleEvent->InitializeOnce();
    AddEvent(HandlePtr<GenTLEvent>(m_moduleEvent));
  }
}

bool GenTLEventSrc::PushErrorEvent(const std::string& text)
{
  // False can also mean that the event exists but did not queue the text, as when no consumer has
  // registered it.
  return m_errorEvent ? m_errorEvent->PushError(text) : false;
}

bool GenTLEventSrc::PushModuleEvent(uint32_t eventId, const void* data, uint64_t size)
{
  return m_moduleEvent ? m_moduleEvent->PushPacket(eventId, data, size) : false;
}

} // namespace GenTLCore
