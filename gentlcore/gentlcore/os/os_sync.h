// Mutexes and wait conditions of the framework over the operating-system layer.
#pragma once

#include <gentlcore/os/os_primitives.h>

namespace GenTLCore {

// The lock of every module object and of the framework singletons. The owner
// may lock it again any number of times and must unlock it as often.
class RecursiveMutex
{
public:
  // Throws std::bad_alloc or std::runtime_error when the mutex cannot be
  // created: an object whose lock does not exclude must not come into being.
  RecursiveMutex();
  ~RecursiveMutex();
  RecursiveMutex(const RecursiveMutex&) = delete;
  RecursiveMutex& operator=(const RecursiveMutex&) = delete;

  void Lock();
  // 0, or OS_ERR_MUTEX_UNLOCK when the calling thread does not hold the mutex.
  int32_t Unlock();

private:
  OsMutexHandle m_handle = nullptr;
};

// A plain mutex, the lock of a WaitCondition's state.
class Mutex
{
public:
  // Throws as RecursiveMutex does when the mutex cannot be created.
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock();
  void Unlock();
  OsMutexHandle Handle() const { return m_handle; }

private:
  friend class WaitCondition;
  explicit Mutex(OsMutexHandle handle) : m_handle(handle) {}
  OsMutexHandle m_handle = nullptr;
};

// Holds a RecursiveMutex or a Mutex for the life of a scope.
template <class M>
class ScopedLock
{
public:
  explicit ScopedLock(M& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
  ~ScopedLock() { m_mutex.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

private:
  M& m_mutex;
};

// A condition with its own mutex, pending kills and an aborted state. Every
// operation but construction and destruction expects the caller to hold
// GetMutex().
class WaitCondition
{
public:
  enum WaitResult : int32_t
  {
    Woken = 0,
    TimedOut = 1,
    KilledOrAborted = 2,
    Failed = 3,
  };

  // Throws std::bad_alloc or std::runtime_error when its mutex or its
  // condition cannot be created: an event queue never runs without them.
  WaitCondition();
  ~WaitCondition();
  WaitCondition(const WaitCondition&) = delete;
  WaitCondition& operator=(const WaitCondition&) = delete;

  Mutex& GetMutex() { return m_mutex; }
  void Signal();
  WaitResult Wait();
  // seconds < 0 waits without limit.
  WaitResult TimedWait(double seconds);
  void KillOne();
  void AbortAll();
  void Reset();
  // Does not wait: true when aborted or when it consumed a pending kill.
  bool TakeAbort();
  // The threads blocked in Wait or TimedWait now.
  int32_t Waiting() const { return m_waiting; }

private:
  WaitResult WaitOnce(bool timed, double seconds);

  Mutex m_mutex{nullptr};
  OsCondHandle m_cond = nullptr;
  int32_t m_pendingKills = 0;
  int32_t m_waiting = 0;
  bool m_aborted = false;
};

} // namespace GenTLCore
