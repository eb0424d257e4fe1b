// SingleFrame and MultiFrame acquisitions with depth: every frame the camera
// counts gets its disparity image, also with double shot and static scene,
// and nothing of one acquisition reaches into the next.
#include "depth_fixture.h"

#include <chrono>
#include <condition_variable>
#include <thread>

using namespace qztest;

namespace {

// Pairs 0.1 s apart (time stamps from 1.1 s on).
class TimedDevice : public FakeStereoDevice
{
public:
  std::atomic<uint64_t> lastTimestamp{1000000000ull};

  std::shared_ptr<RawImagePair> grabImagePair() override
  {
    std::shared_ptr<RawImagePair> p = FakeStereoDevice::grabImagePair();
    if (p)
      p->timestamp = lastTimestamp += 100000000ull;
    return p;
  }
};

class DepthFrameCount : public ::testing::Test
{
protected:
  DisparitySink results;
  PairSink pairs;
  HandlePtr<RegisterMapStereo> map{new RegisterMapStereo};
  TimedDevice* fake = new TimedDevice;
  HandlePtr<StereoCameraDevice> device{fake};
  HandlePtr<StereoCamera> camera;
  HandlePtr<StereoMatcher> matcher;
  // Runs in the matcher thread before a result is collected.
  std::function<void()> beforeResult;

  void SetUp() override
  {
    fake->width = 16;
    fake->height = 12;
    fake->calibration = rectifiedCalibration(16, 12);
    camera = HandlePtr<StereoCamera>(new StereoCamera(map, device));
    camera->addListener(pairs.listener());
    matcher = HandlePtr<StereoMatcher>(new StereoMatcher(map, camera));
    matcher->addListener([this](const std::shared_ptr<DisparityImage>& image) {
      if (beforeResult)
        beforeResult();
      results.add(image);
    });
    map->setUInt32(Reg::ComponentEnableReg, 0x4, false); // Disparity
  }

  void TearDown() override
  {
    fake->setFallback(Fallback::Empty);
    camera->clearListeners();
    matcher->clearListeners();
    camera = HandlePtr<StereoCamera>();
    matcher = HandlePtr<StereoMatcher>();
  }

  void start(uint32_t mode, uint32_t frames = 0)
  {
    map->setUInt32(Reg::AcquisitionModeReg, mode, false);
    map->setUInt32(Reg::AcquisitionFrameCountReg, frames, false);
    map->setBool(Reg::AcqEnabledReg, true, false);
  }
  void stop() { map->setBool(Reg::AcqEnabledReg, false, false); }

  // Time stamp of the last pair the camera published (0: none yet). A pair
  // grabbed while an acquisition ends may still be published in the next.
  uint64_t lastPublished()
  {
    auto last = pairs.last();
    return last ? last->raw->timestamp : 0;
  }

  // Runs one SingleFrame acquisition: its disparity image, or null when the
  // camera did not end it or no image came.
  std::shared_ptr<const DisparityImage> singleFrame()
  {
    const int before = results.count;
    start(0);
    if (!ended() || !results.waitForCount(before + 1))
      return nullptr;
    return results.at(static_cast<size_t>(before));
  }

  // Two SingleFrame acquisitions, `between` after each: each ends with one
  // disparity image of a pair published after its start.
  void twoSingleFrames(const std::function<void()>& between)
  {
    for (int acquisition = 0; acquisition < 2; ++acquisition) {
      SCOPED_TRACE(acquisition);
      const uint64_t startedAfter = lastPublished();
      auto image = singleFrame();
      ASSERT_TRUE(image);
      EXPECT_GT(image->pair->raw->timestamp, startedAfter);
      between();
    }
    settle();
    EXPECT_EQ(results.count, 2);
  }

  // The camera ended the acquisition by itself.
  bool ended() { return FakeStereoDevice::waitFor([&] { return !fake->streamingNow; }); }
  // Lets what is on its way arrive before nothing more is expected.
  static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }
};

} // namespace

// The matcher is still busy with the first frame while the camera delivers
// the next two: both wait for it instead of the later one replacing the
// earlier one.
TEST_F(DepthFrameCount, MultiFrameDeliversTheDepthOfEveryCountedPair)
{
  // The first result is held until the camera has published all three
  // pairs (or 300 ms, when the camera waits for the matcher).
  std::atomic<bool> first{true};
  beforeResult = [&] {
    if (first.exchange(false))
      for (int i = 0; i < 300 && pairs.count < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  fake->setFallback(Fallback::Pair);
  start(2, 3);
  ASSERT_TRUE(ended());
  EXPECT_TRUE(results.waitForCount(3)) << results.count;
  settle();
  EXPECT_EQ(results.count, 3);
  EXPECT_EQ(pairs.count, 3);
  for (size_t i = 1; i < 3; ++i)
    EXPECT_GT(results.at(i)->pair->raw->timestamp, results.at(i - 1)->pair->raw->timestamp);
}

// A double shot takes two pairs for one frame: SingleFrame ends after both,
// and the next acquisition starts without a pair of the previous one.
TEST_F(DepthFrameCount, SingleFrameWithDoubleShotEndsWithItsSecondPair)
{
  map->setBool(Reg::DepthDoubleShotReg, true, false);
  fake->setFallback(Fallback::Pair);
  ASSERT_NO_FATAL_FAILURE(twoSingleFrames([&] { stop(); }));

  // A first pair still waiting for its second one when the consumer stops
  // is not matched with a pair of the next acquisition.
  fake->setFallback(Fallback::Hold);
  start(1);
  const int published = pairs.count;
  fake->script({true});
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return pairs.count > published; }));
  const uint64_t stale = lastPublished();
  stop();
  fake->setFallback(Fallback::Pair);
  auto image = singleFrame();
  ASSERT_TRUE(image);
  EXPECT_GT(image->pair->raw->timestamp, stale);
}

// A static scene is one frame per window: SingleFrame ends with the pair
// after the window, and the window that this pair opened is not carried
// into the next acquisition.
TEST_F(DepthFrameCount, SingleFrameWithStaticSceneEndsWithItsWindow)
{
  map->setBool(Reg::DepthStaticSceneReg, true, false);
  fake->setFallback(Fallback::Pair);
  // The averaged pair carries the values of the window's first pair; the
  // next acquisition comes much later.
  twoSingleFrames([&] { fake->lastTimestamp += 20000000000ull; });
}

// A depth trigger given while acquiring ends with that acquisition (the
// projector it switched on goes off at the stop); one given while stopped
// is taken by the next acquisition.
TEST_F(DepthFrameCount, ADepthTriggerEndsWithTheAcquisitionItWasGivenIn)
{
  const auto trigger = [&] { map->setUInt32(Reg::DepthAcquisitionTriggerReg, 1, false); };
  const auto out1 = [&] { return map->getUInt32(Reg::LineSourceOut1Reg); };
  map->setUInt32(Reg::DepthAcquisitionModeReg, 2, false); // SingleFrameOut1
  start(1);                                               // no pair comes
  trigger();
  EXPECT_EQ(out1(), 3u);
  stop();
  EXPECT_EQ(out1(), 0u);

  map->setUInt32(Reg::DepthAcquisitionModeReg, 0, false); // SingleFrame
  for (uint32_t mode : {0u, 2u}) {                        // AcquisitionMode SingleFrame, MultiFrame
    SCOPED_TRACE(mode);
    fake->setFallback(Fallback::Empty);
    start(mode, 2);
    trigger();
    stop();
    fake->setFallback(Fallback::Pair);
    const int published = pairs.count;
    start(mode, 2);
    ASSERT_TRUE(ended());
    EXPECT_GT(pairs.count, published);
    settle();
    EXPECT_EQ(results.count, 0);
    stop();
  }

  fake->setFallback(Fallback::Empty);
  trigger();
  fake->setFallback(Fallback::Pair);
  auto image = singleFrame();
  EXPECT_TRUE(image);
}
