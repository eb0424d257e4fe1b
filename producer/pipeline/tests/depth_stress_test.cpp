// The matcher and the filter under concurrent register writes, pairs and
// filter lifetimes.
#include "depth_fixture.h"

#include <future>

using namespace qztest;

namespace {

// Runs f on its own thread; a run that does not end within the time (a
// deadlock) fails the whole program at once.
void runBounded(const std::function<void()>& f, int seconds = 60)
{
  auto done = std::async(std::launch::async, f);
  if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
    ADD_FAILURE() << "no progress within " << seconds << " s";
    std::abort();
  }
  done.get();
}

} // namespace

using DepthStress = DepthTest;

TEST_F(DepthStress, ProjectorHandOversRaceTriggersAndModeChanges)
{
  openMatcher();
  setMode(2);
  runBounded([&] {
    std::atomic<bool> stop{false};
    std::thread process([&] {
      PairValues v;
      v.lineSource = 3;
      v.lineStatusAll = 1;
      for (uint64_t i = 0; !stop; ++i) {
        v.timestamp = 100000000000ull + i;
        feed(v);
      }
    });
    // For 2 s or 100 matches, and longer until one match came through.
    const auto start = std::chrono::steady_clock::now();
    auto due = [&] {
      const auto t = std::chrono::steady_clock::now() - start;
      return (sink.count < 100 && t < std::chrono::seconds(2)) || (sink.count == 0 && t < std::chrono::seconds(30));
    };
    for (int i = 0; due(); ++i) {
      trigger();
      if (i % 7 == 0)
        setMode(2);
      if (i % 50 == 0)
        map->setBool(Reg::DepthStaticSceneReg, i % 100 == 0, false);
    }
    stop = true;
    process.join();
  });
  setMode(2); // drops a pending trigger and switches the projector off
  EXPECT_EQ(out1(), 0u);
  EXPECT_GT(sink.count, 0);
}

TEST_F(DepthStress, FiltersComeAndGoWhileTheMatcherDelivers)
{
  openMatcher();
  matcher->clearListeners();
  runBounded([&] {
    std::atomic<bool> stop{false};
    std::thread process([&] {
      for (uint64_t i = 0; !stop; ++i)
        feed(PairValues());
    });
    // At least 200 filters, and more until one image got through (a loaded
    // machine may match slower than the filters come and go).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; i < 200 || (sink.count == 0 && std::chrono::steady_clock::now() < end); ++i) {
      StereoFilter filter(map, matcher);
      filter.addListener([&](const std::shared_ptr<const DisparityImage>& image) { sink.add(image); });
      map->setUInt32(Reg::DepthFillReg, static_cast<uint32_t>(i % 4), false);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (i % 3 == 0 && i < 200)
        filter.clearListeners();
    }
    stop = true;
    process.join();
  });
  EXPECT_GT(sink.count, 0);
}

// Counted acquisitions make the camera wait for a busy matcher; the device
// closes (listeners cleared, stages destroyed) while such a wait is on.
TEST(DepthCountedStress, ClosingWhileTheCameraWaitsForTheMatcher)
{
  for (int round = 0; round < 20; ++round) {
    runBounded([&] {
      HandlePtr<RegisterMapStereo> map(new RegisterMapStereo);
      FakeStereoDevice* fake = new FakeStereoDevice;
      fake->width = 16;
      fake->height = 12;
      fake->calibration = rectifiedCalibration(16, 12);
      HandlePtr<StereoCameraDevice> device(fake);
      HandlePtr<StereoCamera> camera(new StereoCamera(map, device));
      HandlePtr<StereoMatcher> matcher(new StereoMatcher(map, camera));
      std::atomic<int> results{0};
      matcher->addListener([&](const std::shared_ptr<DisparityImage>&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        ++results;
      });
      map->setUInt32(Reg::ComponentEnableReg, 0x4, false);
      map->setUInt32(Reg::AcquisitionModeReg, round % 2 == 0 ? 2 : 0, false);
      map->setUInt32(Reg::AcquisitionFrameCountReg, 50, false);
      fake->setFallback(Fallback::Pair);
      map->setBool(Reg::AcqEnabledReg, true, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(4 * (round % 5)));
      if (round % 3 == 0)
        map->setBool(Reg::AcqEnabledReg, false, false);
      fake->setFallback(Fallback::Empty);
      camera->clearListeners();
      matcher->clearListeners();
      camera = HandlePtr<StereoCamera>();
      matcher = HandlePtr<StereoMatcher>();
      EXPECT_LE(results.load(), 50);
    });
  }
}
