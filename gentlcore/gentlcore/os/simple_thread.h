// Framework threads: started and joined by their owner, with optional
// scheduling settings; every framework thread runs with all signals blocked.
#pragma once

#include <gentlcore/os/os_primitives.h>

namespace GenTLCore {

class SimpleThread
{
public:
  SimpleThread();
  virtual ~SimpleThread();
  SimpleThread(const SimpleThread&) = delete;
  SimpleThread& operator=(const SimpleThread&) = delete;

  // Starts the thread once; false when it runs already or cannot be created.
  // Stored scheduling settings are applied by the new thread itself before
  // its body runs (a refusal is not reported), so the caller never waits for
  // the system's scheduler while it holds its own locks.
  bool Start();
  // Waits for the thread to end; nothing when it does not run.
  void Join();
  bool IsRunning();

  // Stores the settings; applies them at once when the thread runs (false when
  // the system refuses), otherwise at the next Start.
  bool SetSchedParams(int32_t policy, int32_t priority);
  // One priority step above the calling thread, with its real-time policy or SCHED_RR.
  bool SetPriorityAboveCaller();
  // The running thread's actual settings, or the stored ones while it does not run.
  bool GetSchedParams(int32_t* policy, int32_t* priority);
  // Applies the stored settings to the running thread without taking the lock.
  bool ApplySchedParams();
  void ClearSchedParams();

  static bool IsSchedulingSupported() { return true; }

protected:
  virtual void Run() = 0;

private:
  static void* ThreadEntry(void* self);
  void LockState();
  void UnlockState();

  OsThreadHandle m_thread = nullptr;
  bool m_running = false;
  OsMutexHandle m_lock = nullptr;
  int32_t m_policy = 0;
  int32_t m_priority = 0;
  bool m_schedStored = false;
  // What the thread being started applies to itself: written before it is
  // created, read only by it.
  bool m_applyAtStart = false;
  int32_t m_startPolicy = 0;
  int32_t m_startPriority = 0;
};

} // namespace GenTLCore
