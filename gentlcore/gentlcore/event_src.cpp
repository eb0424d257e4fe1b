/*
 * Serves a module's event objects by type from a map. Registering and unregistering both lock the
 * event mutex, look the type up and then run the module's hook, so no other thread holding that
 * mutex gets between lookup and hook. A type that was never added fails before any hook runs.
 */
#include "event_src.h"

#include "tls_control.h"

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
  // Written after the hook has succeeded, so a refused registration leaves the caller's handle as
  // it was.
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
  // Set before the hook runs, so the caller holds the event even when the clean-up then fails.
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

} // namespace GenTLCore
