// The data stream's acquisition: start, the stop sequence, the auxiliary
// buffers and the acquisition thread that delivers filled buffers into the
// output queue according to the buffer handling mode.
#include <gentlcore/stream/data_stream.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/os/log.h>
#include <gentlcore/os/tls_control.h>

#include <new>
#include <stdexcept>

namespace GenTLCore {

// Starts and stops streaming and runs the thread that moves filled buffers from the engine to the
// output queue. A start checks the announced buffers, prepares the engine and the buffers, adds
// auxiliary buffers, then starts the engine and last the thread. The thread waits for a filled
// buffer, delivers it by the handling mode and hands displaced or undelivered ones back to the
// engine. It ends on abort, on engine failure or at the requested count; m_acquisitionStarted then
// stays set until the stop sequence joins the thread and collects the buffers.
GC_ERROR GenTLDataStream::CheckBuffersForStart()
{
  if (m_buffers.empty())
    return RecordError(GenTL::GC_ERR_INVALID_BUFFER, "StartAcquisition: no buffers announced, nothing to be acquired");
  if (EnforcesPayloadSize()) {
    const uint64_t payload = GetPayloadSize();
    if (payload == 0)
      return RecordError(GenTL::GC_ERR_ERROR,
                         "StartAcquisition: the reported stream payload size is zero, nothing to be acquired");
    // A size equal to the payload passes: with a payload of 1000 bytes, a buffer of 1000 is
    // accepted and one of 999 refuses the whole start.
    for (const auto& entry : m_buffers)
      if (entry.second->GetSize() < payload)
        return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                           "StartAcquisition: one or more of the announced buffers are smaller than required");
  }
  // The table is captured here for the coming acquisition, and the stop sequence clears it again.
  if (BrandingControl::GetBranding().SupportsFlows())
    m_flowMappingTable = GetFlowMappingTable();
  else
    m_flowMappingTable.clear();
  const size_t flows = m_flowMappingTable.size();
  if (flows == 0)
    return GenTL::GC_ERR_SUCCESS;
  for (const auto& entry : m_buffers) {
    if (!entry.second->IsComposite())
      continue;
    const std::vector<BufferSegment> segments = entry.second->GetSegments();
    if (segments.size() < flows)
      return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL, "StartAcquisition: one or more of the announced composite "
                                                         "buffers has less segments than required");
    // Flow i is matched with segment i, and segments beyond the last flow are not looked at. With
    // flows {1000, 200}, segments {1000, 100} fail at i = 1, while {1000, 200, 50} pass.
    for (size_t i = 0; i < flows; ++i)
      if (segments[i].size < m_flowMappingTable[i])
        return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                           "StartAcquisition: one or more of the announced composite buffers contains segments with "
                           "size insufficient for the flow mapping table");
  }
  return GenTL::GC_ERR_SUCCESS;
}

// Brings the auxiliary set to exactly count buffers, reusing those left from an earlier start:
// with 1 present and 3 wanted, that one is grown and 2 are created. When it returns false the pool
// is empty, but m_auxiliaryBuffers may hold a partial set, which the caller drops with a (0, 0)
// call.
bool GenTLDataStream::CreateAuxiliaryBuffers(uint32_t count, size_t size)
{
  // The pool holds raw pointers into m_auxiliaryBuffers, so it is emptied before the resize below
  // can release any of those buffers.
  m_auxiliaryPool.clear();
  if (m_auxiliaryBuffers.size() > count)
    m_auxiliaryBuffers.resize(count);
  if (count == 0)
    return true;
  for (const auto& buffer : m_auxiliaryBuffers)
    if (!buffer->GrowAuxiliaryStorage(size))
      return false;
  try {
    while (m_auxiliaryBuffers.size() < count) {
      HandlePtr<GenTLBuffer> buffer;
      CreateBufferObject(buffer, nullptr, size, nullptr, true);
      if (!buffer)
        return false;
      buffer->InitializeOnce();
      m_auxiliaryBuffers.push_back(buffer);
    }
    // The pool is filled only once the whole set exists, so the early returns above leave it
    // empty.
    for (const auto& buffer : m_auxiliaryBuffers)
      m_auxiliaryPool.push_back(buffer.Get());
  } catch (const std::bad_alloc&) {
    m_auxiliaryPool.clear();
    return false;
  } catch (const std::length_error&) {
    m_auxiliaryPool.clear();
    return false;
  }
  return true;
}

// Auxiliary buffers are optional: a failure is logged and the start goes on without them. It is
// all or nothing, since one buffer that cannot be prepared discards the whole set.
void GenTLDataStream::SetUpAuxiliaryBuffers(uint64_t payloadSize)
{
  size_t size = static_cast<size_t>(payloadSize);
  // A payload of 0 means that the stream does not enforce a size; the largest announced buffer
  // then sets the size, so an auxiliary buffer can hold whatever the largest user buffer can.
  if (size == 0)
    size = GetLargestBufferSize();
  if (size == 0 || !CreateAuxiliaryBuffers(m_auxiliaryBufferCount, size)) {
    QZ_TL_LOG("Stream", LOG_LEVEL_WARN,
              "StartAcquisition: failed to create required auxiliary buffers, continuing without aux buffers");
    (void)CreateAuxiliaryBuffers(0, 0);
    return;
  }
  for (const auto& buffer : m_auxiliaryBuffers) {
    bool prepared;
    {
      ScopedLock<RecursiveMutex> bufferLock(buffer->GetHandleMutex());
      prepared = PrepareBuffer(buffer.Get());
    }
    if (!prepared) {
      QZ_TL_LOG("Stream", LOG_LEVEL_WARN,
                "StartAcquisition: failed to prepare aux buffersfor streaming, continuing without aux buffers");
      (void)CreateAuxiliaryBuffers(0, 0);
      return;
    }
  }
}

GC_ERROR GenTLDataStream::StartAcquisition(ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  QZ_TL_LOG("Stream", LOG_LEVEL_INFO, "Acquisition start requested");
  if (m_persistenceActive)
    return RecordError(GenTL::GC_ERR_BUSY, "StartAcquisition: not allowed during active persistence operation");
  if (m_acquisitionStarted)
    return RecordError(GenTL::GC_ERR_RESOURCE_IN_USE, "StartAcquisition: acquisition already started");
  if (iStartFlags != GenTL::ACQ_START_FLAGS_DEFAULT)
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED,
                       "StartAcquisition: the requested acquisition start flag(s) not implemented");
  if (iNumToAcquire == 0)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER,
                       "StartAcquisition: the consumer requested to acquire zero buffers");
  // Both counters are set while no acquisition thread runs, as the thread compares them after each
  // delivery.
  m_numToAcquire = iNumToAcquire;
  m_numAcquired = 0;
  GC_ERROR rc = CheckBuffersForStart();
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  const uint64_t payload = EnforcesPayloadSize() ? GetPayloadSize() : 0;

  rc = PrepareAcquisition();
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  // Every announced buffer is prepared, not just the queued ones, because the consumer may queue
  // the others while the acquisition runs.
  for (const auto& entry : m_buffers) {
    bool prepared;
    {
      ScopedLock<RecursiveMutex> bufferLock(entry.second->GetHandleMutex());
      prepared = PrepareBuffer(entry.second.Get());
    }
    if (!prepared) {
      (void)UnprepareAcquisition();
      return RecordError(GenTL::GC_ERR_OUT_OF_MEMORY, "StartAcquisition: failed to prepare the buffers for streaming");
    }
  }
  SetUpAuxiliaryBuffers(payload);

  // If this fails, m_grabbing is still false and no buffer has been moved to the engine, so
  // undoing the preparation is enough.
  rc = StartStreaming();
  if (rc != GenTL::GC_ERR_SUCCESS) {
    (void)UnprepareAcquisition();
    return rc;
  }
  // The delivered count starts from zero before anything can be delivered.
  m_newBufferEvent->ResetNumDelivered();
  // The number must change before the thread starts, because the loop reads it once on entry and
  // marks its blocks with it. m_grabbing must be set by then too: StopEngineOnce skips
  // StopStreaming while it is false, also on the failure path below.
  ++m_acquisitionNumber;
  m_grabbing = true;
  OnAcquisitionStarted();
  MoveInputPoolToEngine();
  if (!m_acquisitionThread.Start()) {
    (void)StopAcquisitionImpl(); // engine stopped, buffers back in the input pool
    return RecordError(GenTL::GC_ERR_ERROR, "StartAcquisition: failed to start the acquisition thread");
  }
  QZ_TL_LOG("Stream", LOG_LEVEL_INFO, "Acquisition started");
  // Set only after everything has succeeded, so a failed start leaves the stream in the stopped
  // state and may be repeated.
  m_acquisitionStarted = true;
  return GenTL::GC_ERR_SUCCESS;
}

// The atomic exchange lets just one caller see true and call StopStreaming, even if the thread
// reaches its limit while a consumer stops. The other caller gets true at once, which says nothing
// about how the first call ended.
bool GenTLDataStream::StopEngineOnce()
{
  if (!m_grabbing.exchange(false))
    return true;
  if (StopStreaming())
    return true;
  QZ_TL_LOG("Stream", LOG_LEVEL_ERROR, "Failed to stop streaming on the device");
  return false;
}

// The order matters: the engine stops, the pending wait is aborted, and the thread is joined
// before the buffers are collected. Until the join the thread may still hand buffers back to the
// engine, and those would be missed by an earlier collection.
bool GenTLDataStream::StopAcquisitionImpl()
{
  m_acquisitionStarted = false;
  bool ok = StopEngineOnce();
  AbortWait();
  m_acquisitionThread.Join();
  std::vector<GenTLBuffer*> held;
  CollectEngineBuffers(held);
  for (GenTLBuffer* buffer : held) {
    if (!buffer)
      continue;
    buffer->SetAcquiring(false);
    // User buffers return to the input pool and so stay queued for the next start. Auxiliary ones
    // stay owned by m_auxiliaryBuffers, and the next start puts them into the pool afresh.
    if (!buffer->IsAuxiliary())
      m_inputPool.push_back(buffer);
  }
  m_auxiliaryPool.clear();
  m_flowMappingTable.clear();
  if (!UnprepareAcquisition()) {
    QZ_TL_LOG("Stream", LOG_LEVEL_ERROR, "Failed while deconfiguring the stream");
    return false;
  }
  return ok;
}

// Still needed after the thread has ended by itself at its limit or on a failure:
// m_acquisitionStarted is true then, and this call returns the engine's buffers to the input pool.
// The flag is cleared even when stopping fails, so a second call counts as a stop without a start.
GC_ERROR GenTLDataStream::StopAcquisition(ACQ_STOP_FLAGS iStopFlags)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  QZ_TL_LOG("Stream", LOG_LEVEL_INFO, "Acquisition stop requested");
  if (!m_acquisitionStarted) {
    if (BrandingControl::GetBranding().AllowsStopWhenNotStarted())
      return GenTL::GC_ERR_SUCCESS;
    return RecordError(GenTL::GC_ERR_RESOURCE_IN_USE,
                       "StopAcquisition: attempt to stop acquisition when it is not started");
  }
  if (!StopAcquisitionImpl())
    return RecordError(GenTL::GC_ERR_IO, "StopAcquisition: failed to stop the streaming");
  if (iStopFlags > GenTL::ACQ_STOP_FLAGS_KILL)
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED,
                       "StopAcquisition: the requested acquisition stop flag(s) not implemented");
  QZ_TL_LOG("Stream", LOG_LEVEL_INFO, "Acquisition stopped");
  return GenTL::GC_ERR_SUCCESS;
}

bool GenTLDataStream::PrepareFeaturePersistence()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (!m_acquisitionStarted)
    return true;
  QZ_TL_LOG("Stream", LOG_LEVEL_ERROR, "Refusing feature persistence start during active acquisition");
  return false;
}

// Success blocks StartAcquisition with a busy error until FinishRegistersStreaming is called, so
// the two calls must be paired. PrepareFeaturePersistence above only checks and sets no such
// block.
bool GenTLDataStream::PrepareRegistersStreaming()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (m_acquisitionStarted) {
    QZ_TL_LOG("Stream", LOG_LEVEL_ERROR, "Refusing feature persistence start during active acquisition");
    return false;
  }
  m_persistenceActive = true;
  return true;
}

bool GenTLDataStream::FinishRegistersStreaming()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  ApplyThreadPriority();
  m_persistenceActive = false;
  return true;
}

// Runs in the acquisition thread, so it leaves m_acquisitionStarted alone, which belongs to the
// stream lock. The status only selects the log text; the stream becomes non-functional either way.
void GenTLDataStream::EngineFailure(int32_t status)
{
  m_nonFunctional = true; // before the engine stops: nothing may be queued into it any more
  (void)StopEngineOnce();
  if (status == EngineFailed || status == EngineFailedHard)
    QZ_TL_LOG("Stream", LOG_LEVEL_ERROR,
              "Failure in the acquisition engine, stopping the acquisition thread. The stream (and possibly also the "
              "device) is unuseable.");
  else
    QZ_TL_LOG("Stream", LOG_LEVEL_ERROR,
              "Acquisition engine reports unknown status. Undefined behaviour, stopping the acquisition thread.");
}

// Runs in the acquisition thread: no stream lock, only the hooks, the output
// queue and the atomics.
void GenTLDataStream::AcquisitionLoop()
{
  const uint64_t acquisition = m_acquisitionNumber.load();
  for (;;) {
    GenTLBuffer* buffer = nullptr;
    const int32_t status = WaitForFilledBuffer(&buffer);
    if (status == EngineStopped)
      return;
    if (status != EngineBufferFilled) {
      // An unknown status is an engine failure too: the stream must not look
      // as if it still acquired.
      EngineFailure(status);
      return;
    }
    // Nothing arrived, so this round counts neither as delivered nor as dropped.
    if (!buffer)
      continue;
    DeliverBlock(buffer, acquisition);
    const uint64_t limit = m_numToAcquire.load();
    // Displaced blocks are subtracted from the count again. With a limit of 3, newest-only mode
    // and a consumer that fetches nothing, each new block adds 1 and takes 1 away, so the count
    // stays at 1 and the loop goes on.
    if (limit != GENTL_INFINITE && m_numAcquired.load() >= limit) {
      (void)StopEngineOnce();
      QZ_TL_LOG("Stream", LOG_LEVEL_INFO,
                "Implicit stop of the acquisition thread (required number of buffers reached).");
      return;
    }
  }
}

// Offers one filled buffer to the output queue, corrects the counters and gives the engine back
// whatever it can refill. A delivered user buffer is not touched after the push, as the consumer
// may already have fetched it.
void GenTLDataStream::DeliverBlock(GenTLBuffer* buffer, uint64_t acquisition)
{
  buffer->SetAcquiring(false);
  const bool aux = buffer->IsAuxiliary();
  const uint32_t mode = m_bufferHandlingMode.load();
  std::vector<BUFFER_HANDLE> displaced;
  uint64_t lost = 0;        // queued blocks displaced or overwritten
  uint64_t lostCounted = 0; // ... of them, those this acquisition counted
  bool delivered = false;

  // The mark is set before the push, so a block in the output queue already carries the number of
  // its acquisition when it is displaced later.
  buffer->ExchangeDeliveryMark(acquisition);
  // An auxiliary buffer is not queued itself: in the two overwriting modes its block goes into a
  // user buffer already waiting there, and in oldest-first mode the block is dropped.
  if (!aux) {
    if (mode == BufferHandlingNewestOnly)
      delivered = m_newBufferEvent->PushBufferWithMode(buffer, buffer->GetUserPointer(), EventPushMode::ReplaceAll,
                                                       displaced);
    else
      delivered = m_newBufferEvent->PushBuffer(buffer, buffer->GetUserPointer());
  } else if (mode == BufferHandlingOldestFirstOverwrite || mode == BufferHandlingNewestOnly) {
    const EventPushMode push =
        mode == BufferHandlingOldestFirstOverwrite ? EventPushMode::OverwriteOldest : EventPushMode::KeepOldestRefreshed;
    delivered = m_newBufferEvent->PushBufferWithMode(buffer, nullptr, push, displaced);
    if (delivered) {
      // The refreshed buffer handed its old mark to the auxiliary buffer.
      ++lost;
      if (buffer->GetDeliveryMark() == acquisition)
        ++lostCounted;
    }
  }
  if (delivered) {
    ++m_numAcquired;
  } else {
    ++m_numDropped;
    QZ_TL_LOG("Stream", LOG_LEVEL_DEBUG, "Dropping a new block, no buffers available");
  }

  // Example for newest-only: 2 blocks of this acquisition wait and 5 are counted. The new one
  // makes 6, both old ones are displaced, so the count ends at 4 and m_numDropped grows by 2.
  // Blocks left from an earlier acquisition add to the drops but are not subtracted.
  for (BUFFER_HANDLE h : displaced)
    if (GenTLNewBufferEvent::BufferOf(h)->GetDeliveryMark() == acquisition)
      ++lostCounted;
  lost += displaced.size();
  if (lost > 0) {
    QZ_TL_LOG("Stream", LOG_LEVEL_DEBUG, "Dropping " << lost << " old blocks depending on the buffer handling mode");
    m_numDropped += lost;
    // Only blocks of this acquisition were counted; never below zero.
    uint64_t acquired = m_numAcquired.load();
    // A failed exchange reloads acquired, so the reduced value is worked out anew from the current
    // count on each try.
    while (!m_numAcquired.compare_exchange_weak(acquired, acquired > lostCounted ? acquired - lostCounted : 0)) {
    }
  }

  // A user buffer that found no place goes back to the engine like an auxiliary one.
  if (aux || !delivered) {
    buffer->ResetDataInfo();
    buffer->SetAcquiring(true);
    EngineQueueBuffer(buffer);
  }
  // The old data info is reset and the acquiring state set before the hand-over, because the
  // engine may start filling the buffer as soon as it has it.
  for (BUFFER_HANDLE h : displaced) {
    GenTLBuffer* old = GenTLNewBufferEvent::BufferOf(h);
    old->ResetDataInfo();
    old->SetAcquiring(true);
    EngineQueueBuffer(old);
  }
}

} // namespace GenTLCore
