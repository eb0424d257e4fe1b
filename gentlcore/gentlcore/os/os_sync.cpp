/*
 * Wraps operating-system mutexes and conditions in objects that own their handles: constructors
 * create them or throw, destructors destroy them. A wait condition's kill count and aborted flag
 * are guarded by its own mutex, which callers hold around each operation. A wait looks for an
 * abort or a pending kill both before it blocks and after it returns, and reports that ahead of a
 * wake-up or timeout.
 */
#include <gentlcore/os/os_sync.h>

#include <new>
#include <stdexcept>
#include <string>

namespace GenTLCore {

namespace {

// A lock or condition that cannot be created fails the construction of its
// owner: an object whose lock does not exclude must not come into being.
void ThrowCreationFailure(const char* what, int32_t rc)
{
  if (rc == OS_ERR_NO_MEMORY)
    throw std::bad_alloc();
  throw std::runtime_error(std::string(what) + ": creating it failed (" + std::to_string(rc) + ")");
}

} // namespace

RecursiveMutex::RecursiveMutex()
{
  int32_t rc = OsRecursiveMutexCreate(&m_handle);
  if (rc != OS_OK)
    ThrowCreationFailure("RecursiveMutex", rc);
}

RecursiveMutex::~RecursiveMutex()
{
  if (m_handle)
    OsRecursiveMutexDestroy(m_handle);
}

void RecursiveMutex::Lock() { OsRecursiveMutexLock(m_handle); }

int32_t RecursiveMutex::Unlock() { return OsRecursiveMutexUnlock(m_handle); }

Mutex::Mutex()
{
  int32_t rc = OsMutexCreate(&m_handle);
  if (rc != OS_OK)
    ThrowCreationFailure("Mutex", rc);
}

Mutex::~Mutex()
{
  if (m_handle)
    OsMutexDestroy(m_handle);
}

void Mutex::Lock()
{
  if (m_handle)
    OsMutexLock(m_handle);
}

void Mutex::Unlock()
{
  if (m_handle)
    OsMutexUnlock(m_handle);
}

WaitCondition::WaitCondition()
{
  OsMutexHandle mutex = nullptr;
  int32_t rc = OsMutexCreate(&mutex);
  if (rc != OS_OK)
    ThrowCreationFailure("WaitCondition mutex", rc);
  rc = OsCondCreate(&m_cond);
  if (rc != OS_OK) {
    OsMutexDestroy(mutex);
    m_cond = nullptr;
    ThrowCreationFailure("WaitCondition", rc);
  }
  // Handed over last: when the constructor throws above, the m_mutex member is still destroyed,
  // and its null handle keeps it from destroying the mutex a second time.
  m_mutex.m_handle = mutex;
}

WaitCondition::~WaitCondition()
{
  if (m_cond)
    OsCondDestroy(m_cond);
}

void WaitCondition::Signal()
{
  if (m_cond)
    OsCondSignal(m_cond);
}

WaitCondition::WaitResult WaitCondition::Wait() { return WaitOnce(false, -1.0); }

WaitCondition::WaitResult WaitCondition::TimedWait(double seconds) { return WaitOnce(true, seconds); }

WaitCondition::WaitResult WaitCondition::WaitOnce(bool timed, double seconds)
{
  if (!m_cond || !m_mutex.m_handle)
    return Failed;
  if (TakeAbort())
    return KilledOrAborted;
  ++m_waiting;
  int32_t rc = timed ? OsCondTimedWait(m_cond, m_mutex.m_handle, seconds) : OsCondWait(m_cond, m_mutex.m_handle);
  --m_waiting;
  if (TakeAbort())
    return KilledOrAborted;
  if (rc == OS_OK)
    return Woken;
  return rc == OS_ERR_TIMEOUT ? TimedOut : Failed;
}

void WaitCondition::KillOne()
{
  // Counted, so a kill is not lost when nobody waits: after two KillOne calls with one waiter,
  // that wait takes one and the next wait returns at once.
  ++m_pendingKills;
  Signal();
}

void WaitCondition::AbortAll()
{
  m_aborted = true;
  if (m_cond)
    OsCondBroadcast(m_cond);
}

void WaitCondition::Reset()
{
  m_aborted = false;
  m_pendingKills = 0;
}

bool WaitCondition::TakeAbort()
{
  // An abort is not used up: it ends every wait until Reset, while a kill ends just one.
  if (m_aborted)
    return true;
  if (m_pendingKills > 0) {
    --m_pendingKills;
    return true;
  }
  return false;
}

} // namespace GenTLCore
