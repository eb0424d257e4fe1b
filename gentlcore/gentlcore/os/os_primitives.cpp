/*
 * Wraps POSIX mutexes, condition variables, threads and scheduling behind untyped handles and
 * reports failures as OS_ERR_* codes. Each create function allocates a block from the heap. A
 * mutex or condition handle points at the native object inside its block, so simple calls can cast
 * it straight to the pthread type, while destruction steps back to the start of the block to free
 * it. A thread handle points at the block itself. Recursive locking is built here from a plain
 * mutex, a condition and a depth count. Handles must go to the functions of the family that
 * created them.
 */
#include <gentlcore/os/os_primitives.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>

namespace GenTLCore {
namespace {

// Stored at the start of a block; OsCondWait reads the tag behind a mutex handle to tell a plain
// mutex from a recursive one.
enum : int32_t
{
  KIND_MUTEX = 2,
  KIND_RECURSIVE = 3,
  KIND_COND = 20,
};

struct MutexBlock
{
  int32_t kind;
  pthread_mutex_t mutex;
};

// The native mutex guards only the fields below and is released before a lock call returns;
// between calls, ownership lives in depth, owned and owner. The kind and the mutex must stay
// first, laid out as in MutexBlock, because KindOf reads both types through that one.
struct RecursiveBlock
{
  int32_t kind;
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  int32_t depth;
  // Says whether owner holds a meaningful value, since pthread_t has no portable "no thread"
  // value.
  bool owned;
  pthread_t owner;
};

struct CondBlock
{
  int32_t kind;
  pthread_cond_t cond;
};

struct ThreadBlock
{
  pthread_t thread;
  bool created;
};

// Subtracts the member's offset from the handle to get back to the block that was allocated.
template <class Block, class Member>
Block* BlockOf(void* handle, Member Block::*member)
{
  // The handle is the address of the first native object inside the block.
  const Block* probe = nullptr;
  auto offset = reinterpret_cast<const char*>(&(probe->*member)) - reinterpret_cast<const char*>(probe);
  return reinterpret_cast<Block*>(static_cast<char*>(handle) - offset);
}

int32_t KindOf(void* handle)
{
  // Every block starts with its kind tag, and the first native object follows it.
  return BlockOf(handle, &MutexBlock::mutex)->kind;
}

// The memory is raw and no constructor runs, so the caller must set each field that is read later.
template <class Block>
Block* Allocate()
{
  void* p = nullptr;
  if (OsMalloc(nullptr, sizeof(Block), &p) != OS_OK)
    return nullptr;
  return static_cast<Block*>(p);
}

} // namespace

int32_t OsMalloc(void*, size_t size, void** out)
{
  *out = std::malloc(size);
  return *out ? OS_OK : OS_ERR_NO_MEMORY;
}

void OsFree(void*, void* ptr) { std::free(ptr); }

int32_t OsMutexCreate(OsMutexHandle* out)
{
  *out = nullptr;
  auto* b = Allocate<MutexBlock>();
  if (!b)
    return OS_ERR_NO_MEMORY;
  b->kind = KIND_MUTEX;
  if (pthread_mutex_init(&b->mutex, nullptr) != 0) {
    OsFree(nullptr, b);
    return OS_ERR_MUTEX_INIT;
  }
  *out = &b->mutex;
  return OS_OK;
}

int32_t OsMutexLock(OsMutexHandle mutex)
{
  return pthread_mutex_lock(static_cast<pthread_mutex_t*>(mutex)) == 0 ? OS_OK : OS_ERR_MUTEX_LOCK;
}

int32_t OsMutexUnlock(OsMutexHandle mutex)
{
  return pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex)) == 0 ? OS_OK : OS_ERR_MUTEX_UNLOCK;
}

int32_t OsMutexDestroy(OsMutexHandle mutex)
{
  auto* b = BlockOf(mutex, &MutexBlock::mutex);
  int rc = pthread_mutex_destroy(&b->mutex);
  // The block is freed even when the native destroy fails, so the handle is dead after either
  // result and the call cannot be repeated.
  OsFree(nullptr, b);
  return rc == 0 ? OS_OK : OS_ERR_MUTEX_DESTROY;
}

int32_t OsRecursiveMutexCreate(OsMutexHandle* out)
{
  *out = nullptr;
  auto* b = Allocate<RecursiveBlock>();
  if (!b)
    return OS_ERR_NO_MEMORY;
  b->kind = KIND_RECURSIVE;
  b->depth = 0;
  b->owned = false;
  if (pthread_mutex_init(&b->mutex, nullptr) != 0) {
    OsFree(nullptr, b);
    return OS_ERR_COND_INIT;
  }
  if (pthread_cond_init(&b->cond, nullptr) != 0) {
    pthread_mutex_destroy(&b->mutex);
    OsFree(nullptr, b);
    return OS_ERR_COND_INIT;
  }
  *out = &b->mutex;
  return OS_OK;
}

// The first lock sets depth to 1, and a nested lock by the same thread raises it to 2 without
// waiting. Another thread sleeps on the condition until depth is back at 0.
int32_t OsRecursiveMutexLock(OsMutexHandle mutex)
{
  auto* b = BlockOf(mutex, &RecursiveBlock::mutex);
  if (pthread_mutex_lock(&b->mutex) != 0)
    return OS_ERR_MUTEX_LOCK;
  const pthread_t self = pthread_self();
  if (b->owned && pthread_equal(b->owner, self)) {
    ++b->depth;
  } else {
    // The loop checks again after each wake-up, because wake-ups can be spurious and a third
    // thread may have taken the lock first.
    while (b->depth > 0) {
      if (pthread_cond_wait(&b->cond, &b->mutex) != 0) {
        pthread_mutex_unlock(&b->mutex);
        return OS_ERR_COND_WAIT;
      }
    }
    b->owner = self;
    b->owned = true;
    b->depth = 1;
  }
  return pthread_mutex_unlock(&b->mutex) == 0 ? OS_OK : OS_ERR_MUTEX_UNLOCK;
}

int32_t OsRecursiveMutexUnlock(OsMutexHandle mutex)
{
  auto* b = BlockOf(mutex, &RecursiveBlock::mutex);
  if (pthread_mutex_lock(&b->mutex) != 0)
    return OS_ERR_MUTEX_LOCK;
  // Only the owner may unlock; a free mutex or another thread's unlock is refused
  // and changes nothing.
  if (b->depth <= 0 || !b->owned || !pthread_equal(b->owner, pthread_self())) {
    pthread_mutex_unlock(&b->mutex);
    return OS_ERR_MUTEX_UNLOCK;
  }
  // After two locks the first unlock takes depth from 2 to 1 and keeps the owner; the second
  // reaches 0 and frees the lock.
  if (--b->depth == 0) {
    b->owned = false;
    // Waking one waiter is enough, as only one thread can become the next owner.
    if (pthread_cond_signal(&b->cond) != 0) {
      pthread_mutex_unlock(&b->mutex);
      return OS_ERR_COND_SIGNAL;
    }
  }
  return pthread_mutex_unlock(&b->mutex) == 0 ? OS_OK : OS_ERR_MUTEX_UNLOCK;
}

int32_t OsRecursiveMutexDestroy(OsMutexHandle mutex)
{
  auto* b = BlockOf(mutex, &RecursiveBlock::mutex);
  // The first failure is the one reported; the condition is still destroyed and the block still
  // freed.
  int32_t rc = OS_OK;
  if (pthread_mutex_destroy(&b->mutex) != 0)
    rc = OS_ERR_MUTEX_DESTROY;
  if (pthread_cond_destroy(&b->cond) != 0 && rc == OS_OK)
    rc = OS_ERR_COND_DESTROY;
  OsFree(nullptr, b);
  return rc;
}

int32_t OsCondCreate(OsCondHandle* out)
{
  *out = nullptr;
  auto* b = Allocate<CondBlock>();
  if (!b)
    return OS_ERR_NO_MEMORY;
  b->kind = KIND_COND;
  pthread_condattr_t attr;
  bool ok = pthread_condattr_init(&attr) == 0;
  if (ok) {
    // OsCondTimedWait computes its deadline from the same clock, so both must change together.
    // With the monotonic clock, setting the system time neither shortens nor stretches a wait.
    ok = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC) == 0 && pthread_cond_init(&b->cond, &attr) == 0;
    pthread_condattr_destroy(&attr);
  }
  if (!ok) {
    OsFree(nullptr, b);
    return OS_ERR_COND_INIT;
  }
  *out = &b->cond;
  return OS_OK;
}

int32_t OsCondWait(OsCondHandle cond, OsMutexHandle mutex)
{
  // Waiting would release only the inner mutex of a recursive lock, not its ownership, so such a
  // handle is refused.
  if (KindOf(mutex) != KIND_MUTEX)
    return OS_ERR_MUTEX_UNLOCK;
  return pthread_cond_wait(static_cast<pthread_cond_t*>(cond), static_cast<pthread_mutex_t*>(mutex)) == 0
             ? OS_OK
             : OS_ERR_COND_WAIT;
}

int32_t OsCondTimedWait(OsCondHandle cond, OsMutexHandle mutex, double seconds)
{
  auto* c = static_cast<pthread_cond_t*>(cond);
  auto* m = static_cast<pthread_mutex_t*>(mutex);
  // A negative or NaN timeout means waiting without limit.
  if (seconds < 0 || std::isnan(seconds))
    return pthread_cond_wait(c, m) == 0 ? OS_OK : OS_ERR_COND_WAIT;
  timespec deadline{};
  if (clock_gettime(CLOCK_MONOTONIC, &deadline) != 0)
    return OS_ERR_COND_WAIT;
  // Waits beyond a century are as good as unlimited and keep time_t in range.
  const double capped = seconds > 3.0e9 ? 3.0e9 : seconds;
  const double whole = std::floor(capped);
  deadline.tv_sec += static_cast<time_t>(whole);
  // The fraction is cut to whole microseconds: 1.25 s adds 1 s and 250000000 ns. If the clock
  // stood at 900000000 ns, the sum of 1150000000 is carried below into one more second and
  // 150000000 ns.
  deadline.tv_nsec += static_cast<long>((capped - whole) * 1e6) * 1000L;
  if (deadline.tv_nsec > 999999999L) {
    deadline.tv_nsec -= 1000000000L;
    deadline.tv_sec += 1;
  }
  int rc = pthread_cond_timedwait(c, m, &deadline);
  // Success can also be a spurious wake-up, so the caller has to test its own condition again.
  if (rc == 0)
    return OS_OK;
  return rc == ETIMEDOUT ? OS_ERR_TIMEOUT : OS_ERR_COND_WAIT;
}

int32_t OsCondSignal(OsCondHandle cond)
{
  return pthread_cond_signal(static_cast<pthread_cond_t*>(cond)) == 0 ? OS_OK : OS_ERR_COND_SIGNAL;
}

int32_t OsCondBroadcast(OsCondHandle cond)
{
  return pthread_cond_broadcast(static_cast<pthread_cond_t*>(cond)) == 0 ? OS_OK : OS_ERR_COND_SIGNAL;
}

int32_t OsCondDestroy(OsCondHandle cond)
{
  auto* b = BlockOf(cond, &CondBlock::cond);
  int rc = pthread_cond_destroy(&b->cond);
  OsFree(nullptr, b);
  return rc == 0 ? OS_OK : OS_ERR_COND_DESTROY;
}

int32_t OsThreadHandleCreate(OsThreadHandle* out)
{
  *out = nullptr;
  auto* t = Allocate<ThreadBlock>();
  if (!t)
    return OS_ERR_NO_MEMORY;
  // Until OsThreadCreate succeeds the native thread field is unset; this flag keeps the join and
  // scheduling calls from using it.
  t->created = false;
  *out = t;
  return OS_OK;
}

void OsThreadHandleFree(OsThreadHandle thread) { OsFree(nullptr, thread); }

int32_t OsThreadCreate(OsThreadHandle thread, void* arg, OsThreadRoutine routine)
{
  auto* t = static_cast<ThreadBlock*>(thread);
  if (pthread_create(&t->thread, nullptr, routine, arg) != 0)
    return OS_ERR_THREAD_CREATE;
  t->created = true;
  return OS_OK;
}

int32_t OsThreadJoin(OsThreadHandle thread)
{
  auto* t = static_cast<ThreadBlock*>(thread);
  if (!t->created || pthread_join(t->thread, nullptr) != 0)
    return OS_ERR_THREAD_JOIN;
  // A joined thread ID is no longer valid, so a second join or a later scheduling call on this
  // handle is refused.
  t->created = false;
  return OS_OK;
}

// Does nothing; the block stays allocated until OsThreadHandleFree.
void OsThreadRelease(OsThreadHandle) {}

int32_t OsThreadSetSchedParam(OsThreadHandle thread, int32_t policy, int32_t priority)
{
  auto* t = static_cast<ThreadBlock*>(thread);
  if (!t->created)
    return OS_ERR_SCHEDULING;
  sched_param param{};
  param.sched_priority = priority;
  return pthread_setschedparam(t->thread, policy, &param) == 0 ? OS_OK : OS_ERR_SCHEDULING;
}

// Both outputs are written only on success.
int32_t OsThreadGetSchedParam(OsThreadHandle thread, int32_t* policy, int32_t* priority)
{
  auto* t = static_cast<ThreadBlock*>(thread);
  if (!t->created)
    return OS_ERR_SCHEDULING;
  int pol = 0;
  sched_param param{};
  if (pthread_getschedparam(t->thread, &pol, &param) != 0)
    return OS_ERR_SCHEDULING;
  *policy = pol;
  *priority = param.sched_priority;
  return OS_OK;
}

int32_t OsCurrentThreadGetSchedParam(int32_t* policy, int32_t* priority)
{
  int pol = 0;
  sched_param param{};
  if (pthread_getschedparam(pthread_self(), &pol, &param) != 0)
    return OS_ERR_SCHEDULING;
  *policy = pol;
  *priority = param.sched_priority;
  return OS_OK;
}

int32_t OsCurrentThreadSetSchedParam(int32_t policy, int32_t priority)
{
  sched_param param{};
  param.sched_priority = priority;
  return pthread_setschedparam(pthread_self(), policy, &param) == 0 ? OS_OK : OS_ERR_SCHEDULING;
}

// Affects the calling thread and the threads it creates afterwards, which inherit the mask;
// SIGKILL and SIGSTOP cannot be blocked.
void OsBlockAllSignals()
{
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

} // namespace GenTLCore
