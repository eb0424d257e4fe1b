// Operating-system primitives of the framework: mutexes, recursive mutexes,
// conditions and threads over POSIX threads. Each function returns 0 or one of
// the codes below and never throws.
#pragma once

#include <cstddef>
#include <cstdint>

namespace GenTLCore {

enum OsResult : int32_t
{
  OS_OK = 0,
  OS_ERR_THREAD_CREATE = 2970,
  OS_ERR_THREAD_JOIN = 2972,
  OS_ERR_MUTEX_INIT = 2973,
  OS_ERR_MUTEX_DESTROY = 2974,
  OS_ERR_MUTEX_LOCK = 2975,
  OS_ERR_MUTEX_UNLOCK = 2976,
  OS_ERR_COND_SIGNAL = 2977,
  OS_ERR_COND_WAIT = 2978,
  OS_ERR_COND_INIT = 2979,
  OS_ERR_COND_DESTROY = 2980,
  OS_ERR_NO_MEMORY = 6001,
  OS_ERR_TIMEOUT = 9400,
  OS_ERR_SCHEDULING = 10001,
};

// Handles are the address of the native object inside a block that the layer
// allocates; the block's kind tag tells plain mutexes, recursive mutexes and
// conditions apart.
using OsMutexHandle = void*;
using OsCondHandle = void*;
using OsThreadHandle = void*;
using OsThreadRoutine = void* (*)(void*);

int32_t OsMalloc(void* context, size_t size, void** out);
void OsFree(void* context, void* ptr);

int32_t OsMutexCreate(OsMutexHandle* out);
int32_t OsMutexLock(OsMutexHandle mutex);
int32_t OsMutexUnlock(OsMutexHandle mutex);
int32_t OsMutexDestroy(OsMutexHandle mutex);

// A recursive mutex counts the owner's nested locks; only the owning thread may
// unlock it (another thread's unlock is refused with OS_ERR_MUTEX_UNLOCK).
int32_t OsRecursiveMutexCreate(OsMutexHandle* out);
int32_t OsRecursiveMutexLock(OsMutexHandle mutex);
int32_t OsRecursiveMutexUnlock(OsMutexHandle mutex);
int32_t OsRecursiveMutexDestroy(OsMutexHandle mutex);

// Conditions measure their timeouts on the monotonic clock, so a change of the
// time of day neither shortens nor stretches a wait.
int32_t OsCondCreate(OsCondHandle* out);
int32_t OsCondWait(OsCondHandle cond, OsMutexHandle mutex);
int32_t OsCondTimedWait(OsCondHandle cond, OsMutexHandle mutex, double seconds);
int32_t OsCondSignal(OsCondHandle cond);
int32_t OsCondBroadcast(OsCondHandle cond);
int32_t OsCondDestroy(OsCondHandle cond);

int32_t OsThreadHandleCreate(OsThreadHandle* out);
void OsThreadHandleFree(OsThreadHandle thread);
int32_t OsThreadCreate(OsThreadHandle thread, void* arg, OsThreadRoutine routine);
int32_t OsThreadJoin(OsThreadHandle thread);
void OsThreadRelease(OsThreadHandle thread);
int32_t OsThreadSetSchedParam(OsThreadHandle thread, int32_t policy, int32_t priority);
int32_t OsThreadGetSchedParam(OsThreadHandle thread, int32_t* policy, int32_t* priority);
int32_t OsCurrentThreadGetSchedParam(int32_t* policy, int32_t* priority);
int32_t OsCurrentThreadSetSchedParam(int32_t policy, int32_t priority);
void OsBlockAllSignals();

} // namespace GenTLCore
