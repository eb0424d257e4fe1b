// The data stream of a device: its register mirrors, the hand-over of
// rectified pairs and disparity images into consumer buffers, and the
// buffer queues and counters of the acquisition.
#include "data_stream_qzst.h"

#include <registers/register_binding.h>

#include <gentlcore/os/log.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

// Without a camera the stream gets an epoch object of its own, so the delivery callbacks can use
// acquisitions without a null check.
GenTLDataStreamQZST::GenTLDataStreamQZST(const HandlePtr<StreamTagQZST>& tag,
                                         const HandlePtr<RegisterMapStereo>& registerMap,
                                         const HandlePtr<StereoCamera>& cam, const HandlePtr<StereoFilter>& flt)
  : GenTLDataStream(HandlePtr<StreamTag>(tag)), streamTag(tag), registers(registerMap), camera(cam),
    acquisitions(cam ? cam->acquisitionEpoch() : std::make_shared<AcquisitionEpoch>()), filter(flt)
{
  try {
    RegisterMapStereo& map = *registers;
    // A sensor size whose payload exceeds 32 bits throws here and so fails the construction.
    payloadSize = GenTLBufferQZST::computePayloadSize(map.getUInt32(StereoRegister::WidthMaxReg),
                                                      map.getUInt32(StereoRegister::HeightMaxReg),
                                                      map.getBool(StereoRegister::ColorCameraReg));
    map.setUInt32(StereoRegister::PayloadSizeReg, payloadSize, false);
    // The callbacks carry this stream as their owner, so that the destructor
    // can take them away again before the map outlives the stream.
    RegisterBinding<GenTLDataStreamQZST> bind(map, this);
    bind.mirrorEquals(StereoRegister::IntensityPixelFormatReg, &GenTLDataStreamQZST::intensityColour,
                      PixelFormatRGB8);
    bind.mirrorEquals(StereoRegister::IntensityCombinedPixelFormatReg, &GenTLDataStreamQZST::combinedColour,
                      PixelFormatRGB8);
    bind.mirror(StereoRegister::ComponentEnableReg, &GenTLDataStreamQZST::componentMask);
    bind.mirror(StereoRegister::AcquisitionAlternateFilterReg, &GenTLDataStreamQZST::alternateFilter);
    bind.mirrorEquals(StereoRegister::AcquisitionMultiPartModeReg, &GenTLDataStreamQZST::synchronized, 1);
    bind.mirror(StereoRegister::ChunkModeActiveReg, &GenTLDataStreamQZST::chunkMode);
    // The listeners capture this, so they must be cleared before the stream goes away.
    if (camera)
      camera->addListener([this](const std::shared_ptr<const RectifiedImagePair>& p) { onRectifiedImagePair(p); },
                          [this](const RawImagePair& raw) { return wantsRectifiedPair(raw); });
    if (filter)
      filter->addListener([this](const std::shared_ptr<const DisparityImage>& d) { onDisparityImage(d); });
  } catch (const std::exception& ex) {
    QZ_TL_LOG("DS", LOG_LEVEL_ERROR, "In constructor of data stream: " << ex.what());
    // The destructor does not run when a constructor throws, so callbacks and listeners registered
    // so far are removed here; they would otherwise point to a dead object.
    if (registers)
      registers->removeCallbacks(this);
    if (camera)
      camera->clearListeners();
    if (filter)
      filter->clearListeners();
    throw;
  }
}

GenTLDataStreamQZST::~GenTLDataStreamQZST()
{
  // The sources of new images are detached first, then the register callbacks, and the acquisition
  // is stopped last, while this class's queues and mutexes still exist.
  if (camera)
    camera->clearListeners();
  if (filter)
    filter->clearListeners();
  if (registers)
    registers->removeCallbacks(this);
  StopAcquisitionForDestruction();
}

void GenTLDataStreamQZST::CreateBufferObject(HandlePtr<GenTLBuffer>& out, void* base, size_t size, void* userPointer,
                                             bool auxiliary)
{
  // No handle owns the buffer until the end of the function, so a failing initBuffer has to delete
  // it here.
  GenTLBufferQZST* buffer = new GenTLBufferQZST(base, size, userPointer, auxiliary, this);
  try {
    buffer->initBuffer();
  } catch (...) {
    delete buffer;
    throw;
  }
  out = HandlePtr<GenTLBuffer>(buffer);
}

GC_ERROR GenTLDataStreamQZST::StartStreaming()
{
  std::lock_guard<std::mutex> lock(acquisitionMutex);
  // A second start without a stop in between is refused and changes nothing.
  if (acquiring)
    return GenTL::GC_ERR_RESOURCE_IN_USE;
  acquiring = true;
  return GenTL::GC_ERR_SUCCESS;
}

bool GenTLDataStreamQZST::StopStreaming()
{
  // Waits for a delivery under way; afterwards later images find acquiring false and are dropped.
  // Buffers already filled stay in the queue.
  std::lock_guard<std::mutex> lock(acquisitionMutex);
  acquiring = false;
  return true;
}

void GenTLDataStreamQZST::AbortWait()
{
  std::lock_guard<std::mutex> lock(acquisitionMutex);
  acquiring = false;
  // The null entry wakes a thread blocked in WaitForFilledBuffer, which skips it and then sees
  // acquiring false. That is why the flag is cleared first.
  pushFilled(nullptr);
}

void GenTLDataStreamQZST::pushFilled(GenTLBuffer* buffer)
{
  // freeCount counts the empty places of the queue and filledCount its entries. Waiting for a
  // place before taking queueLock matters: with a full queue, a producer holding the lock would
  // keep the consumer from removing anything.
  freeCount.wait();
  queueLock.wait();
  filled.push_back(buffer);
  queueLock.post();
  filledCount.post();
}

void GenTLDataStreamQZST::EngineQueueBuffer(GenTLBuffer* buffer)
{
  std::lock_guard<std::mutex> lock(bufferListMutex);
  // Auxiliary buffers go to the front and consumer buffers to the back, where takeBuffer looks
  // first.
  if (buffer->IsAuxiliary()) {
    engineBuffers.insert(engineBuffers.begin(), buffer);
  } else {
    ++queuedCounter;
    engineBuffers.push_back(buffer);
  }
}

int32_t GenTLDataStreamQZST::WaitForFilledBuffer(GenTLBuffer** out)
{
  *out = nullptr;
  GenTLBuffer* entry = nullptr;
  do {
    // Checked before each wait, so after a stop the filled buffers are no longer handed out here
    // but left to CollectEngineBuffers.
    if (!acquiring)
      return EngineStopped;
    filledCount.wait();
    queueLock.wait();
    entry = filled.front();
    filled.pop_front();
    queueLock.post();
    freeCount.post();
  } while (!entry);

  // The image went into an auxiliary buffer because no consumer buffer was queued at that time. If
  // one has arrived since, it gets a copy and the auxiliary buffer is free again; otherwise the
  // auxiliary buffer itself is delivered.
  if (entry->IsAuxiliary()) {
    std::lock_guard<std::mutex> lock(bufferListMutex);
    if (!engineBuffers.empty() && !engineBuffers.back()->IsAuxiliary()) {
      auto* consumer = static_cast<GenTLBufferQZST*>(engineBuffers.back());
      // A copy that had to be cut is delivered all the same, marked as too small by copyFrom.
      GenTLBufferQZST::copyFrom(*consumer, *static_cast<GenTLBufferQZST*>(entry));
      engineBuffers.pop_back();
      engineBuffers.insert(engineBuffers.begin(), entry);
      --queuedCounter;
      entry = consumer;
    }
  }
  QZ_TL_LOG("DS", LOG_LEVEL_TRACE,
            "Delivering buffer with timestamp: " << secondsText(static_cast<GenTLBufferQZST*>(entry)->getTimestamp()));
  *out = entry;
  return EngineBufferFilled;
}

void GenTLDataStreamQZST::CollectEngineBuffers(std::vector<GenTLBuffer*>& out)
{
  // Called after the stop: no delivery runs any more; the lock only keeps
  // the order of the buffer list's accesses plain.
  std::lock_guard<std::mutex> lock(bufferListMutex);
  out = engineBuffers;
  engineBuffers.clear();
  queueLock.wait();
  // tryWait does not block, so draining the queue under queueLock cannot hang; each entry removed
  // gives its place back through freeCount.
  while (filledCount.tryWait()) {
    out.push_back(filled.front());
    filled.pop_front();
    freeCount.post();
  }
  queueLock.post();
  queuedCounter = 0;
  // Wakes a thread that may still be waiting for a filled buffer; the drained queue has room for
  // the entry.
  pushFilled(nullptr);
  std::vector<GenTLBuffer*> kept;
  // Drops the null entries that served only to wake a waiting thread, such as the one from
  // AbortWait.
  for (GenTLBuffer* b : out)
    if (b)
      kept.push_back(b);
  out.swap(kept);
}

// Counter 2 covers both images skipped for want of a buffer and pairs that came without rectified
// images. An unknown index reads as 0.
uint64_t GenTLDataStreamQZST::GetEngineCounter(int which)
{
  switch (which) {
  case 0: return startedCounter;
  case 1: return queuedCounter;
  case 2: return underrunCounter;
  default: return 0;
  }
}

GC_ERROR GenTLDataStreamQZST::ResetEngineCounters()
{
  startedCounter = 0;
  queuedCounter = 0;
  underrunCounter = 0;
  return GenTL::GC_ERR_SUCCESS;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
