// The filter stage: hands every disparity image of the matcher on in a
// thread of its own.
//
// This is the least form the producer's modules need; the matcher's
// left-right check and speckle removal are the only filtering it has. The
// full stage adds its filters and their registers.
#pragma once

#include <pipeline/matching/stereo_matcher.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace GenTLCore {
namespace qz_depth_engine {

class StereoFilter
{
public:
  using DisparityListener = std::function<void(const std::shared_ptr<const DisparityImage>&)>;

  StereoFilter(const HandlePtr<RegisterMapStereo>& registerMap, const HandlePtr<StereoMatcher>& matcher);
  virtual ~StereoFilter();
  StereoFilter(const StereoFilter&) = delete;
  StereoFilter& operator=(const StereoFilter&) = delete;

  void addListener(const DisparityListener& listener);
  void clearListeners();

private:
  void onDisparity(const std::shared_ptr<const DisparityImage>& image);
  void run();

  HandlePtr<StereoMatcher> matcher;
  ListenerList<std::shared_ptr<const DisparityImage>> listeners;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<const DisparityImage>> queue; // at most 2, guarded by mutex
  bool stop = false;                                       // guarded by mutex
  std::thread thread;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
