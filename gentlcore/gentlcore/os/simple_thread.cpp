/*
 * Runs a derived class's Run on its own thread and keeps the scheduling settings meant for it.
 * Start copies the stored settings and creates the thread, whose entry blocks signals, applies the
 * copy and calls Run. The running flag and stored settings are shared under a recursive lock, and
 * the flag falls only in Join, so a thread whose Run has returned must still be joined before the
 * next Start.
 */
#include <gentlcore/os/simple_thread.h>

#include <sched.h>

namespace GenTLCore {

SimpleThread::SimpleThread()
{
  if (OsRecursiveMutexCreate(&m_lock) != OS_OK)
    m_lock = nullptr;
  if (OsThreadHandleCreate(&m_thread) != OS_OK)
    m_thread = nullptr;
}

// Does not join: the owner calls Join first, because a running thread still uses this object.
SimpleThread::~SimpleThread()
{
  if (m_thread)
    OsThreadHandleFree(m_thread);
  if (m_lock)
    OsRecursiveMutexDestroy(m_lock);
}

void SimpleThread::LockState()
{
  if (m_lock)
    OsRecursiveMutexLock(m_lock);
}

void SimpleThread::UnlockState()
{
  if (m_lock)
    OsRecursiveMutexUnlock(m_lock);
}

void* SimpleThread::ThreadEntry(void* self)
{
  OsBlockAllSignals();
  auto* thread = static_cast<SimpleThread*>(self);
  if (thread->m_applyAtStart)
    (void)OsCurrentThreadSetSchedParam(thread->m_startPolicy, thread->m_startPriority);
  thread->Run();
  return nullptr;
}

bool SimpleThread::Start()
{
  LockState();
  bool ok = m_thread && !m_running;
  if (ok) {
    // Copied before the thread exists, so the thread can read them without the lock and a later
    // SetSchedParams does not change them under it.
    m_applyAtStart = m_schedStored;
    m_startPolicy = m_policy;
    m_startPriority = m_priority;
    ok = OsThreadCreate(m_thread, this, &SimpleThread::ThreadEntry) == OS_OK;
  }
  if (ok)
    m_running = true;
  UnlockState();
  return ok;
}

void SimpleThread::Join()
{
  LockState();
  if (m_thread && m_running) {
    OsThreadJoin(m_thread);
    OsThreadRelease(m_thread);
    m_running = false;
  }
  UnlockState();
}

bool SimpleThread::IsRunning()
{
  LockState();
  bool running = m_running;
  UnlockState();
  return running;
}

bool SimpleThread::SetSchedParams(int32_t policy, int32_t priority)
{
  LockState();
  m_policy = policy;
  m_priority = priority;
  m_schedStored = true;
  // The settings stay stored even when the system refuses them here, so the next Start tries them
  // again.
  bool ok = !m_running || OsThreadSetSchedParam(m_thread, policy, priority) == OS_OK;
  UnlockState();
  return ok;
}

bool SimpleThread::SetPriorityAboveCaller()
{
  int32_t policy = 0;
  int32_t priority = 0;
  if (OsCurrentThreadGetSchedParam(&policy, &priority) != OS_OK)
    return false;
  // A caller under SCHED_OTHER at priority 0 gives SCHED_RR at 1; one under SCHED_FIFO at 10 gives
  // SCHED_FIFO at 11.
  if (policy != SCHED_FIFO && policy != SCHED_RR)
    policy = SCHED_RR;
  return SetSchedParams(policy, priority + 1);
}

bool SimpleThread::GetSchedParams(int32_t* policy, int32_t* priority)
{
  LockState();
  bool ok = true;
  if (!m_running) {
    *policy = m_schedStored ? m_policy : 0;
    *priority = m_schedStored ? m_priority : 0;
  } else {
    ok = OsThreadGetSchedParam(m_thread, policy, priority) == OS_OK;
  }
  UnlockState();
  return ok;
}

bool SimpleThread::ApplySchedParams()
{
  return m_thread && OsThreadSetSchedParam(m_thread, m_policy, m_priority) == OS_OK;
}

void SimpleThread::ClearSchedParams()
{
  LockState();
  m_schedStored = false;
  m_policy = 0;
  m_priority = 0;
  UnlockState();
}

} // namespace GenTLCore
