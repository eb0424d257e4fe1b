// The data stream of a device: the bridge from the stereo pipeline to GenTL
// buffers. Rectified pairs and disparity images are written into the
// buffers the consumer queued (auxiliary buffers when none is left) and
// handed to the framework's acquisition thread through a filled-buffer queue.
//
// Lock order: acquisition mutex, the camera's acquisition number, buffer-list
// mutex, queue lock. The delivery callbacks hold the acquisition mutex for
// their whole run, and deliver only images of the device's current
// acquisition; the acquisition thread never takes it.
#pragma once

#include "buffer_qzst.h"
#include "stream_tag_qzst.h"

#include <pipeline/stereo_filter.h>
#include <registers/register_map_stereo.h>

#include <gentlcore/stream/data_stream.h>
#include <gutil/semaphore.h>

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// Bits of the ComponentEnable register.
enum ComponentBit : uint32_t
{
  ComponentIntensity = 0x01,
  ComponentIntensityCombined = 0x02,
  ComponentDisparity = 0x04,
  ComponentConfidence = 0x08,
  ComponentError = 0x10,
  ComponentRawCombined = 0x20,
  ComponentCalibration = 0x40,
};

// A timestamp in nanoseconds as seconds with nine decimals.
std::string secondsText(uint64_t ns);

class GenTLDataStreamQZST : public GenTLDataStream
{
public:
  GenTLDataStreamQZST(const HandlePtr<StreamTagQZST>& tag, const HandlePtr<RegisterMapStereo>& registerMap,
                      const HandlePtr<StereoCamera>& camera, const HandlePtr<StereoFilter>& filter);
  ~GenTLDataStreamQZST() override;

  void onRectifiedImagePair(const std::shared_ptr<const RectifiedImagePair>& pair);
  // The camera's interest in a raw pair: whether the stream would deliver
  // its rectified pair on its own (not with a disparity image) now.
  bool wantsRectifiedPair(const RawImagePair& raw) const;
  void onDisparityImage(const std::shared_ptr<const DisparityImage>& image);

  // The frame's metadata; camera factors of an image of width or height 0 stay at their defaults.
  static void setBufferFrameInfo(GenTLBufferQZST& buffer, const RectifiedImagePair& pair, uint64_t frameId,
                                 bool reducedRange, float noise, float minDepth, float maxDepth);
  // Whether a pair passes the alternate filter (Out1's line source decides).
  static bool passesAlternateFilter(uint32_t filter, const RawImagePair* raw);

protected:
  bool IsPayloadSizeDefined() override { return true; }
  bool EnforcesPayloadSize() override { return true; }
  uint64_t GetPayloadSize() override { return payloadSize; }
  void CreateBufferObject(HandlePtr<GenTLBuffer>& out, void* base, size_t size, void* userPointer,
                          bool auxiliary) override;
  GC_ERROR PrepareAcquisition() override { return GenTL::GC_ERR_SUCCESS; }
  bool PrepareBuffer(GenTLBuffer*) override { return true; }
  bool UnprepareAcquisition() override { return true; }
  GC_ERROR StartStreaming() override;
  bool StopStreaming() override;
  void AbortWait() override;
  void OnAcquisitionStarted() override {}
  void EngineQueueBuffer(GenTLBuffer* buffer) override;
  int32_t WaitForFilledBuffer(GenTLBuffer** out) override;
  void CollectEngineBuffers(std::vector<GenTLBuffer*>& out) override;
  uint64_t GetEngineCounter(int which) override;
  GC_ERROR ResetEngineCounters() override;
  void OnStreamClose() override { ResetEngineCounters(); }
  bool SupportsGenDC() override { return false; }

private:
  // Under the acquisition mutex, for an image of the current acquisition.
  void deliverRectifiedImagePair(const std::shared_ptr<const RectifiedImagePair>& pair);
  void deliverDisparityImage(const std::shared_ptr<const DisparityImage>& image);

  // Under the buffer-list mutex: the newest consumer buffer (an auxiliary one
  // when none is left), or null after counting an underrun.
  GenTLBufferQZST* takeBuffer(const RectifiedImagePair& pair, bool reducedRange, float noise, float minDepth,
                              float maxDepth);
  // Puts a buffer whose fill failed back where it was taken from.
  void returnBuffer(GenTLBufferQZST* buffer);
  void finishBuffer(GenTLBufferQZST* buffer, bool ok);
  void pushFilled(GenTLBuffer* buffer);
  // Fills one buffer of its own with one component; exceptions of the buffer
  // module leave after the buffer went back.
  template <class Fill>
  void deliverOne(const RectifiedImagePair& pair, bool reducedRange, float noise, float minDepth, float maxDepth,
                  Fill fill);

  HandlePtr<StreamTagQZST> streamTag;
  HandlePtr<RegisterMapStereo> registers; // kept to remove the callbacks again
  std::deque<GenTLBuffer*> filled;
  gutil::Semaphore queueLock{1};
  gutil::Semaphore filledCount{0};
  gutil::Semaphore freeCount{1000000};
  HandlePtr<StereoCamera> camera;
  std::shared_ptr<AcquisitionEpoch> acquisitions;
  HandlePtr<StereoFilter> filter;
  uint32_t payloadSize = 0;
  std::atomic<bool> intensityColour{false};
  std::atomic<bool> combinedColour{false};
  std::atomic<uint32_t> componentMask{0};
  std::atomic<uint32_t> alternateFilter{0};
  std::atomic<bool> synchronized{false};
  std::atomic<bool> chunkMode{false};
  std::mutex acquisitionMutex;
  std::atomic<bool> acquiring{false}; // written under acquisitionMutex
  std::atomic<uint64_t> startedCounter{0};
  std::atomic<uint64_t> queuedCounter{0};
  std::atomic<uint64_t> underrunCounter{0};
  std::mutex bufferListMutex;
  std::vector<GenTLBuffer*> engineBuffers; // guarded by bufferListMutex
  uint64_t frameCounter = 0;               // guarded by bufferListMutex
};

} // namespace qz_depth_engine
} // namespace GenTLCore
