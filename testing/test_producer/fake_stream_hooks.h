/* Test controls of the test producer's fake acquisition engine, reached by
 * the tests through dlsym("QzGetFakeStreamHooks"). Every function but
 * EventWaiters takes the DS_HANDLE of an open stream of the test producer. */
#pragma once

#include <stddef.h>
#include <stdint.h>

struct QzFakeStreamHooks
{
  /* 0: the stream reports no payload size; otherwise it enforces this one. */
  void (*SetPayloadSize)(void* ds, uint64_t size);
  /* On: the acquisition thread fills the newest user buffer (else an
   * auxiliary one) of the engine as fast as it can. */
  void (*SetAutoFill)(void* ds, int on);
  /* Fills up to `count` engine buffers in the order the engine got them
   * (user buffers, or auxiliary ones when `auxiliary`), each with
   * `dataSize` bytes (cut to the buffer) that begin with the 64-bit frame
   * number (counted from 1 per stream); answers how many were filled. */
  size_t (*Fill)(void* ds, int auxiliary, size_t count, uint64_t dataSize);
  /* Waits until every filled buffer was taken and the acquisition thread
   * waits again or the engine stopped; 1 when that happened in time. */
  int (*WaitIdle)(void* ds, uint32_t timeoutMs);
  /* The next wait of the acquisition thread answers this status. */
  void (*ScriptStatus)(void* ds, int32_t status);
  uint64_t (*StartStreamingCalls)(void* ds);
  uint64_t (*StopStreamingCalls)(void* ds);
  /* StopStreaming calls that overlapped another one. */
  uint64_t (*OverlappingStops)(void* ds);
  /* Record the buffers handed to the engine from now on (on) and fetch them. */
  void (*RecordEngineQueue)(void* ds, int on);
  size_t (*TakeEngineQueueLog)(void* ds, void** handles, size_t max);
  /* The consumers blocked in EventGetData on a registered EVENT_HANDLE now. */
  size_t (*EventWaiters)(void* event);
};

#ifdef __cplusplus
extern "C" {
#endif
typedef const struct QzFakeStreamHooks* (*PQzGetFakeStreamHooks)(void);
#ifdef __cplusplus
}
#endif
