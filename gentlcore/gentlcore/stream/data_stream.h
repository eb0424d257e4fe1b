// The data stream module behind DS_HANDLE: the announced buffers, the queues
// they travel through (input pool, the producer's acquisition engine, the
// output queue that EventGetData empties), the auxiliary buffers and the
// acquisition thread.
//
// Every consumer operation takes the stream lock (the module's recursive
// mutex) for its whole run, hooks included. The acquisition thread never takes
// it, so the stop sequence can join the thread while holding it; the flags and
// counters that the thread shares are atomics. Lock order: stream, then the
// new-buffer event, then a buffer.
#pragma once

#include <gentlcore/stream/buffer.h>
#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/os/mem_fun_thread.h>
#include <gentlcore/modules/module.h>
#include <gentlcore/modules/tags.h>
#include <gentlcore/events/new_buffer_event.h>

#include <atomic>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace GenTLCore {

using GenTL::ACQ_QUEUE_TYPE;
using GenTL::ACQ_START_FLAGS;
using GenTL::ACQ_STOP_FLAGS;
using GenTL::BUFFER_HANDLE;
using GenTL::BUFFER_INFO_CMD;
using GenTL::BUFFER_PART_INFO_CMD;
using GenTL::DS_BUFFER_INFO_STACKED;
using GenTL::DS_BUFFER_PART_INFO_STACKED;
using GenTL::FLOW_INFO_CMD;
using GenTL::SEGMENT_INFO_CMD;
using GenTL::SINGLE_CHUNK_DATA;
using GenTL::STREAM_INFO_CMD;

// StreamBufferHandlingMode values.
enum StreamBufferHandlingMode : uint32_t
{
  BufferHandlingOldestFirst = 0,
  BufferHandlingOldestFirstOverwrite = 1,
  BufferHandlingNewestOnly = 2,
};

// Results of WaitForFilledBuffer.
enum EngineWaitStatus : int32_t
{
  EngineBufferFilled = 0, // a buffer (or null: nothing arrived)
  EngineStopped = 1,      // AbortWait was called
  EngineFailed = 2,       // 2 and 3: the engine failed
  EngineFailedHard = 3,
};

class GenTLDataStream : public GenTLModule
{
public:
  // A stream from its discovery record; its ID is made of the tag's ID and
  // stream number. Without a tag the stream is not fully constructed: it is
  // marked inaccessible and cannot acquire.
  explicit GenTLDataStream(const HandlePtr<StreamTag>& tag);
  // Without a tag (as above).
  GenTLDataStream();
  // A stream known by its ID alone, without a discovery record: it matches no
  // probe and has no type name.
  explicit GenTLDataStream(const std::string& moduleId);
  // Stops a running acquisition and joins the thread; a subclass whose engine
  // must still answer the hooks calls StopAcquisitionForDestruction in its own
  // destructor first.
  ~GenTLDataStream() override;

  std::string GetID() override { return m_moduleId; }

  // Whether the stream is the one a probe ID names (its tag decides); false
  // for keys that the branding does not list for streams.
  virtual bool MatchesProbe(const std::string& key, const std::string& value);
  // The tag's stream type name; empty without a tag.
  std::string GetStreamTypeName();

  // Buffers (all under the stream lock).
  virtual GC_ERROR AnnounceBuffer(void* pBuffer, size_t iSize, void* pPrivate, HandlePtr<GenTLBuffer>& out);
  virtual GC_ERROR AllocAndAnnounceBuffer(size_t iSize, void* pPrivate, HandlePtr<GenTLBuffer>& out);
  virtual GC_ERROR AnnounceCompositeBuffer(size_t iNumSegments, void** ppSegments, size_t* piSizes,
                                           void* pPrivate, HandlePtr<GenTLBuffer>& out);
  // Forgets an announcement whose handle could not be handed out.
  virtual void RemoveBuffer(const HandlePtr<GenTLBuffer>& buffer);
  virtual GC_ERROR RevokeBuffer(const HandlePtr<GenTLBuffer>& buffer, void** pBuffer, void** pPrivate);
  virtual GC_ERROR FlushQueue(ACQ_QUEUE_TYPE iOperation);
  virtual GC_ERROR GetBufferID(uint32_t iIndex, BUFFER_HANDLE* phBuffer);
  virtual GC_ERROR QueueBuffer(BUFFER_HANDLE hBuffer);

  // Acquisition.
  virtual GC_ERROR StartAcquisition(ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire);
  virtual GC_ERROR StopAcquisition(ACQ_STOP_FLAGS iStopFlags);

  virtual GC_ERROR GetStreamInfo(STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  virtual GC_ERROR GetBufferInfo(BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                 void* pBuffer, size_t* piSize);
  virtual GC_ERROR GetBufferChunkData(BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks);
  virtual GC_ERROR GetNumBufferParts(BUFFER_HANDLE hBuffer, uint32_t* piNumParts);
  virtual GC_ERROR GetBufferPartInfo(BUFFER_HANDLE hBuffer, uint32_t iPartIndex, BUFFER_PART_INFO_CMD iInfoCmd,
                                     INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  virtual GC_ERROR GetBufferInfoStacked(BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED* pInfoStacked,
                                        size_t iNumInfos);
  virtual GC_ERROR GetBufferPartInfoStacked(BUFFER_HANDLE hBuffer, DS_BUFFER_PART_INFO_STACKED* pInfoStacked,
                                            size_t iNumInfos);
  virtual GC_ERROR GetNumFlows(uint32_t* piNumFlows);
  virtual GC_ERROR GetFlowInfo(uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                               size_t* piSize);
  virtual GC_ERROR GetNumBufferSegments(BUFFER_HANDLE hBuffer, uint32_t* piNumSegments);
  virtual GC_ERROR GetBufferSegmentInfo(BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex, SEGMENT_INFO_CMD iInfoCmd,
                                        INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);

  // Applies the scheduling policy and priority settings to the acquisition
  // thread; failures are logged, never reported.
  void ApplyThreadPriority();

  // Register streaming and feature persistence on the stream's port: refused
  // while an acquisition is started.
  bool PrepareFeaturePersistence() override;
  bool PrepareRegistersStreaming() override;
  bool FinishRegistersStreaming() override;

  bool IsNonFunctional() const { return m_nonFunctional.load(); }
  // The largest announced buffer (0 when none).
  size_t GetLargestBufferSize();

protected:
  std::string GetModuleName() override { return "TLDataStream"; }
  std::string GetPortName() override { return "StreamPort"; }
  GC_ERROR OnOpen() override;
  GC_ERROR OnClose() override;
  void OnMarkInaccessible() override { m_nonFunctional = true; }
  void Initialize() override;

  // The stream port's registers (ids 4001 to 4018).
  void BuildRegisterMap();
  GC_ERROR ReadStringRegister(int32_t id, std::string& value) override;
  GC_ERROR ReadUInt32Register(int32_t id, uint32_t& value) override;
  GC_ERROR ReadInt32Register(int32_t id, int32_t& value) override;
  GC_ERROR WriteUInt32Register(int32_t id, uint32_t value) override;
  GC_ERROR WriteInt32Register(int32_t id, int32_t value) override;

  // See the class comment of the hooks' callers for when each runs.
  virtual bool IsPayloadSizeDefined() = 0;
  virtual bool EnforcesPayloadSize() = 0;
  virtual uint64_t GetPayloadSize() { return 0; }
  // One entry per flow: the minimum size of its buffer segment (empty: no flows).
  virtual std::vector<uint64_t> GetFlowMappingTable() { return {}; }
  // The STREAM_INFO_FLOW_TABLE answer: empty without flows, else the flow table
  // of the mapping table.
  virtual std::vector<uint8_t> GetFlowTable();
  // STREAM_INFO commands from 1000 on, under the stream lock.
  virtual GC_ERROR GetCustomStreamInfo(STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                       size_t* piSize);
  virtual bool SupportsGenDC() { return false; }
  virtual std::vector<uint8_t> GetGenDCPrefetchDescriptor() { return {}; }
  // The thread settings in a transport-layer-specific engine as well.
  virtual bool ConfigureEngineThreadPriority(int32_t, int32_t) { return false; }
  virtual bool GetEngineThreadPriority(int32_t*, int32_t*) { return false; }
  // Makes one buffer object (null base: it allocates its own memory); an empty
  // holder means none was made.
  virtual void CreateBufferObject(HandlePtr<GenTLBuffer>& out, void* base, size_t size, void* userPointer,
                                  bool auxiliary) = 0;
  virtual void CreateCompositeBufferObject(HandlePtr<GenTLBuffer>& out, const std::vector<BufferSegment>& segments,
                                           void* userPointer, bool auxiliary);
  virtual GC_ERROR PrepareAcquisition() = 0;
  // Called with the buffer's mutex held.
  virtual bool PrepareBuffer(GenTLBuffer* buffer) = 0;
  virtual bool UnprepareAcquisition() = 0;
  virtual GC_ERROR StartStreaming() = 0;
  virtual bool StopStreaming() = 0;
  // Makes a pending WaitForFilledBuffer return EngineStopped.
  virtual void AbortWait() = 0;
  virtual void OnAcquisitionStarted() = 0;
  // Called from consumer threads (under the stream lock) and from the
  // acquisition thread (without it); the engine serialises itself.
  virtual void EngineQueueBuffer(GenTLBuffer* buffer) = 0;
  virtual int32_t WaitForFilledBuffer(GenTLBuffer** out) = 0;
  // Appends every buffer the engine still holds and gives them up.
  virtual void CollectEngineBuffers(std::vector<GenTLBuffer*>& out) = 0;
  // 0 frames started, 1 buffers held by the engine, 2 underruns.
  virtual uint64_t GetEngineCounter(int which) = 0;
  virtual GC_ERROR ResetEngineCounters() = 0;
  virtual void OnStreamClose() = 0;

  // For the destructor of a subclass: the stop sequence while the hooks still work.
  void StopAcquisitionForDestruction();

private:
  friend class MemFunThread::MemFunThreadExecutor<GenTLDataStream>;

  GC_ERROR AnnounceBufferImpl(void* base, size_t size, void* pPrivate, HandlePtr<GenTLBuffer>& out);
  GC_ERROR AnnounceCompositeBufferImpl(size_t count, void** bases, size_t* sizes, void* pPrivate,
                                       HandlePtr<GenTLBuffer>& out);
  GC_ERROR CheckAnnounceDuringAcquisition(bool composite, size_t count, const size_t* sizes, uint64_t total);
  GC_ERROR FinishAnnouncement(HandlePtr<GenTLBuffer> buffer, const char* origin, size_t count, uint64_t total,
                              void* pPrivate, HandlePtr<GenTLBuffer>& out);
  HandlePtr<GenTLBuffer> CreateBuffer(bool composite, size_t count, void** bases, size_t* sizes, void* pPrivate);
  bool FindOverlappingBuffer(const std::vector<BufferSegment>& segments);
  GenTLBuffer* FindBuffer(BUFFER_HANDLE handle);
  // Runs `query` on an announced buffer under the stream lock; -1006 with
  // "<operation>: the required buffer was not announced in the data stream." otherwise.
  template <class F>
  GC_ERROR WithBuffer(BUFFER_HANDLE hBuffer, const char* operation, F&& query);
  void QueueBufferUnlocked(GenTLBuffer* buffer);
  void QueueAllUnqueued();
  void MoveInputPoolToEngine();
  void DiscardAllQueues();
  void HandToEngine(GenTLBuffer* buffer);

  bool StopAcquisitionImpl();
  bool CreateAuxiliaryBuffers(uint32_t count, size_t size);
  GC_ERROR CheckBuffersForStart();
  void SetUpAuxiliaryBuffers(uint64_t payloadSize);
  // Stops the engine unless the other side (stop sequence or thread) did already.
  bool StopEngineOnce();

  void AcquisitionLoop();
  void DeliverBlock(GenTLBuffer* buffer, uint64_t acquisition);
  void EngineFailure(int32_t status);

  HandlePtr<StreamTag> m_streamTag;
  std::string m_moduleId;
  HandlePtr<GenTLNewBufferEvent> m_newBufferEvent;
  std::map<uintptr_t, HandlePtr<GenTLBuffer>> m_buffers;
  std::atomic<uint64_t> m_numDropped{0};
  std::atomic<uint64_t> m_numAcquired{0};
  std::atomic<uint64_t> m_numToAcquire{0};
  // The number of the running (or last) acquisition; marks the blocks it delivered.
  std::atomic<uint64_t> m_acquisitionNumber{0};
  std::atomic<bool> m_grabbing{false};
  bool m_acquisitionStarted = false;
  bool m_persistenceActive = false;
  std::deque<GenTLBuffer*> m_inputPool;
  std::vector<HandlePtr<GenTLBuffer>> m_auxiliaryBuffers;
  std::deque<GenTLBuffer*> m_auxiliaryPool;
  MemFunThread m_acquisitionThread;
  std::atomic<bool> m_nonFunctional{false};
  std::atomic<uint32_t> m_bufferHandlingMode{BufferHandlingOldestFirst};
  int32_t m_threadSchedulingPolicy = 0x7FFFFFFF;
  int32_t m_threadPriority = 0x7FFFFFFF;
  uint32_t m_auxiliaryBufferCount = 0;
  std::vector<uint64_t> m_flowMappingTable;
};

} // namespace GenTLCore
