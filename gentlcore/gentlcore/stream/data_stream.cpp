// The data stream's buffers: announcement, revocation, queuing and flushing,
// opening and closing.
#include <gentlcore/stream/data_stream.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/module_ids.h>
#include <gentlcore/os/log.h>
#include <gentlcore/modules/port_url.h>
#include <gentlcore/os/tls_control.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace GenTLCore {
namespace {

// Keeps the buffers announced to a data stream and moves them between the input pool, the
// acquisition engine and the output queue. m_buffers holds the handles, keyed by handle address,
// while the pools hold raw pointers, so a buffer must leave the pools before it leaves the map.
// Announcing validates, creates and then registers a buffer; queuing marks it and, depending on
// m_grabbing, pools it or hands it to the engine. Where both locks are needed, the stream mutex is
// taken before the buffer's handle mutex; keep that order to avoid deadlock.
uintptr_t Key(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Blocks that merely touch do not overlap: with x at 100 for 50 bytes, y at 150 gives 50 < 50,
// false, and y at 149 gives true. Taking the difference of the addresses avoids computing base +
// size, which could wrap.
bool Overlap(const BufferSegment& x, const BufferSegment& y)
{
  const uintptr_t a = Key(x.base);
  const uintptr_t b = Key(y.base);
  return a == b || (a < b && b - a < x.size) || (b < a && a - b < y.size);
}

bool ChangesAllowedDuringAcquisition() { return BrandingControl::GetBranding().AllowsBufferChangesDuringAcquisition(); }

} // namespace

// Accepts a null tag, which is what the default constructor passes: the module id stays empty and
// the stream is marked inaccessible instead of throwing.
GenTLDataStream::GenTLDataStream(const HandlePtr<StreamTag>& tag)
    : m_streamTag(tag),
      m_moduleId(tag ? MakeStreamModuleId(tag->GetID(), tag->GetStreamNumber()) : std::string()),
      m_acquisitionThread(new MemFunThread::MemFunThreadExecutor<GenTLDataStream>(&GenTLDataStream::AcquisitionLoop,
                                                                                   this))
{
  if (!m_streamTag) {
    QZ_TL_LOG("Assert", LOG_LEVEL_INFO, "Data stream not fully constructed due to an internal error.");
    MarkInaccessible(); // sets nonFunctional: the stream cannot acquire
  }
}

GenTLDataStream::GenTLDataStream() : GenTLDataStream(HandlePtr<StreamTag>()) {}

// Leaves m_streamTag null without marking the stream inaccessible. MatchesProbe then returns false
// and GetStreamTypeName an empty string.
GenTLDataStream::GenTLDataStream(const std::string& moduleId)
    : m_moduleId(moduleId),
      m_acquisitionThread(new MemFunThread::MemFunThreadExecutor<GenTLDataStream>(&GenTLDataStream::AcquisitionLoop,
                                                                                   this))
{
}

GenTLDataStream::~GenTLDataStream()
{
  // The hooks are gone here; a subclass stopped the acquisition in its own
  // destructor. A thread that still runs must not outlive the object.
  if (m_acquisitionThread.IsRunning()) {
    QZ_TL_LOG("Stream", LOG_LEVEL_ERROR, "Data stream destroyed with a running acquisition thread, joining it");
    m_acquisitionThread.Join();
  }
}

bool GenTLDataStream::MatchesProbe(const std::string& key, const std::string& value)
{
  // The keys are asked for once per process (thread-safe local static).
  static const std::vector<std::string> keys = BrandingControl::GetBranding().GetStreamProbeKeys();
  // Keys outside the list are turned down before the mutex is taken.
  if (std::find(keys.begin(), keys.end(), key) == keys.end())
    return false;
  ScopedLock<RecursiveMutex> lock(GetMutex());
  return m_streamTag && m_streamTag->MatchesProbe(key, value);
}

std::string GenTLDataStream::GetStreamTypeName() { return m_streamTag ? m_streamTag->GetStreamTypeName() : std::string(); }

// For a subclass destructor, where the subclass hooks still exist; in the base destructor they are
// gone and only the thread can be joined.
void GenTLDataStream::StopAcquisitionForDestruction()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  // The thread is tested besides the flag, so a loop still running after the flag was cleared is
  // stopped too.
  if (m_acquisitionStarted || m_acquisitionThread.IsRunning())
    (void)StopAcquisitionImpl();
}

void GenTLDataStream::Initialize()
{
  m_newBufferEvent = HandlePtr<GenTLNewBufferEvent>(new GenTLNewBufferEvent);
  m_newBufferEvent->InitializeOnce();
  AddEvent(HandlePtr<GenTLEvent>(m_newBufferEvent));
  CreateStandardEvents(true, false, 0);
  const GenTLBranding& branding = BrandingControl::GetBranding();
  BuildRegisterMap();
  SetPortURLs(
      {MakeModuleXmlUrl(branding.GetStreamXmlFileName(), branding.GetStreamXml(), branding.GetStreamXmlSha1())});
  MarkEventsReady();
}

GC_ERROR GenTLDataStream::OnOpen()
{
  // FlushQueue uses the event without a null test and relies on this refusal.
  if (!m_newBufferEvent)
    return RecordError(GenTL::GC_ERR_OUT_OF_MEMORY, "StreamOpen: failed to instantiate the new buffer event");
  // Nothing from an earlier session carries over when the same object is opened again.
  m_numDropped = 0;
  m_numAcquired = 0;
  m_numToAcquire = 0;
  m_grabbing = false;
  m_acquisitionStarted = false;
  m_persistenceActive = false;
  GC_ERROR rc = ResetEngineCounters();
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  // A priority that cannot be raised does not fail the open: that result is dropped, unlike the
  // one of ResetEngineCounters.
  m_acquisitionThread.ClearSchedParams();
  (void)m_acquisitionThread.SetPriorityAboveCaller();
  m_auxiliaryBufferCount = BrandingControl::GetBranding().GetDefaultAuxiliaryBufferCount();
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLDataStream::OnClose()
{
  if (m_acquisitionStarted || m_acquisitionThread.IsRunning())
    (void)StopAcquisitionImpl();
  // Must come before m_buffers.clear(), because it writes to the buffers through the pool's raw
  // pointers.
  DiscardAllQueues();
  (void)CreateAuxiliaryBuffers(0, 0);
  OnStreamClose();
  m_buffers.clear();
  // OnOpen does not set these four, so they return to their defaults here. Clearing
  // m_nonFunctional lets QueueBuffer accept buffers again after a reopen.
  m_bufferHandlingMode = BufferHandlingOldestFirst;
  m_threadSchedulingPolicy = 0x7FFFFFFF;
  m_threadPriority = 0x7FFFFFFF;
  m_nonFunctional = false;
  return GenTL::GC_ERR_SUCCESS;
}

// The default leaves the handle null, which FinishAnnouncement reports as GC_ERR_OUT_OF_MEMORY. A
// stream that takes composite buffers has to fill the handle in its own version.
void GenTLDataStream::CreateCompositeBufferObject(HandlePtr<GenTLBuffer>&, const std::vector<BufferSegment>&, void*,
                                                  bool)
{
}

// Compares each new segment with each segment of each announced buffer. The caller must hold the
// stream mutex, as m_buffers is walked here.
bool GenTLDataStream::FindOverlappingBuffer(const std::vector<BufferSegment>& segments)
{
  for (const auto& entry : m_buffers)
    for (const BufferSegment& own : entry.second->GetSegments())
      for (const BufferSegment& s : segments)
        if (Overlap(own, s))
          return true;
  return false;
}

// The handle serves as a lookup key and is not dereferenced, so an unknown value gives null. Use
// the raw pointer only under the stream mutex, since the map entry behind it can be erased.
GenTLBuffer* GenTLDataStream::FindBuffer(BUFFER_HANDLE handle)
{
  auto it = m_buffers.find(Key(handle));
  return it == m_buffers.end() ? nullptr : it->second.Get();
}

size_t GenTLDataStream::GetLargestBufferSize()
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  // Stays 0 when no buffer is announced.
  size_t largest = 0;
  for (const auto& entry : m_buffers)
    largest = std::max(largest, entry.second->GetSize());
  return largest;
}

// Turns a failed allocation into a null handle, so the out-of-memory exceptions caught here do not
// reach the caller and FinishAnnouncement records the error in one place.
HandlePtr<GenTLBuffer> GenTLDataStream::CreateBuffer(bool composite, size_t count, void** bases, size_t* sizes,
                                                     void* pPrivate)
{
  HandlePtr<GenTLBuffer> buffer;
  try {
    if (composite) {
      std::vector<BufferSegment> segments(count);
      for (size_t i = 0; i < count; ++i) {
        segments[i].base = static_cast<uint8_t*>(bases[i]);
        segments[i].size = sizes[i];
      }
      CreateCompositeBufferObject(buffer, segments, pPrivate, false);
    } else {
      // Reads element 0 of both arrays alone. A null base asks for memory allocated on the
      // producer's side.
      CreateBufferObject(buffer, bases[0], sizes[0], pPrivate, false);
    }
  } catch (const std::bad_alloc&) {
    // A fresh null handle, not the local one, so that a partly created buffer is not passed on.
    return HandlePtr<GenTLBuffer>();
  } catch (const std::length_error&) {
    // A size no container can hold (SIZE_MAX, say) is memory the system does not have.
    return HandlePtr<GenTLBuffer>();
  }
  return buffer;
}

GC_ERROR GenTLDataStream::CheckAnnounceDuringAcquisition(bool composite, size_t count, const size_t* sizes,
                                                         uint64_t total)
{
  if (!m_acquisitionStarted)
    return GenTL::GC_ERR_SUCCESS;
  if (!ChangesAllowedDuringAcquisition())
    return RecordError(GenTL::GC_ERR_BUSY, "AnnounceBuffer: announcing buffers during acquisition not supported");
  // Compares the sum of all segments, so a composite passes this test if its segments together
  // reach the payload size.
  if (EnforcesPayloadSize() && total < GetPayloadSize())
    return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                       "AnnounceBuffer: the buffer announced while actively streaming is smaller than required");
  // Segment i has to hold entry i of the table. For a table of {1000, 200}, sizes {1000, 100} fail
  // at i = 1, while {1000, 200, 50} pass because surplus segments are not looked at.
  if (composite && !m_flowMappingTable.empty()) {
    // Needed before the loop, which reads sizes[i] for each table entry and would otherwise run
    // past a shorter array.
    if (count < m_flowMappingTable.size())
      return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                         "AnnounceBuffer: the buffer announced while actively streaming has less segments than "
                         "required");
    for (size_t i = 0; i < m_flowMappingTable.size(); ++i)
      if (sizes[i] < m_flowMappingTable[i])
        return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                           "AnnounceBuffer: the buffer announced while actively streaming contains segments with "
                           "size insufficient for the flow mapping table");
  }
  return GenTL::GC_ERR_SUCCESS;
}

// Common end of both announce paths. The buffer enters the map and out only after every step that
// can be refused here, so a returned error leaves the stream's set of buffers unchanged.
GC_ERROR GenTLDataStream::FinishAnnouncement(HandlePtr<GenTLBuffer> buffer, const char* origin, size_t count,
                                             uint64_t total, void* pPrivate, HandlePtr<GenTLBuffer>& out)
{
  // Recorded like every other failure, so that GCGetLastError does not show
  // an earlier call's error.
  const char* const outOfMemory = "AnnounceBuffer: the buffer could not be created (out of memory)";
  if (!buffer)
    return RecordError(GenTL::GC_ERR_OUT_OF_MEMORY, outOfMemory);
  try {
    buffer->InitializeOnce();
  } catch (const std::bad_alloc&) {
    return RecordError(GenTL::GC_ERR_OUT_OF_MEMORY, outOfMemory);
  } catch (const std::length_error&) {
    return RecordError(GenTL::GC_ERR_OUT_OF_MEMORY, outOfMemory);
  }
  // A buffer that joins a running stream is prepared before it enters the map, so one that cannot
  // be prepared cannot be found and queued.
  if (m_acquisitionStarted) {
    ScopedLock<RecursiveMutex> bufferLock(buffer->GetHandleMutex());
    if (!PrepareBuffer(buffer.Get()))
      return RecordError(GenTL::GC_ERR_OUT_OF_MEMORY, "AnnounceBuffer: failed to prepare the buffer for streaming");
  }
  // FindBuffer, RemoveBuffer and RevokeBuffer compute the same key from the handle, so it must not
  // change while the buffer is announced.
  m_buffers.emplace(Key(buffer->AsHandle()), buffer);
  // The user pointer as the stream writes a pointer: "0x..." or, when null, "0".
  QZ_TL_LOG("Stream", LOG_LEVEL_INFO,
            "Announcing buffer" << origin << ", " << count << " segments, total size " << total
                                << " bytes, user ptr " << static_cast<const void*>(pPrivate) << ", log-id "
                                << buffer->GetHandleName());
  out = buffer;
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLDataStream::AnnounceBufferImpl(void* base, size_t size, void* pPrivate, HandlePtr<GenTLBuffer>& out)
{
  if (size == 0)
    return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL, "AnnounceBuffer: announcing zero-sized buffer/segment");
  // Without a base there is no address yet to compare, so the overlap test applies to caller
  // memory alone.
  if (base) {
    BufferSegment segment;
    segment.base = static_cast<uint8_t*>(base);
    segment.size = size;
    if (FindOverlappingBuffer({segment}))
      return RecordError(GenTL::GC_ERR_RESOURCE_IN_USE,
                         "AnnounceBuffer: attempt to announce duplicate or overlapping buffer/segment");
  }
  // The address of size serves as an array of length 1, which lets single and composite buffers
  // share the check and the creation code.
  GC_ERROR rc = CheckAnnounceDuringAcquisition(false, 1, &size, size);
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  HandlePtr<GenTLBuffer> buffer = CreateBuffer(false, 1, &base, &size, pPrivate);
  return FinishAnnouncement(buffer, base ? " (consumer alloc'd)" : " (producer alloc'd)", 1, size, pPrivate, out);
}

GC_ERROR GenTLDataStream::AnnounceBuffer(void* pBuffer, size_t iSize, void* pPrivate, HandlePtr<GenTLBuffer>& out)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  // Has to be refused here: passed on, a null pointer would be taken as a request for
  // producer-allocated memory, which is how AllocAndAnnounceBuffer uses it.
  if (!pBuffer)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "AnnounceBuffer: invalid buffer pointer");
  return AnnounceBufferImpl(pBuffer, iSize, pPrivate, out);
}

GC_ERROR GenTLDataStream::AllocAndAnnounceBuffer(size_t iSize, void* pPrivate, HandlePtr<GenTLBuffer>& out)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  return AnnounceBufferImpl(nullptr, iSize, pPrivate, out);
}

GC_ERROR GenTLDataStream::AnnounceCompositeBuffer(size_t iNumSegments, void** ppSegments, size_t* piSizes,
                                                  void* pPrivate, HandlePtr<GenTLBuffer>& out)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (!ppSegments || !piSizes)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "AnnounceCompositeBuffer: invalid input array pointer");
  if (iNumSegments == 0)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "AnnounceCompositeBuffer: announced zero segments");
  // Done for the whole array up front, since the Impl method tests sizes and overlaps but not null
  // addresses.
  for (size_t i = 0; i < iNumSegments; ++i)
    if (!ppSegments[i])
      return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "AnnounceCompositeBuffer: invalid segment pointer");
  return AnnounceCompositeBufferImpl(iNumSegments, ppSegments, piSizes, pPrivate, out);
}

GC_ERROR GenTLDataStream::AnnounceCompositeBufferImpl(size_t count, void** bases, size_t* sizes, void* pPrivate,
                                                      HandlePtr<GenTLBuffer>& out)
{
  std::vector<BufferSegment> segments(count);
  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    if (sizes[i] == 0)
      return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL, "AnnounceBuffer: announcing zero-sized buffer/segment");
    total += sizes[i];
    segments[i].base = static_cast<uint8_t*>(bases[i]);
    segments[i].size = sizes[i];
    // Segments of the same request are not in m_buffers yet, so FindOverlappingBuffer cannot see
    // them. For three segments this compares the pairs (0,1), (0,2) and (1,2).
    for (size_t j = 0; j < i; ++j)
      if (Overlap(segments[j], segments[i]))
        return RecordError(GenTL::GC_ERR_RESOURCE_IN_USE,
                           "AnnounceBuffer: attempt to announce composite buffer with mutually overlapping segments");
    if (FindOverlappingBuffer({segments[i]}))
      return RecordError(GenTL::GC_ERR_RESOURCE_IN_USE,
                         "AnnounceBuffer: attempt to announce duplicate or overlapping buffer/segment");
  }
  // No buffer object has been created up to this point, so the early returns above have nothing to
  // undo.
  GC_ERROR rc = CheckAnnounceDuringAcquisition(true, count, sizes, total);
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  HandlePtr<GenTLBuffer> buffer = CreateBuffer(true, count, bases, sizes, pPrivate);
  return FinishAnnouncement(buffer, " (composite)", count, total, pPrivate, out);
}

// Silent counterpart of RevokeBuffer: a null or queued buffer is left alone without an error,
// since a pool or the engine may still hold a raw pointer to a queued one.
void GenTLDataStream::RemoveBuffer(const HandlePtr<GenTLBuffer>& buffer)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (buffer && !buffer->IsQueued())
    m_buffers.erase(Key(buffer->AsHandle()));
}

GC_ERROR GenTLDataStream::RevokeBuffer(const HandlePtr<GenTLBuffer>& buffer, void** ppBuffer, void** ppPrivate)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (m_acquisitionStarted && !ChangesAllowedDuringAcquisition())
    return RecordError(GenTL::GC_ERR_BUSY, "RevokeBuffer: revoking buffers during acquisition not supported");
  // A null handle is mapped to end(), so it shares the GC_ERR_INVALID_HANDLE exit with a buffer
  // this stream does not know.
  auto it = buffer ? m_buffers.find(Key(buffer->AsHandle())) : m_buffers.end();
  if (it == m_buffers.end())
    return RecordError(GenTL::GC_ERR_INVALID_HANDLE, "RevokeBuffer: no such buffer object exists within  this stream.");
  // Erasing a queued buffer could leave a dangling pointer in the input pool or the engine.
  if (buffer->IsQueued())
    return RecordError(GenTL::GC_ERR_BUSY, "RevokeBuffer: attempt to revoke a queued buffer.");
  QZ_TL_LOG("Stream", LOG_LEVEL_INFO, "Revoking buffer " << buffer->GetHandleName());
  // The caller's handle keeps the object alive for the reads below. It must therefore be a handle
  // of its own and not a reference to the map's element.
  m_buffers.erase(it);
  if (ppBuffer)
    *ppBuffer = buffer->GetUserMemoryBase();
  if (ppPrivate)
    *ppPrivate = buffer->GetUserPointer();
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLDataStream::GetBufferID(uint32_t iIndex, BUFFER_HANDLE* phBuffer)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (iIndex >= m_buffers.size())
    return RecordError(GenTL::GC_ERR_INVALID_INDEX, "GetBufferID: invalid buffer index, exceeding number of buffers");
  if (!phBuffer)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetBufferID: invalid buffer handle pointer.");
  auto it = m_buffers.begin();
  // The index is a position in the map's iteration order, not a stored id, so announcing or
  // revoking a buffer can give the same index to another one.
  std::advance(it, iIndex);
  *phBuffer = it->second->AsHandle();
  return GenTL::GC_ERR_SUCCESS;
}

// Both callers hold the buffer's mutex. The flag is set first, so the buffer already counts as
// acquiring when the engine receives it.
void GenTLDataStream::HandToEngine(GenTLBuffer* buffer)
{
  buffer->SetAcquiring(true);
  EngineQueueBuffer(buffer);
}

// The caller holds the buffer's mutex.
void GenTLDataStream::QueueBufferUnlocked(GenTLBuffer* buffer)
{
  buffer->SetQueued(true);
  // While m_grabbing is false the buffer waits in the pool until MoveInputPoolToEngine collects
  // it.
  if (m_grabbing)
    HandToEngine(buffer);
  else
    m_inputPool.push_back(buffer);
}

GC_ERROR GenTLDataStream::QueueBuffer(BUFFER_HANDLE hBuffer)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (m_nonFunctional)
    return RecordError(GenTL::GC_ERR_ACCESS_DENIED,
                       "QueueBuffer: the stream is marked as non-functional, check and reopen the device.");
  GenTLBuffer* buffer = FindBuffer(hBuffer);
  if (!buffer)
    return RecordError(GenTL::GC_ERR_INVALID_HANDLE,
                       "QueueBuffer: the required buffer was not announced in the data stream.");
  // GetBufferInfo locks the buffer but not the stream, so the stream mutex alone would let it read
  // the flags in the middle of the change.
  ScopedLock<RecursiveMutex> bufferLock(buffer->GetHandleMutex());
  if (buffer->IsQueued())
    return RecordError(GenTL::GC_ERR_RESOURCE_IN_USE, "QueueBuffer: the buffer is already queued");
  QueueBufferUnlocked(buffer);
  return GenTL::GC_ERR_SUCCESS;
}

// Runs under the stream mutex. Queued buffers are skipped, because a second pool entry would hand
// the same buffer to the engine twice.
void GenTLDataStream::QueueAllUnqueued()
{
  for (const auto& entry : m_buffers) {
    GenTLBuffer* buffer = entry.second.Get();
    ScopedLock<RecursiveMutex> bufferLock(buffer->GetHandleMutex());
    if (!buffer->IsQueued())
      QueueBufferUnlocked(buffer);
  }
}

void GenTLDataStream::MoveInputPoolToEngine()
{
  if (!m_grabbing)
    return;
  // The input pool is emptied first, so its buffers reach the engine ahead of the auxiliary ones.
  for (std::deque<GenTLBuffer*>* pool : {&m_inputPool, &m_auxiliaryPool}) {
    for (GenTLBuffer* buffer : *pool) {
      ScopedLock<RecursiveMutex> bufferLock(buffer->GetHandleMutex());
      HandToEngine(buffer);
    }
    // The engine has the buffers now; entries left behind would be handed over again on the next
    // call.
    pool->clear();
  }
}

void GenTLDataStream::DiscardAllQueues()
{
  if (m_newBufferEvent)
    m_newBufferEvent->FlushEvent();
  // Pooled buffers go back to the unqueued state, so that they can be queued again or revoked.
  for (GenTLBuffer* buffer : m_inputPool) {
    buffer->ResetDataInfo();
    buffer->SetQueued(false);
  }
  m_inputPool.clear();
}

GC_ERROR GenTLDataStream::FlushQueue(ACQ_QUEUE_TYPE iOperation)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  switch (iOperation) {
  case GenTL::ACQ_QUEUE_INPUT_TO_OUTPUT: {
    // A buffer the output queue cannot take stays in the input pool.
    std::deque<GenTLBuffer*> kept;
    for (GenTLBuffer* buffer : m_inputPool) {
      // Clears the data info first, as these buffers go to the output queue without having been
      // filled.
      buffer->ResetDataInfo();
      if (!m_newBufferEvent->PushBuffer(buffer, buffer->GetUserPointer()))
        kept.push_back(buffer);
    }
    // If B is refused out of A, B and C, the pool holds just B afterwards, and the call still
    // returns success.
    m_inputPool.swap(kept);
    return GenTL::GC_ERR_SUCCESS;
  }
  case GenTL::ACQ_QUEUE_OUTPUT_DISCARD: m_newBufferEvent->FlushEvent(); return GenTL::GC_ERR_SUCCESS;
  case GenTL::ACQ_QUEUE_ALL_TO_INPUT:
    // The order counts: acquisition stops, the output queue is emptied, and only then are unqueued
    // buffers collected, so that buffers released by the first two steps are included.
    if (m_acquisitionStarted)
      (void)StopAcquisitionImpl();
    m_newBufferEvent->FlushEvent();
    QueueAllUnqueued();
    return GenTL::GC_ERR_SUCCESS;
  case GenTL::ACQ_QUEUE_UNQUEUED_TO_INPUT:
    if (m_nonFunctional)
      return RecordError(GenTL::GC_ERR_ACCESS_DENIED, "FlushQueue (unqueued to input): the stream is marked as "
                                                      "non-functional, check and reopen the device.");
    QueueAllUnqueued();
    // While grabbing, QueueAllUnqueued hands its buffers straight to the engine; this call adds
    // those that were already waiting in the two pools.
    MoveInputPoolToEngine();
    return GenTL::GC_ERR_SUCCESS;
  case GenTL::ACQ_QUEUE_ALL_DISCARD:
    if (m_acquisitionStarted)
      (void)StopAcquisitionImpl();
    // Goes further than OUTPUT_DISCARD: the input pool is emptied as well, not just the output
    // queue.
    DiscardAllQueues();
    return GenTL::GC_ERR_SUCCESS;
  default: return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "FlushQueue: unknown queue flush operation requested");
  }
}

} // namespace GenTLCore
