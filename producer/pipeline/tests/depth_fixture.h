// A StereoMatcher (and StereoFilter) over a StereoCamera on the scripted
// driver, with a settable clock and the disparity images they deliver.
#pragma once

#include "depth_test_records.h"
#include "pipeline_fixture.h"

#include <pipeline/stereo_filter.h>
#include <pipeline/stereo_matcher.h>

#include <chrono>
#include <thread>

namespace qztest {

// Collects the disparity images of a stage.
struct DisparitySink
{
  std::mutex mutex;
  std::vector<std::shared_ptr<const DisparityImage>> images;
  std::atomic<int> count{0};

  void add(const std::shared_ptr<const DisparityImage>& image)
  {
    std::lock_guard<std::mutex> lock(mutex);
    images.push_back(image);
    ++count;
  }
  std::shared_ptr<const DisparityImage> at(size_t i)
  {
    std::lock_guard<std::mutex> lock(mutex);
    return i < images.size() ? images[i] : nullptr;
  }
  bool waitForCount(int n) { return FakeStereoDevice::waitFor([&] { return count >= n; }); }
};

// Lines of the log text with the level and exactly tag: text at their end.
inline int countLogLines(const std::string& log, const std::string& level, const std::string& tag,
                         const std::string& text, bool prefix = false)
{
  std::istringstream in(log);
  std::string l;
  int n = 0;
  const std::string mark = ": " + tag + ": " + text;
  while (std::getline(in, l)) {
    if (l.rfind("[" + level + "]", 0) != 0)
      continue;
    const size_t at = l.find(mark);
    if (at != std::string::npos && (prefix || at + mark.size() == l.size()))
      ++n;
  }
  return n;
}

class DepthTest : public ::testing::Test
{
protected:
  // Destroyed in reverse: the matcher first, while the sink and the clock live.
  DisparitySink sink;
  std::atomic<uint64_t> clock{100000000000ull}; // 100 s after the epoch
  HandlePtr<RegisterMapStereo> map{new RegisterMapStereo};
  FakeStereoDevice* fake = new FakeStereoDevice;
  HandlePtr<StereoCameraDevice> device{fake};
  HandlePtr<StereoCamera> camera{new StereoCamera(map, device)};
  HandlePtr<StereoMatcher> matcher;

  void SetUp() override { map->setUInt32(Reg::ComponentEnableReg, 0x4, false); }

  void openMatcher()
  {
    matcher = HandlePtr<StereoMatcher>(new StereoMatcher(map, camera));
    matcher->setClock([this] { return clock.load(); });
    matcher->addListener([this](const std::shared_ptr<DisparityImage>& image) { sink.add(image); });
  }

  // A pair (timestamp in ns relative to the clock's start) to the matcher.
  std::shared_ptr<const RectifiedImagePair> feed(PairValues v)
  {
    auto pair = makePair(v);
    matcher->addImagePair(pair);
    return pair;
  }
  // Lets a request that was queued reach the sink before nothing more is expected.
  void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

  void trigger() { map->setUInt32(Reg::DepthAcquisitionTriggerReg, 1, false); }
  void setMode(uint32_t mode) { map->setUInt32(Reg::DepthAcquisitionModeReg, mode, false); }
  uint32_t out1() const { return map->getUInt32(Reg::LineSourceOut1Reg); }
};

} // namespace qztest
