// A fake acquisition engine: a blocking queue of filled buffers, scripted
// wait statuses and counters of the engine calls.
#include "fake_stream_engine.h"

#include "fake_stream_hooks.h"

#include <gentlcore/events/event.h>

#include <gentlcore/os/tls_control.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace GenTLCore {
namespace test_producer {
namespace {

// Describes its contents as an image of one row, as wide as the data is long. The frame number,
// set when the engine fills the buffer, is the only state of its own.
class FakeBuffer : public GenTLBuffer
{
public:
  using GenTLBuffer::GenTLBuffer;

  uint64_t frame = 0; // guarded by the buffer's mutex

  // Frame 3 reports 3000 here and 3 as its plain timestamp.
  GC_ERROR GetTimestampNs(uint64_t& out) override { return Answer(out, frame * 1000); }
  GC_ERROR GetTimestamp(uint64_t& out) override { return Answer(out, frame); }
  GC_ERROR GetWidth(size_t& out) override { return Answer(out, static_cast<size_t>(GetDataSize())); }
  GC_ERROR GetHeight(size_t& out) override { return Answer(out, size_t{1}); }
  GC_ERROR GetXOffset(size_t& out) override { return Answer(out, size_t{0}); }
  GC_ERROR GetYOffset(size_t& out) override { return Answer(out, size_t{0}); }
  GC_ERROR GetXPadding(size_t& out) override { return Answer(out, size_t{0}); }
  GC_ERROR GetYPadding(size_t& out) override { return Answer(out, size_t{0}); }
  GC_ERROR GetDeliveredImageHeight(size_t& out) override { return Answer(out, size_t{1}); }
  GC_ERROR GetFrameID(uint64_t& out) override { return Answer(out, frame); }
  GC_ERROR GetImagePresent(bool& out) override { return Answer(out, true); }
  GC_ERROR GetImageOffset(size_t& out) override { return Answer(out, size_t{0}); }
  GC_ERROR GetPayloadType(int32_t& out) override { return Answer(out, int32_t{GenTL::PAYLOAD_TYPE_IMAGE}); }
  GC_ERROR GetPixelFormat(uint64_t& out) override { return Answer(out, uint64_t{0x01080001}); }
  GC_ERROR GetPixelFormatNamespace(int32_t& out) override { return Answer(out, int32_t{4}); }
  GC_ERROR GetDeliveredChunkPayloadSize(size_t& out) override { return Answer(out, size_t{0}); }
  GC_ERROR GetChunkLayoutID(uint64_t& out) override { return Answer(out, uint64_t{0}); }
  GC_ERROR GetFileName(std::string& out) override { return Answer(out, std::string()); }
  GC_ERROR GetPixelEndianness(int32_t& out) override { return Answer(out, int32_t{0}); }
  GC_ERROR GetContainsChunkData(bool& out) override { return Answer(out, false); }
  GC_ERROR ParseChunkData(std::vector<SINGLE_CHUNK_DATA>&) override { return GenTL::GC_ERR_SUCCESS; }
  // The cast is unchecked: the source must be a FakeBuffer too, as those from CreateBufferObject
  // are.
  void CopyProducerInfoFrom(GenTLBuffer& source) override { frame = static_cast<FakeBuffer&>(source).frame; }
  void OnStorageResized() override {}

private:
  // T is deduced from both arguments, so the getters must pass values of exactly the output's
  // type, such as size_t{0}.
  template <class T>
  static GC_ERROR Answer(T& out, const T& value)
  {
    out = value;
    return GenTL::GC_ERR_SUCCESS;
  }
};

// Buffers enter m_held through EngineQueueBuffer, are written, and wait in m_filled until
// WaitForFilledBuffer hands them out; with automatic filling they skip m_filled. While being
// written a buffer is in neither queue. One condition variable serves both the waiting engine
// thread and WaitIdle, hence notify_all throughout.
class FakeStream : public GenTLDataStream
{
public:
  explicit FakeStream(const HandlePtr<StreamTag>& tag) : GenTLDataStream(tag) {}
  // Must happen here: once the base destructor runs, virtual calls no longer reach the overrides
  // of this class.
  ~FakeStream() override { StopAcquisitionForDestruction(); }

  // Test controls.
  void SetPayload(uint64_t size)
  {
    std::lock_guard<std::mutex> l(m_m);
    m_payload = size;
  }
  void SetAutoFill(bool on)
  {
    std::lock_guard<std::mutex> l(m_m);
    m_autoFill = on;
    m_cv.notify_all();
  }
  // Fills up to count held buffers of one kind, oldest first, and returns how many it filled; it
  // ends early when none of that kind is left.
  size_t Fill(bool auxiliary, size_t count, uint64_t dataSize)
  {
    size_t done = 0;
    for (; done < count; ++done) {
      GenTLBuffer* buffer = nullptr;
      {
        std::lock_guard<std::mutex> l(m_m);
        auto it = std::find_if(m_held.begin(), m_held.end(),
                               [&](GenTLBuffer* b) { return b->IsAuxiliary() == auxiliary; });
        if (it == m_held.end())
          break;
        buffer = *it;
        m_held.erase(it);
      }
      // Called without the lock, because Write takes m_m itself and the mutex is not recursive.
      Write(buffer, dataSize);
      std::lock_guard<std::mutex> l(m_m);
      m_filled.push_back(buffer);
      m_cv.notify_all();
    }
    return done;
  }
  // Empty queues alone do not show that the work is done, since the thread that took the last
  // buffer may still be handling it. It is done once that thread is back and blocked in
  // WaitForFilledBuffer (m_waiting), or streaming is off. Returns false on timeout.
  bool WaitIdle(uint32_t timeoutMs)
  {
    std::unique_lock<std::mutex> l(m_m);
    return m_cv.wait_for(l, std::chrono::milliseconds(timeoutMs),
                         [&] { return m_filled.empty() && m_script.empty() && (m_waiting || !m_streaming); });
  }
  // Each status ends one wait, ahead of the filled buffers, and comes without a buffer.
  void ScriptStatus(int32_t status)
  {
    std::lock_guard<std::mutex> l(m_m);
    m_script.push_back(status);
    m_cv.notify_all();
  }
  uint64_t StartCalls() const { return m_startCalls.load(); }
  uint64_t StopCalls() const { return m_stopCalls.load(); }
  uint64_t OverlappingStops() const { return m_overlappingStops.load(); }
  // Switching either way empties the log.
  void RecordEngineQueue(bool on)
  {
    std::lock_guard<std::mutex> l(m_m);
    m_recording = on;
    m_log.clear();
  }
  // Hands out the oldest entries and keeps the rest: with 5 logged and max 3 it returns 3, and the
  // next call gets the other 2.
  size_t TakeEngineQueueLog(void** handles, size_t max)
  {
    std::lock_guard<std::mutex> l(m_m);
    const size_t n = std::min(max, m_log.size());
    std::copy(m_log.begin(), m_log.begin() + static_cast<std::ptrdiff_t>(n), handles);
    m_log.erase(m_log.begin(), m_log.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }

protected:
  // A payload size of 0, the initial value, stands for undefined and is then not enforced either.
  bool IsPayloadSizeDefined() override { return PayloadSize() != 0; }
  bool EnforcesPayloadSize() override { return PayloadSize() != 0; }
  uint64_t GetPayloadSize() override { return PayloadSize(); }

  void CreateBufferObject(HandlePtr<GenTLBuffer>& out, void* base, size_t size, void* userPointer,
                          bool auxiliary) override
  {
    out = HandlePtr<GenTLBuffer>(new FakeBuffer(base, size, userPointer, auxiliary, this));
  }

  GC_ERROR PrepareAcquisition() override { return GenTL::GC_ERR_SUCCESS; }
  bool PrepareBuffer(GenTLBuffer*) override { return true; }
  bool UnprepareAcquisition() override { return true; }
  GC_ERROR StartStreaming() override
  {
    ++m_startCalls;
    std::lock_guard<std::mutex> l(m_m);
    m_streaming = true;
    // Without this, waits after an earlier AbortWait would go on returning EngineStopped.
    m_aborted = false;
    return GenTL::GC_ERR_SUCCESS;
  }
  bool StopStreaming() override
  {
    // exchange gives the old value: true means another call is still between here and the reset
    // below.
    if (m_inStop.exchange(true))
      ++m_overlappingStops;
    ++m_stopCalls;
    {
      std::lock_guard<std::mutex> l(m_m);
      m_streaming = false;
      // Wakes WaitIdle, which accepts a stopped stream. A thread in WaitForFilledBuffer merely
      // blocks again; it takes AbortWait to release it.
      m_cv.notify_all();
    }
    m_inStop = false;
    return true;
  }
  void AbortWait() override
  {
    std::lock_guard<std::mutex> l(m_m);
    // Stays set until the next StartStreaming, so an abort that comes before the wait is not lost.
    m_aborted = true;
    m_cv.notify_all();
  }
  void OnAcquisitionStarted() override {}
  void EngineQueueBuffer(GenTLBuffer* buffer) override
  {
    std::lock_guard<std::mutex> l(m_m);
    m_held.push_back(buffer);
    if (m_recording && !buffer->IsAuxiliary())
      m_log.push_back(buffer->AsHandle());
    // With automatic filling a waiting thread can use the buffer at once.
    m_cv.notify_all();
  }
  // Checks in a fixed order: abort, scripted status, filled buffer, automatic filling. Only when
  // none applies does it block, and it checks all of them again after each wake-up.
  int32_t WaitForFilledBuffer(GenTLBuffer** out) override
  {
    std::unique_lock<std::mutex> l(m_m);
    for (;;) {
      if (m_aborted)
        return Leave(EngineStopped);
      if (!m_script.empty()) {
        const int32_t status = m_script.front();
        m_script.pop_front();
        return Leave(status);
      }
      if (!m_filled.empty()) {
        *out = m_filled.front();
        m_filled.pop_front();
        return Leave(EngineBufferFilled);
      }
      if (m_autoFill && m_streaming && !m_held.empty()) {
        // The newest user buffer, an auxiliary one only when no user buffer is left.
        auto it = std::find_if(m_held.rbegin(), m_held.rend(), [](GenTLBuffer* b) { return !b->IsAuxiliary(); });
        // With user buffers U1, U2 and auxiliary A1 held as U1 A1 U2, this takes U2; with only
        // auxiliary ones held, it takes the last.
        GenTLBuffer* buffer = it != m_held.rend() ? *it : m_held.back();
        // erase takes no reverse iterator, so the buffer is looked up again.
        m_held.erase(std::find(m_held.begin(), m_held.end(), buffer));
        // Cleared before unlocking; otherwise WaitIdle could see an idle engine while this buffer
        // is being written.
        m_waiting = false;
        l.unlock();
        Write(buffer, 64);
        *out = buffer;
        return EngineBufferFilled;
      }
      m_waiting = true;
      // Tells WaitIdle that the thread is back; it can check this once the wait below releases the
      // mutex.
      m_cv.notify_all();
      m_cv.wait(l);
    }
  }
  // Gives up the held and the filled buffers and leaves the engine with none; scripted statuses
  // stay.
  void CollectEngineBuffers(std::vector<GenTLBuffer*>& out) override
  {
    std::lock_guard<std::mutex> l(m_m);
    out.insert(out.end(), m_held.begin(), m_held.end());
    out.insert(out.end(), m_filled.begin(), m_filled.end());
    m_held.clear();
    m_filled.clear();
  }
  uint64_t GetEngineCounter(int which) override
  {
    std::lock_guard<std::mutex> l(m_m);
    if (which == 0)
      return m_frames;
    // User buffers that the engine still has, filled or not; auxiliary ones do not count.
    if (which == 1)
      return static_cast<uint64_t>(
          std::count_if(m_held.begin(), m_held.end(), [](GenTLBuffer* b) { return !b->IsAuxiliary(); }) +
          std::count_if(m_filled.begin(), m_filled.end(), [](GenTLBuffer* b) { return !b->IsAuxiliary(); }));
    return 0;
  }
  GC_ERROR ResetEngineCounters() override
  {
    std::lock_guard<std::mutex> l(m_m);
    // The next buffer written is frame 1 again.
    m_frames = 0;
    return GenTL::GC_ERR_SUCCESS;
  }
  void OnStreamClose() override {}

private:
  uint64_t PayloadSize()
  {
    std::lock_guard<std::mutex> l(m_m);
    return m_payload;
  }
  // The caller holds m_m.
  int32_t Leave(int32_t status)
  {
    m_waiting = false;
    return status;
  }
  // The caller must not hold m_m. It is released again before the buffer's mutex is taken, so the
  // two are not held together here.
  void Write(GenTLBuffer* buffer, uint64_t dataSize)
  {
    uint64_t frame;
    {
      std::lock_guard<std::mutex> l(m_m);
      frame = ++m_frames;
    }
    ScopedLock<RecursiveMutex> lock(buffer->GetHandleMutex());
    const size_t room = buffer->GetFirstSegmentSize();
    // Data larger than the buffer is cut: 100 bytes into 64 write 64, and the info then reports 64
    // filled, a data size of 100, incomplete and larger than the buffer.
    const size_t size = static_cast<size_t>(std::min<uint64_t>(dataSize, room));
    // Fills with the low byte of the frame number, then puts the number itself over the start, in
    // the machine's byte order. Frame 258 gives bytes of 2 after the first eight; a buffer under
    // eight bytes gets only part of the number.
    std::memset(buffer->GetFirstSegmentBase(), static_cast<int>(frame & 0xFF), size);
    std::memcpy(buffer->GetFirstSegmentBase(), &frame, std::min(size, sizeof frame));
    static_cast<FakeBuffer*>(buffer)->frame = frame;
    BufferDataInfo info;
    info.size_filled = size;
    info.data_size = dataSize;
    info.complete = dataSize <= room;
    info.data_larger_than_buffer = dataSize > room;
    // Needs the buffer's mutex, held since above, so a reader that locks it sees data, frame and
    // info of the same frame.
    buffer->SetDataInfoUnlocked(info, {}, false);
  }

  std::mutex m_m;
  std::condition_variable m_cv;
  std::deque<GenTLBuffer*> m_held;
  std::deque<GenTLBuffer*> m_filled;
  std::deque<int32_t> m_script;
  std::vector<void*> m_log;
  bool m_recording = false;
  bool m_streaming = false;
  bool m_aborted = false;
  bool m_autoFill = false;
  // True only while a thread is blocked in WaitForFilledBuffer with nothing to return.
  bool m_waiting = false;
  uint64_t m_payload = 0;
  uint64_t m_frames = 0;
  std::atomic<uint64_t> m_startCalls{0};
  std::atomic<uint64_t> m_stopCalls{0};
  std::atomic<uint64_t> m_overlappingStops{0};
  std::atomic<bool> m_inStop{false};
};

// A void pointer must first become the type it was made from, GenTLHandle; the dynamic cast then
// finds the stream. The hooks need a handle of a stream from CreateFakeStream, as any other kind
// gives null.
FakeStream* StreamOf(void* ds) { return dynamic_cast<FakeStream*>(static_cast<GenTLHandle*>(ds)); }

// The entries are matched by position, so their order must be that of the members of
// QzFakeStreamHooks. The lambdas capture nothing, which lets them become plain function pointers.
const QzFakeStreamHooks g_hooks = {
    [](void* ds, uint64_t size) { StreamOf(ds)->SetPayload(size); },
    [](void* ds, int on) { StreamOf(ds)->SetAutoFill(on != 0); },
    [](void* ds, int aux, size_t count, uint64_t size) { return StreamOf(ds)->Fill(aux != 0, count, size); },
    [](void* ds, uint32_t ms) { return StreamOf(ds)->WaitIdle(ms) ? 1 : 0; },
    [](void* ds, int32_t status) { StreamOf(ds)->ScriptStatus(status); },
    [](void* ds) { return StreamOf(ds)->StartCalls(); },
    [](void* ds) { return StreamOf(ds)->StopCalls(); },
    [](void* ds) { return StreamOf(ds)->OverlappingStops(); },
    [](void* ds, int on) { StreamOf(ds)->RecordEngineQueue(on != 0); },
    [](void* ds, void** handles, size_t max) { return StreamOf(ds)->TakeEngineQueueLog(handles, max); },
    [](void* event) { return dynamic_cast<GenTLEvent&>(*static_cast<GenTLHandle*>(event)).GetNumWaiting(); },
};

} // namespace

HandlePtr<GenTLDataStream> CreateFakeStream(const HandlePtr<StreamTag>& tag)
{
  HandlePtr<GenTLDataStream> stream(new FakeStream(tag));
  // Runs after construction, when virtual calls already reach FakeStream.
  stream->InitializeOnce();
  return stream;
}

} // namespace test_producer
} // namespace GenTLCore

// The C name and default visibility let a test find this with dlsym. The table is static: the
// caller must not free it, and it is valid only while the library is loaded.
extern "C" __attribute__((visibility("default"))) const QzFakeStreamHooks* QzGetFakeStreamHooks()
{
  return &GenTLCore::test_producer::g_hooks;
}
