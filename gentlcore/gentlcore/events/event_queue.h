// The queue behind every event kind: items of type T, a wait object on which
// consumers block in EventGetData, and the counters of EventGetInfo. One
// non-recursive lock (the wait object's mutex) guards everything and is held
// during every kind hook; a kind hook may take a buffer's mutex inside it.
#pragma once

#include <gentlcore/events/event.h>
#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/log.h>
#include <gentlcore/modules/module_ids.h>
#include <gentlcore/os/tls_control.h>

#include <chrono>
#include <deque>
#include <new>
#include <vector>

namespace GenTLCore {

// How a push treats the queue.
enum class EventPushMode : int32_t
{
  Append = 0,              // the item goes to the back
  OverwriteOldest = 1,     // the oldest item takes the item's content and moves to the back
  KeepOldestRefreshed = 2, // the oldest item takes the content, every other item is displaced
  ReplaceAll = 3,          // every item is displaced, then the item is appended
};

template <class T>
class GenTLEventImpl : public GenTLEvent
{
public:
  explicit GenTLEventImpl(bool queueWhileUnregistered) : m_queueWhileUnregistered(queueWhileUnregistered) {}

  std::string GetID() override { return MakeEventModuleId(GetEventType()); }

  GC_ERROR GetEventData(void* pBuffer, size_t* piSize, uint64_t iTimeout) override;
  GC_ERROR GetEventInfo(EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) override;
  GC_ERROR FlushEvent() override;
  GC_ERROR KillEvent() override;

  // True when the push counted as fired. Items the mode takes out of the
  // queue are appended to `displaced` (oldest first).
  bool PushEvent(const T& item, EventPushMode mode, std::vector<T>& displaced);
  bool AppendEvent(const T& item)
  {
    std::vector<T> none;
    return PushEvent(item, EventPushMode::Append, none);
  }

  size_t GetNumInQueue()
  {
    ScopedLock<Mutex> lock(m_wait.GetMutex());
    return m_queue.size();
  }
  uint64_t GetNumFired()
  {
    ScopedLock<Mutex> lock(m_wait.GetMutex());
    return m_numFired;
  }
  size_t GetNumWaiting() override
  {
    ScopedLock<Mutex> lock(m_wait.GetMutex());
    return static_cast<size_t>(m_wait.Waiting());
  }
  uint64_t GetNumDelivered()
  {
    ScopedLock<Mutex> lock(m_wait.GetMutex());
    return m_numDelivered;
  }

protected:
  GC_ERROR OnOpen() override;
  GC_ERROR OnClose() override;

  virtual size_t GetMaxEventSize() const = 0;
  virtual size_t GetMaxDataValueSize() const = 0;
  // Copies one item out to the consumer; a failure leaves it queued.
  virtual GC_ERROR CopyEventData(const T& item, void* pBuffer, size_t* piSize) = 0;
  // An item leaves the queue without reaching a consumer.
  virtual void DiscardEventData(const T&) {}
  // The queued item takes the content of a newer one.
  virtual void OverwriteEventData(T& queued, const T& newItem) { queued = newItem; }

  void ResetNumDelivered()
  {
    ScopedLock<Mutex> lock(m_wait.GetMutex());
    m_numDelivered = 0;
  }

private:
  // Waits for an item; the caller holds the lock. Returns the wait result.
  WaitCondition::WaitResult WaitForItem(uint64_t iTimeout);
  void ClearQueue();

  std::deque<T> m_queue;
  const bool m_queueWhileUnregistered;
  bool m_registered = false;
  uint64_t m_numFired = 0;
  uint64_t m_numDelivered = 0;
  WaitCondition m_wait;
};

template <class T>
GC_ERROR GenTLEventImpl<T>::OnOpen()
{
  ScopedLock<Mutex> lock(m_wait.GetMutex());
  m_registered = true;
  m_numFired = 0;
  m_wait.Reset();
  return GenTL::GC_ERR_SUCCESS;
}

template <class T>
GC_ERROR GenTLEventImpl<T>::OnClose()
{
  ScopedLock<Mutex> lock(m_wait.GetMutex());
  m_registered = false;
  m_wait.AbortAll();
  ClearQueue();
  return GenTL::GC_ERR_SUCCESS;
}

template <class T>
void GenTLEventImpl<T>::ClearQueue()
{
  for (const T& item : m_queue)
    DiscardEventData(item);
  m_queue.clear();
}

template <class T>
bool GenTLEventImpl<T>::PushEvent(const T& item, EventPushMode mode, std::vector<T>& displaced)
{
  ScopedLock<Mutex> lock(m_wait.GetMutex());
  if (!m_registered && !m_queueWhileUnregistered)
    return false;
  switch (mode) {
  case EventPushMode::Append: m_queue.push_back(item); break;
  case EventPushMode::OverwriteOldest:
    if (m_queue.empty())
      return false;
    m_queue.push_back(m_queue.front()); // may throw before anything changed
    m_queue.pop_front();
    OverwriteEventData(m_queue.back(), item);
    break;
  case EventPushMode::KeepOldestRefreshed:
    if (m_queue.empty())
      return false;
    displaced.reserve(displaced.size() + m_queue.size() - 1);
    OverwriteEventData(m_queue.front(), item);
    displaced.insert(displaced.end(), m_queue.begin() + 1, m_queue.end());
    m_queue.resize(1);
    break;
  case EventPushMode::ReplaceAll:
    displaced.reserve(displaced.size() + m_queue.size());
    m_queue.push_back(item); // may throw before anything changed
    displaced.insert(displaced.end(), m_queue.begin(), m_queue.end() - 1);
    m_queue.erase(m_queue.begin(), m_queue.end() - 1);
    break;
  }
  if (!displaced.empty())
    QZ_TL_LOG("Event", LOG_LEVEL_DEBUG, "Returning " << displaced.size() << " events");
  ++m_numFired;
  m_wait.Signal();
  return true;
}

template <class T>
WaitCondition::WaitResult GenTLEventImpl<T>::WaitForItem(uint64_t iTimeout)
{
  if (iTimeout == GENTL_INFINITE) {
    WaitCondition::WaitResult r = WaitCondition::Woken;
    while (m_queue.empty() && (r = m_wait.Wait()) == WaitCondition::Woken) {
    }
    return r;
  }
  // A finite wait that wakes without an item (spuriously, or because another
  // consumer took it) waits again for the rest of its time.
  using Clock = std::chrono::steady_clock;
  const uint64_t limitMs = 100ull * 365 * 24 * 3600 * 1000; // beyond any sensible wait
  const auto deadline = Clock::now() + std::chrono::milliseconds(iTimeout < limitMs ? iTimeout : limitMs);
  while (m_queue.empty()) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero())
      return WaitCondition::TimedOut;
    WaitCondition::WaitResult r = m_wait.TimedWait(std::chrono::duration<double>(left).count());
    if (r == WaitCondition::TimedOut && !m_queue.empty())
      return WaitCondition::Woken;
    if (r != WaitCondition::Woken && r != WaitCondition::TimedOut)
      return r;
  }
  return WaitCondition::Woken;
}

template <class T>
GC_ERROR GenTLEventImpl<T>::GetEventData(void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
  ScopedLock<Mutex> lock(m_wait.GetMutex());
  if (m_wait.TakeAbort())
    return RecordError(GenTL::GC_ERR_ABORT, "GetEventData: event was in aborted state");
  if (!piSize && pBuffer)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetEventData: invalid buffer size pointer.");
  if (m_queue.empty()) {
    switch (WaitForItem(iTimeout)) {
    case WaitCondition::Woken: break;
    case WaitCondition::TimedOut:
      return RecordError(GenTL::GC_ERR_TIMEOUT, "GetEventData: wait operation timed out");
    case WaitCondition::KilledOrAborted:
      return RecordError(GenTL::GC_ERR_ABORT, "GetEventData: wait operation aborted");
    default: return RecordError(GenTL::GC_ERR_ERROR, "GetEventData: internal failure during wait operation");
    }
    if (m_queue.empty())
      return RecordError(GenTL::GC_ERR_NO_DATA, "GetEventData: there are no data in the queue");
  }
  if (pBuffer) {
    GC_ERROR rc = CopyEventData(m_queue.front(), pBuffer, piSize);
    if (rc != GenTL::GC_ERR_SUCCESS)
      return rc;
    ++m_numDelivered;
  } else {
    DiscardEventData(m_queue.front());
  }
  m_queue.pop_front();
  return GenTL::GC_ERR_SUCCESS;
}

template <class T>
GC_ERROR GenTLEventImpl<T>::GetEventInfo(EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                         size_t* piSize)
{
  switch (iInfoCmd) {
  case GenTL::EVENT_EVENT_TYPE: return WriteInfoInt32(piType, pBuffer, piSize, GetEventType());
  case GenTL::EVENT_NUM_IN_QUEUE: return WriteInfoSizeT(piType, pBuffer, piSize, GetNumInQueue());
  case GenTL::EVENT_NUM_FIRED: return WriteInfoUInt64(piType, pBuffer, piSize, GetNumFired());
  case GenTL::EVENT_SIZE_MAX: return WriteInfoSizeT(piType, pBuffer, piSize, GetMaxEventSize());
  case GenTL::EVENT_INFO_DATA_SIZE_MAX: return WriteInfoSizeT(piType, pBuffer, piSize, GetMaxDataValueSize());
  default: return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetEventInfo: unknown event info command requested");
  }
}

template <class T>
GC_ERROR GenTLEventImpl<T>::FlushEvent()
{
  ScopedLock<Mutex> lock(m_wait.GetMutex());
  if (!m_queue.empty())
    QZ_TL_LOG("Event", LOG_LEVEL_DEBUG, "Flushing " << m_queue.size() << " events");
  ClearQueue();
  return GenTL::GC_ERR_SUCCESS;
}

template <class T>
GC_ERROR GenTLEventImpl<T>::KillEvent()
{
  ScopedLock<Mutex> lock(m_wait.GetMutex());
  m_wait.KillOne();
  return GenTL::GC_ERR_SUCCESS;
}

} // namespace GenTLCore
