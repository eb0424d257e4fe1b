#include "sim_stream.h"

#include "call_log.h"

#include "camera_model.h"
#include "frame_layout.h"
#include "link_model.h"
#include "simcam_config.h"

#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/tls_control.h>

#include <algorithm>
#include <atomic>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace simcam {
namespace {

using GenTL::GC_ERROR;
using GenTLCore::GenTLBuffer;
using GenTLCore::HandlePtr;

const int32_t kMaxResendsRegister = 4101;
const uint32_t kDefaultMaxResends = 10;

// What a buffer holds since it was filled (guarded by the buffer's mutex).
struct FrameInfo
{
  FrameLayout layout;
  size_t offsetX = 0;
  size_t offsetY = 0;
  uint64_t frame = 0;
  uint64_t timestamp = 0;
  uint64_t timestampNs = 0;
  bool reportsNs = true;
  bool bigEndianChunks = false;
};

class SimBuffer : public GenTLBuffer
{
public:
  using GenTLBuffer::GenTLBuffer;

  FrameInfo info;

  GC_ERROR GetTimestampNs(uint64_t& out) override
  {
    if (!info.reportsNs)
      return GenTLCore::RecordError(GenTL::GC_ERR_NOT_AVAILABLE, "simcam: the camera reports no nanoseconds");
    return Answer(out, info.timestampNs);
  }
  GC_ERROR GetTimestamp(uint64_t& out) override { return Answer(out, info.timestamp); }
  GC_ERROR GetWidth(size_t& out) override { return Answer(out, Image().geometry.width); }
  GC_ERROR GetHeight(size_t& out) override { return Answer(out, Image().geometry.height); }
  GC_ERROR GetXOffset(size_t& out) override { return Answer(out, info.offsetX); }
  GC_ERROR GetYOffset(size_t& out) override { return Answer(out, info.offsetY); }
  GC_ERROR GetXPadding(size_t& out) override { return Answer(out, size_t{0}); }
  GC_ERROR GetYPadding(size_t& out) override { return Answer(out, size_t{0}); }
  GC_ERROR GetDeliveredImageHeight(size_t& out) override { return Answer(out, Image().geometry.height); }
  GC_ERROR GetFrameID(uint64_t& out) override { return Answer(out, info.frame); }
  GC_ERROR GetImagePresent(bool& out) override { return Answer(out, !info.layout.parts.empty()); }
  GC_ERROR GetImageOffset(size_t& out) override { return Answer(out, size_t{0}); }
  GC_ERROR GetPayloadType(int32_t& out) override { return Answer(out, info.layout.payloadType); }
  GC_ERROR GetPixelFormat(uint64_t& out) override { return Answer(out, Image().geometry.format); }
  GC_ERROR GetPixelFormatNamespace(int32_t& out) override
  {
    return Answer(out, int32_t{GenTL::PIXELFORMAT_NAMESPACE_PFNC_32BIT});
  }
  GC_ERROR GetDeliveredChunkPayloadSize(size_t& out) override
  {
    return Answer(out, HasChunks() ? static_cast<size_t>(info.layout.total) : size_t{0});
  }
  GC_ERROR GetChunkLayoutID(uint64_t& out) override { return Answer(out, uint64_t{HasChunks() ? 1u : 0u}); }
  GC_ERROR GetFileName(std::string& out) override { return Answer(out, std::string()); }
  GC_ERROR GetPixelEndianness(int32_t& out) override
  {
    return Answer(out, int32_t{GenTL::PIXELENDIANNESS_LITTLE});
  }
  GC_ERROR GetContainsChunkData(bool& out) override { return Answer(out, HasChunks()); }
  GC_ERROR GetNumParts(uint32_t& out) override
  {
    return Answer(out, static_cast<uint32_t>(IsMultiPart() ? info.layout.parts.size() : 0));
  }
  GC_ERROR GetPartBase(uint32_t part, void*& out) override
  {
    return Part(part, out, [&](const PartLayout& p) { return static_cast<void*>(GetBase() + p.offset); });
  }
  GC_ERROR GetPartDataSize(uint32_t part, size_t& out) override
  {
    return Part(part, out, [](const PartLayout& p) { return p.size; });
  }
  GC_ERROR GetPartDataType(uint32_t part, uint32_t& out) override
  {
    return Part(part, out, [](const PartLayout& p) { return p.dataType; });
  }
  GC_ERROR GetPartDataFormat(uint32_t part, uint64_t& out) override
  {
    return Part(part, out, [](const PartLayout& p) { return p.geometry.format; });
  }
  GC_ERROR GetPartDataFormatNamespace(uint32_t part, uint64_t& out) override
  {
    return Part(part, out, [](const PartLayout&) { return uint64_t{GenTL::PIXELFORMAT_NAMESPACE_PFNC_32BIT}; });
  }
  GC_ERROR GetPartWidth(uint32_t part, size_t& out) override
  {
    return Part(part, out, [](const PartLayout& p) { return p.geometry.width; });
  }
  GC_ERROR GetPartHeight(uint32_t part, size_t& out) override
  {
    return Part(part, out, [](const PartLayout& p) { return p.geometry.height; });
  }
  GC_ERROR GetPartXOffset(uint32_t part, size_t& out) override
  {
    return Part(part, out, [&](const PartLayout&) { return info.offsetX; });
  }
  GC_ERROR GetPartYOffset(uint32_t part, size_t& out) override
  {
    return Part(part, out, [&](const PartLayout&) { return info.offsetY; });
  }
  GC_ERROR GetPartXPadding(uint32_t part, size_t& out) override
  {
    return Part(part, out, [](const PartLayout&) { return size_t{0}; });
  }
  GC_ERROR GetPartSourceID(uint32_t part, uint64_t& out) override
  {
    return Part(part, out, [](const PartLayout&) { return uint64_t{0}; });
  }
  GC_ERROR GetPartRegionID(uint32_t part, uint64_t& out) override
  {
    return Part(part, out, [](const PartLayout&) { return uint64_t{0}; });
  }
  GC_ERROR GetPartDataPurposeID(uint32_t part, uint64_t& out) override
  {
    return Part(part, out, [part](const PartLayout&) { return uint64_t{part}; });
  }
  GC_ERROR GetPartDeliveredImageHeight(uint32_t part, size_t& out) override
  {
    return Part(part, out, [](const PartLayout& p) { return p.geometry.height; });
  }
  GC_ERROR ParseChunkData(std::vector<GenTL::SINGLE_CHUNK_DATA>& chunks) override
  {
    if (!HasChunks())
      return GenTLCore::RecordError(GenTL::GC_ERR_NO_DATA, "simcam: the buffer holds no chunk data");
    const uint64_t filled = GetDataInfo().size_filled;
    return info.bigEndianChunks ? ParseChunkDataGEV(filled, chunks) : ParseChunkDataU3V(filled, chunks);
  }
  void CopyProducerInfoFrom(GenTLBuffer& source) override { info = static_cast<SimBuffer&>(source).info; }
  void OnStorageResized() override {}

private:
  bool IsMultiPart() const { return info.layout.payloadType == GenTL::PAYLOAD_TYPE_MULTI_PART; }
  bool HasChunks() const { return !info.layout.chunks.empty(); }
  PartLayout Image() const { return info.layout.parts.empty() ? PartLayout() : info.layout.parts.front(); }
  template <class T>
  static GC_ERROR Answer(T& out, const T& value)
  {
    out = value;
    return GenTL::GC_ERR_SUCCESS;
  }
  template <class T, class F>
  GC_ERROR Part(uint32_t part, T& out, F&& get) const
  {
    if (!IsMultiPart() || part >= info.layout.parts.size())
      return GenTLCore::RecordError(GenTL::GC_ERR_INVALID_INDEX, "simcam: no such buffer part");
    out = static_cast<T>(get(info.layout.parts[part]));
    return GenTL::GC_ERR_SUCCESS;
  }
};

class SimStream : public GenTLCore::GenTLDataStream
{
public:
  SimStream(const std::string& moduleId, const std::shared_ptr<CameraModel>& model)
    : GenTLDataStream(moduleId), m_model(model)
  {
  }
  ~SimStream() override { StopAcquisitionForDestruction(); }

  GC_ERROR GetStreamInfo(GenTL::STREAM_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* buffer, size_t* size) override
  {
    if (cmd == GenTL::STREAM_INFO_BUF_ANNOUNCE_MIN)
      return GenTLCore::WriteInfoSizeT(type, buffer, size, static_cast<size_t>(m_model->Spec().bufAnnounceMin));
    return GenTLDataStream::GetStreamInfo(cmd, type, buffer, size);
  }

protected:
  // A GigE Vision stream asks the camera again for a lost packet up to
  // "MaxResendsPerPacket" times (the stream document lists the feature on
  // GigE Vision producers only).
  void CreateTLSpecificRegisters() override
  {
    if (StreamsHaveResends())
      AddUInt32Register(kMaxResendsAddress, GenTLCore::REG_ACCESS_RW, kMaxResendsRegister);
  }
  GC_ERROR ReadUInt32Register(int32_t id, uint32_t& value) override
  {
    if (id != kMaxResendsRegister)
      return GenTLDataStream::ReadUInt32Register(id, value);
    value = m_maxResends.load();
    return GenTL::GC_ERR_SUCCESS;
  }
  GC_ERROR WriteUInt32Register(int32_t id, uint32_t value) override
  {
    if (id != kMaxResendsRegister)
      return GenTLDataStream::WriteUInt32Register(id, value);
    m_maxResends = value;
    return GenTL::GC_ERR_SUCCESS;
  }
  bool IsPayloadSizeDefined() override { return m_model->Spec().definesPayloadSize; }
  bool EnforcesPayloadSize() override { return false; }
  uint64_t GetPayloadSize() override { return MakeFrameLayout(m_model->Geometry()).total; }

  void CreateBufferObject(HandlePtr<GenTLBuffer>& out, void* base, size_t size, void* userPointer,
                          bool auxiliary) override
  {
    out = HandlePtr<GenTLBuffer>(new SimBuffer(base, size, userPointer, auxiliary, this));
  }
  GC_ERROR PrepareAcquisition() override { return GenTL::GC_ERR_SUCCESS; }
  bool PrepareBuffer(GenTLBuffer*) override { return true; }
  bool UnprepareAcquisition() override { return true; }
  GC_ERROR StartStreaming() override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_streaming = true;
    m_aborted = false;
    m_frame = 0;
    m_running = false;
    return GenTL::GC_ERR_SUCCESS;
  }
  bool StopStreaming() override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_streaming = false;
    m_cv.notify_all();
    return true;
  }
  void AbortWait() override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_aborted = true;
    m_cv.notify_all();
  }
  void OnAcquisitionStarted() override {}
  void EngineQueueBuffer(GenTLBuffer* buffer) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held.push_back(buffer);
    m_cv.notify_all();
  }
  // The camera exposes at its frame period from its acquisition start (or at
  // each trigger in trigger mode), whether a buffer waits or not; a frame
  // that finds none is lost (counted as "lost:<camera>"). It fills the consumer's buffers in the order
  // they were queued and an auxiliary buffer only when none is queued; a
  // frame caught that way goes into the next user buffer queued, or, when the
  // next frame comes first, to the buffer handling as it is.
  int32_t WaitForFilledBuffer(GenTLBuffer** out) override
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      if (m_aborted)
        return GenTLCore::EngineStopped;
      if (m_caught && HandOverCaught(lock, out))
        return GenTLCore::EngineBufferFilled;
      const auto now = std::chrono::steady_clock::now();
      const FrameSource source = CurrentSource(now);
      CameraModel::OutsideStart pending;
      auto lookAgain = now;
      const bool due = FrameDue(source, now, pending, lookAgain);
      if (due && m_caught) {
        // The caught frame never found a user buffer: the buffer handling
        // drops it (in its default mode).
        Count("lost:" + m_model->Spec().id);
        *out = m_caught;
        m_caught = nullptr;
        return GenTLCore::EngineBufferFilled;
      }
      FrameStart start;
      if (due && StartFrame(source, now, pending, start)) {
        if (Deliver(lock, start, out))
          return GenTLCore::EngineBufferFilled;
        continue;
      }
      // New buffers and stops wake the wait. The camera's start command and
      // triggers do not, so a camera that does not acquire yet or waits for
      // triggers is looked at again soon instead of a whole frame period
      // later.
      m_cv.wait_until(lock, lookAgain);
    }
  }
  void CollectEngineBuffers(std::vector<GenTLBuffer*>& out) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    out.insert(out.end(), m_held.begin(), m_held.end());
    m_held.clear();
    if (m_caught)
      out.push_back(m_caught);
    m_caught = nullptr;
  }
  uint64_t GetEngineCounter(int which) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return which == 0 ? m_frame : which == 1 ? m_held.size() : 0;
  }
  GC_ERROR ResetEngineCounters() override { return GenTL::GC_ERR_SUCCESS; }
  void OnStreamClose() override {}

private:
  // Where the camera's next frame comes from: nothing while it does not
  // acquire; the edges of its outside trigger line; in trigger mode the
  // triggers it took (software, or the pulses of the camera it is wired
  // to); else its own frame period.
  enum class FrameSource { None, Outside, Trigger, FreeRun };

  // A frame a source started: when it was exposed, the trigger behind it
  // (none for a free-running camera) and, on an outside trigger, its
  // timestamp.
  struct FrameStart
  {
    std::chrono::steady_clock::time_point exposed;
    CameraModel::Trigger trigger;
    bool byTrigger = false;
    bool stamped = false;
    uint64_t stamp = 0;
  };

  // A camera waiting for its start or its triggers is looked at again this
  // often.
  static constexpr std::chrono::milliseconds kPoll{1};

  // The source of the camera's frames now; a camera that begins to acquire
  // starts its frame period here.
  FrameSource CurrentSource(std::chrono::steady_clock::time_point now)
  {
    const bool acquiring = m_streaming && m_model->IsAcquiring();
    if (!acquiring)
      m_running = false;
    else if (!m_running) {
      m_running = true;
      m_start = now;
      m_nextFrame = now;
    }
    const bool outside = acquiring && m_model->HearsOutsideTrigger();
    if (!outside)
      m_outsideArmed = false;
    if (!acquiring)
      return FrameSource::None;
    if (outside)
      return FrameSource::Outside;
    return m_model->Triggered() ? FrameSource::Trigger : FrameSource::FreeRun;
  }

  // Whether the source has a frame due at `now`, taking nothing yet; else
  // when to look again. An outside trigger's due edge is left in `pending`.
  bool FrameDue(FrameSource source, std::chrono::steady_clock::time_point now, CameraModel::OutsideStart& pending,
                std::chrono::steady_clock::time_point& lookAgain)
  {
    switch (source) {
    case FrameSource::Outside:
      return PeekOutside(now, pending, lookAgain);
    case FrameSource::Trigger:
      lookAgain = now + kPoll;
      return m_model->HasTrigger();
    case FrameSource::FreeRun:
      lookAgain = std::max(m_nextFrame, now + std::chrono::microseconds(50));
      return now >= m_nextFrame;
    case FrameSource::None:
      break;
    }
    lookAgain = now + kPoll;
    return false;
  }

  // Starts the frame FrameDue found due; false when the source has none
  // after all.
  bool StartFrame(FrameSource source, std::chrono::steady_clock::time_point now,
                  const CameraModel::OutsideStart& pending, FrameStart& start)
  {
    switch (source) {
    case FrameSource::Outside:
      start = StartOutside(pending);
      return true;
    case FrameSource::Trigger:
      return StartTriggered(now, start);
    case FrameSource::FreeRun:
      start = StartFreeRun(now);
      return true;
    case FrameSource::None:
      break;
    }
    return false;
  }

  // Free run: the frames run on a fixed grid of the frame period; slots
  // that went by unseen (a stalled host) are skipped rather than caught up.
  FrameStart StartFreeRun(std::chrono::steady_clock::time_point now)
  {
    const auto period = std::chrono::nanoseconds(m_model->FramePeriodNs());
    FrameStart start;
    start.exposed = m_nextFrame;
    if (now - start.exposed >= period)
      start.exposed += (now - start.exposed) / period * period;
    m_nextFrame = start.exposed + period;
    return start;
  }

  // Trigger mode: the oldest trigger the camera took, exposed now; false
  // when none is left.
  bool StartTriggered(std::chrono::steady_clock::time_point now, FrameStart& start)
  {
    if (!m_model->TakeTrigger(start.trigger))
      return false;
    start.exposed = now;
    start.byTrigger = true;
    return true;
  }

  // Outside trigger: the edge PeekOutside found due, exposed at its start
  // (not before the acquisition start) and stamped by the camera's clock.
  FrameStart StartOutside(const CameraModel::OutsideStart& pending)
  {
    FrameStart start;
    CommitOutside(pending, start.trigger.pulseUs, start.stamp);
    start.exposed = std::max(m_start, std::chrono::steady_clock::time_point(
                                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::nanoseconds(pending.startNs))));
    start.byTrigger = true;
    start.stamped = true;
    return start;
  }

  // A caught frame goes into the first user buffer queued since; false
  // while none is.
  bool HandOverCaught(std::unique_lock<std::mutex>& lock, GenTLBuffer** out)
  {
    GenTLBuffer* user = Take(false);
    if (!user)
      return false;
    GenTLBuffer* caught = m_caught;
    m_caught = nullptr;
    lock.unlock();
    user->CopyDataFrom(*caught);
    // Back to the held ones only once read, so that a collection on
    // stop never hands it out during the copy.
    lock.lock();
    m_held.push_back(caught);
    *out = user;
    return true;
  }

  // Exposes the started frame into the oldest held user buffer, else an
  // auxiliary one; true when a user buffer was filled (in `out`). A frame
  // that finds no buffer, or that the camera drops, is lost; one in an
  // auxiliary buffer is caught. Called and left with the lock held.
  bool Deliver(std::unique_lock<std::mutex>& lock, const FrameStart& start, GenTLBuffer** out)
  {
    const uint64_t frame = ++m_frame;
    // A GigE Vision camera settles its stream's packet size with the
    // host as its stream sends the first frame (or the configured one),
    // whatever the node map last read.
    if (frame == m_model->Spec().packetSizeFrame && m_model->Spec().packetSize > 0) {
      m_model->SetInt("GevSCPSPacketSize", m_model->Spec().packetSize);
      Count("packetSizeSettled:" + m_model->Spec().id);
    }
    const uint64_t exposedNs = SteadyNs(start.exposed);
    GenTLBuffer* buffer = Take(false);
    if (!buffer)
      buffer = Take(true);
    lock.unlock();
    const CameraModel::Trigger* by = start.byTrigger ? &start.trigger : nullptr;
    const uint64_t stamp = start.stamped ? start.stamp : Timestamp(frame, exposedNs);
    if (!buffer) {
      Count("lost:" + m_model->Spec().id);
      m_model->ExposeFrame(frame, stamp, by);
      lock.lock();
      return false;
    }
    Fill(static_cast<SimBuffer*>(buffer), frame, stamp, by);
    const std::vector<uint64_t>& dropped = m_model->Spec().dropFrames;
    const bool lost = std::find(dropped.begin(), dropped.end(), frame) != dropped.end();
    if (!lost && !buffer->IsAuxiliary()) {
      *out = buffer;
      return true;
    }
    if (lost)
      Count("lost:" + m_model->Spec().id);
    lock.lock();
    if (lost)
      m_held.push_front(buffer);
    else
      m_caught = buffer;
    return false;
  }

  // The oldest held buffer of the kind; null when none is held.
  GenTLBuffer* Take(bool auxiliary)
  {
    for (auto it = m_held.begin(); it != m_held.end(); ++it)
      if ((*it)->IsAuxiliary() == auxiliary) {
        GenTLBuffer* buffer = *it;
        m_held.erase(it);
        return buffer;
      }
    return nullptr;
  }

  // The timestamp of a frame whose exposure started at `exposedNs` of the
  // host's monotonic clock, in the camera's ticks: a camera of a simulated
  // pair stamps its frames with its own clock at the exposure start (however
  // late the host takes the frame), others with their time since the
  // acquisition start, or frame by frame with the configured step.
  uint64_t Timestamp(uint64_t frame, uint64_t exposedNs) const
  {
    const CameraSpec& spec = m_model->Spec();
    if (spec.hostClock)
      return m_model->ClockAt(exposedNs) + static_cast<uint64_t>(spec.timestampSkew);
    if (spec.timestampStep)
      return spec.timestampStart + (frame - 1) * spec.timestampStep;
    const uint64_t startNs = SteadyNs(m_start);
    const uint64_t sinceStart = exposedNs > startNs ? exposedNs - startNs : 0;
    const uint64_t f = spec.timestampFrequency ? spec.timestampFrequency : 1000000000ull;
    return spec.timestampStart + sinceStart / 1000000000ull * f + sinceStart % 1000000000ull * f / 1000000000ull;
  }

  static uint64_t SteadyNs(std::chrono::steady_clock::time_point t)
  {
    return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
  }

  // The next frame of a camera on an outside trigger, and whether its
  // exposure is over at `now` (else the time to look again). Edges that
  // come while the camera is busy with the frame before (its exposure and
  // readout) or sooner than its enabled frame rate allows are dropped and
  // counted.
  bool PeekOutside(std::chrono::steady_clock::time_point now, CameraModel::OutsideStart& start,
                   std::chrono::steady_clock::time_point& lookAgain)
  {
    const uint64_t nowNs = SteadyNs(now);
    if (!m_outsideArmed) {
      m_outsideArmed = true;
      m_edge = m_model->FirstOutsideEdge(nowNs);
      m_busyUntilNs = 0;
      m_lastStartNs = 0;
    }
    for (int ignored = 0;;) {
      if (!m_model->OutsideFrame(m_edge, start)) {
        // An activation that takes neither edge waits for a change.
        ++m_edge;
        if (++ignored > 2) {
          m_outsideArmed = false;
          lookAgain = now + std::chrono::milliseconds(1);
          return false;
        }
        continue;
      }
      const bool busy = start.startNs < m_busyUntilNs;
      const bool early = m_lastStartNs && start.startNs < m_lastStartNs + start.minPeriodNs;
      if (!busy && !early)
        break;
      Count("triggerDropped:" + m_model->Spec().id);
      ++m_edge;
    }
    const uint64_t doneNs = start.startNs + static_cast<uint64_t>(start.exposureUs * 1e3);
    if (nowNs >= doneNs)
      return true;
    lookAgain = now + std::chrono::nanoseconds(doneNs - nowNs);
    return false;
  }

  // Takes the frame PeekOutside found due: its exposure and its timestamp,
  // by the camera's clock at the exposure start.
  void CommitOutside(const CameraModel::OutsideStart& start, double& exposureUs, uint64_t& timestamp)
  {
    ++m_edge;
    m_busyUntilNs = start.startNs + static_cast<uint64_t>(start.exposureUs * 1e3) + start.readoutNs;
    m_lastStartNs = start.startNs;
    exposureUs = start.exposureUs;
    timestamp = Timestamp(m_frame + 1, start.startNs);
  }

  void Fill(SimBuffer* buffer, uint64_t frame, uint64_t timestamp, const CameraModel::Trigger* trigger)
  {
    const CameraSpec& spec = m_model->Spec();
    const FrameGeometry geometry = m_model->Geometry();
    FrameInfo info;
    info.layout = MakeFrameLayout(geometry);
    info.offsetX = geometry.offsetX;
    info.offsetY = geometry.offsetY;
    info.frame = frame;
    info.timestamp = timestamp;
    const uint64_t f = spec.timestampFrequency ? spec.timestampFrequency : 1000000000ull;
    info.timestampNs = timestamp / f * 1000000000ull + timestamp % f * 1000000000ull / f;
    info.reportsNs = spec.timestampNs;
    info.bigEndianChunks = geometry.bigEndianChunks;
    const std::vector<std::vector<uint64_t>> chunks = m_model->ExposeFrame(frame, timestamp, trigger);
    const bool carried = LinkCarriesFrame(*m_model);

    GenTLCore::ScopedLock<GenTLCore::RecursiveMutex> lock(buffer->GetHandleMutex());
    const size_t room = buffer->GetFirstSegmentSize();
    WriteFrame(buffer->GetFirstSegmentBase(), room, info.layout, frame, chunks, info.bigEndianChunks);
    buffer->info = info;
    GenTLCore::BufferDataInfo data;
    data.data_size = info.layout.total;
    data.size_filled = std::min<uint64_t>(info.layout.total, room);
    data.data_larger_than_buffer = info.layout.total > room;
    data.complete = !data.data_larger_than_buffer && !(spec.incompleteEvery && frame % spec.incompleteEvery == 0) &&
                    carried;
    buffer->SetDataInfoUnlocked(data, {}, false);
  }

  std::shared_ptr<CameraModel> m_model;
  std::atomic<uint32_t> m_maxResends{kDefaultMaxResends};
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<GenTLBuffer*> m_held;
  GenTLBuffer* m_caught = nullptr; // an auxiliary buffer holding a frame
  bool m_streaming = false;
  bool m_aborted = false;
  bool m_running = false; // the camera acquires since m_start
  uint64_t m_frame = 0;
  std::chrono::steady_clock::time_point m_start;
  std::chrono::steady_clock::time_point m_nextFrame;
  // The outside trigger's edge looked at next, and the camera's last frame.
  bool m_outsideArmed = false;
  uint64_t m_edge = 0;
  uint64_t m_busyUntilNs = 0;
  uint64_t m_lastStartNs = 0;
};

} // namespace

HandlePtr<GenTLCore::GenTLDataStream> CreateSimStream(const std::string& moduleId,
                                                      const std::shared_ptr<CameraModel>& model)
{
  HandlePtr<GenTLCore::GenTLDataStream> stream(new SimStream(moduleId, model));
  stream->InitializeOnce();
  return stream;
}

bool StreamsHaveResends() { return CurrentConfig()->tlType == "GEV"; }

} // namespace simcam
