#include <gentlcore/os/os_sync.h>

#include <new>
#include <stdexcept>
#include <string>

namespace GenTLCore {

RecursiveMutex::RecursiveMutex()
{
  int32_t rc = OsRecursiveMutexCreate(&m_handle);
  if (rc == OS_ERR_NO_MEMORY)
    throw std::bad_alloc();
  if (rc != OS_OK)
    throw std::runtime_error("RecursiveMutex: creating the mutex failed (" + std::to_string(rc) + ")");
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
  if (OsMutexCreate(&m_handle) != OS_OK)
    m_handle = nullptr;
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
  if (OsMutexCreate(&mutex) != OS_OK)
    return;
  if (OsCondCreate(&m_cond) != OS_OK) {
    OsMutexDestroy(mutex);
    m_cond = nullptr;
    return;
  }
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
  int32_t rc = timed ? OsCondTimedWait(m_cond, m_mutex.m_handle, seconds) : OsCondWait(m_cond, m_mutex.m_handle);
  if (TakeAbort())
    return KilledOrAborted;
  if (rc == OS_OK)
    return Woken;
  return rc == OS_ERR_TIMEOUT ? TimedOut : Failed;
}

void WaitCondition::KillOne()
{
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
  if (m_aborted)
    return true;
  if (m_pendingKills > 0) {
    --m_pendingKills;
    return true;
  }
  return false;
}

} // namespace GenTLCore
