// The matching stage: semi-global matching of every rectified pair in a
// thread of its own, newest pair first.
//
// This is the least form the producer's modules need: the disparity range
// follows from the depth range registers and the pair's focal length and
// baseline; decimation, trigger and admission rules come with the full stage.
#pragma once

#include <pipeline/stereo_camera.h>
#include <pipeline/records/disparity_image.h>
#include <pipeline/records/listener_list.h>
#include <registers/register_map_stereo.h>

#include <gentlcore/service/handle_ptr.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace GenTLCore {
namespace qz_depth_engine {

class StereoMatcher
{
public:
  using DisparityListener = std::function<void(const std::shared_ptr<const DisparityImage>&)>;

  StereoMatcher(const HandlePtr<RegisterMapStereo>& registerMap, const HandlePtr<StereoCamera>& camera);
  virtual ~StereoMatcher();
  StereoMatcher(const StereoMatcher&) = delete;
  StereoMatcher& operator=(const StereoMatcher&) = delete;

  void addListener(const DisparityListener& listener);
  void clearListeners();

  // Disparities searched for a pair (at least 16, a multiple of 16, at most
  // a third of the width rounded up).
  static int disparityCount(float focalLength, float baseline, float minDepth, long width);

private:
  void onPair(const std::shared_ptr<const RectifiedImagePair>& pair);
  void run();

  HandlePtr<RegisterMapStereo> registers;
  HandlePtr<StereoCamera> camera;
  ListenerList<std::shared_ptr<const DisparityImage>> listeners;
  std::mutex mutex;
  std::condition_variable wake;
  std::shared_ptr<const RectifiedImagePair> next; // guarded by mutex
  bool stop = false;                              // guarded by mutex
  std::thread thread;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
