// The depth stage of the pipeline of one open device: decides for every
// rectified pair of the StereoCamera whether a depth computation is due
// (depth acquisition modes, software trigger, double shot, static-scene
// accumulation, projector on Out1), and matches the requests on its thread
// "stereo_matcher" into disparity images for its listeners.
#pragma once

#include <pipeline/listener_guard.h>
#include <records/bounded_queue.h>
#include <records/disparity_image.h>
#include <records/image_pool.h>
#include <records/listener_list.h>
#include <records/rectified_image_pair.h>
#include <pipeline/stereo_camera.h>
#include <pipeline/stereo_match_step.h>
#include <registers/register_map_stereo.h>

#include <gentlcore/service/handle_ptr.h>
#include <gimage/image.h>
#include <qzstereo/cost/censusmatchingcost.h>
#include <qzstereo/sgm/semiglobalmatching.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace GenTLCore {
namespace qz_depth_engine {

using DisparityImageSink = std::function<void(const std::shared_ptr<DisparityImage>&)>;

// What the admission did with a pair, which tells the camera whether the
// pair ends a frame of a SingleFrame or MultiFrame acquisition.
enum class PairAdmission
{
  NotMatched,  // no depth is due for it (no depth component, calibration or trigger): a frame of its own
  Held,        // part of a match that a later pair completes (double shot, static scene), or passed
               // over while one is awaited: not a frame by itself
  Matched,     // completed a match request: ends a frame
};

class StereoMatcher
{
public:
  // Registers the depth callbacks, starts the thread and listens to the
  // camera's rectified pairs. The matcher's memory is limited by
  // QZ_SGM_MAXMEM, or without it by half the physical memory. Throws std::invalid_argument or
  // std::out_of_range for an unusable QZ_SGM_MAXMEM and the register map's
  // std::invalid_argument for a missing register.
  StereoMatcher(const HandlePtr<RegisterMapStereo>& registerMap, const HandlePtr<StereoCamera>& stereoCamera);

  // Removes the callbacks and the camera listener, then ends the thread
  // (the request it works on is finished). Never call it in the thread or
  // a listener.
  virtual ~StereoMatcher();

  StereoMatcher(const StereoMatcher&) = delete;
  StereoMatcher& operator=(const StereoMatcher&) = delete;

  // Receivers of every successful disparity image, called in the matcher
  // thread; once clearListeners has returned none of them runs again. A CPU
  // match of one pair leaves its smoothing to the smoothing stage
  // (DisparityImage::smoothing); the GPU matcher smooths in the match.
  void addListener(const DisparityImageSink& listener);
  void clearListeners();

  // The camera listener: the admission of one pair (process thread). While
  // the camera delivers a counted number of frames (SingleFrame, MultiFrame)
  // a request waits for the thread instead of replacing the waiting one, so
  // that every counted frame gets its depth.
  PairAdmission addImagePair(const std::shared_ptr<const RectifiedImagePair>& pair);

  // The camera's interest in a raw pair (process thread): false for a pair
  // that comes while the thread matches (or a request waits). When the
  // thread has finished a request the camera is told that the matcher is
  // ready again, so the newest pair it set aside meanwhile becomes the next
  // request.
  bool wantsPair(const RawImagePair& raw);

  // The real-time clock in nanoseconds since the epoch that triggers and
  // the exposure wait are measured with; tests replace it.
  void setClock(std::function<uint64_t()> clock);

  // The camera's acquisition number (StereoCamera::acquisitionEpoch).
  const std::shared_ptr<AcquisitionEpoch>& acquisitionEpoch() const { return acquisitions; }

private:
  // A write of LineSource of Out1 decided under the mutex and made after it
  // is released (the register map's lock is never taken under the mutex).
  struct Out1Write
  {
    bool due = false;
    uint32_t value = 0;
    uint64_t sequence = 0;
  };

  // What the admission of one pair decided under the mutex; the request is
  // pushed and Out1 written after it is released.
  struct Admitted
  {
    PairAdmission use = PairAdmission::NotMatched;
    MatchRequest request;
    Out1Write out1;
  };

  void pushImagePair(const MatchRequest& request);
  void matchThread();
  void matchRequest(const MatchRequest& request);
  bool isCurrent(const MatchRequest& request) const;

  // Under mutex.
  void admit(const std::shared_ptr<const RectifiedImagePair>& pair, Admitted& result);
  void directPath(const std::shared_ptr<const RectifiedImagePair>& pair, bool usableAsMain, bool usableAsSecond,
                  Admitted& result);
  void staticScenePath(const std::shared_ptr<const RectifiedImagePair>& pair, bool usableAsMain, Admitted& result);
  std::shared_ptr<const RectifiedImagePair> averagedPair() const;
  void handOver(bool staticScenePath, Admitted& result);
  void clearAccumulation();
  void dropTrigger(RegisterMap* map);
  void writeOut1InPlace(RegisterMap* map, uint32_t value);
  uint64_t now() const;

  // Outside mutex.
  void applyOut1Write(Out1Write write);

  void onDepthAcquisitionModeChanged(RegisterMap* map, unsigned address);
  void onDepthAcquisitionTrigger(RegisterMap* map, unsigned address);
  void onDepthStaticSceneChanged(RegisterMap* map, unsigned address);
  void onDepthDoubleShotChanged(RegisterMap* map, unsigned address);
  void onAcquisitionEnableChanged(RegisterMap* map, unsigned address);

  BoundedQueue<MatchRequest> inputQueue;
  std::shared_ptr<AcquisitionEpoch> acquisitions;
  qzstereo::SemiGlobalMatching sgm;
  qzstereo::CensusMatchingCost costs[2];
  std::shared_ptr<ImagePool<unsigned char>> pool;
  HandlePtr<RegisterMapStereo> registerMap;
  // Mirrors of the depth registers.
  std::atomic<uint32_t> componentMask{0};
  std::atomic<uint32_t> depthQuality{2};
  std::atomic<uint32_t> depthSeg{200};
  std::atomic<float> minDepth{0.1f};
  std::atomic<float> maxDepth{100.0f};
  std::atomic<uint32_t> acquisitionMode{1};
  std::atomic<bool> smooth{true};
  std::atomic<bool> staticScene{false};
  std::atomic<bool> doubleShot{false};
  std::atomic<float> exposureAdaptTimeout{0.0f};
  // The camera's acquisition delivers a counted number of frames.
  std::atomic<bool> countedAcquisition{false};

  std::mutex mutex;
  std::atomic<uint64_t> triggerTime{0};
  std::atomic<bool> triggerPtp{false};
  std::atomic<bool> controlOut1{false};
  // The acquisition the pending trigger was given in; 0 when it was given
  // while stopped and waits for the next start.
  uint64_t triggerAcquisition = 0;
  int32_t accumulatedCount = 0;
  float accumulatedNoise = 0.0f;
  gimage::Image<unsigned short> accumulatedLeft;
  gimage::Image<unsigned short> accumulatedRight;
  MatchRequest pending;
  uint64_t out1Sequence = 0;  // writes of Out1 the matcher decided
  uint32_t out1Value = 0;     // the value of the last of them
  std::function<uint64_t()> clock;
  uint64_t pendingAcquisition = 0;  // the acquisition of the pairs in pending and the sums

  bool clearErrorOnSuccess = true;  // matcher thread only
  std::atomic<bool> running{false};
  std::thread thread;
  ListenerList<std::shared_ptr<DisparityImage>> listeners;
  std::shared_ptr<ListenerGuard<StereoMatcher>> cameraGuard;
  std::function<void()> pairWanted;  // under mutex: tells the camera that the thread is ready for a pair
  std::atomic<bool> matching{false};  // the thread works on a request
};

} // namespace qz_depth_engine
} // namespace GenTLCore
