// Bounded concurrency checks of the StereoCamera, run under the thread and
// address sanitizers.
#include "pipeline_fixture.h"

#include <thread>

using namespace qztest;

namespace {

// Adds nothing to the fixture. It groups the tests below, which run the fixture's camera, fake
// device and sink against register, file and listener activity from several threads.
class StereoCameraStress : public PipelineTest
{
};

} // namespace

TEST_F(StereoCameraStress, StartStopAndListenersWhileStreaming)
{
  open();
  fake->setFallback(Fallback::Pair);
  std::atomic<bool> done{false};
  std::thread listeners([&] {
    PairSink extra;
    while (!done) {
      camera->addListener(extra.listener());
      std::this_thread::yield();
      camera->clearListeners();
    }
    camera->clearListeners();
  });
  for (int i = 0; i < 200; ++i) {
    start();
    std::this_thread::yield();
    stop();
  }
  // Set only after the last stop(), so the listener changes can overlap all 200 cycles. The join
  // comes before close(), because the thread still uses the camera.
  done = true;
  listeners.join();
  EXPECT_FALSE(fake->streamingNow);
  close();
}

TEST_F(StereoCameraStress, CalibrationWrittenWhilePairsAreRectified)
{
  fake->width = 32;
  fake->height = 24;
  fake->calibration = warpedCalibration(32, 24);
  open();
  fake->setFallback(Fallback::Pair);
  start();
  const std::string texts[] = {asText(rectifiedCalibration(32, 24)), asText(warpedCalibration(32, 24)),
                               asText(rectifiedCalibration(16, 12))};
  for (int i = 0; i < 30; ++i)
    writeCalibrationFile(texts[i % 3]);
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count > 0; }));
  close();
  auto last = sink.last();
  // The third text is made for 16 x 12 images. Whichever text was written last, the pair must keep
  // the 32 columns of the device's images.
  EXPECT_EQ(last->left->getWidth(), 32);
}

TEST_F(StereoCameraStress, DestroyedWhileStreaming)
{
  for (int i = 0; i < 20; ++i) {
    open();
    fake->setFallback(Fallback::Pair);
    start();
    ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count > 0; }));
    close();
    // Reset after close(), so that pairs of this round cannot satisfy the wait of the next one.
    sink.count = 0;
  }
}

// Pairs set aside and handed back while the listeners' interest flips, the
// ready calls come from other threads and outlive the camera.
TEST_F(StereoCameraStress, PairsSetAsideWhileInterestFlipsAndTheCameraGoes)
{
  for (int round = 0; round < 10; ++round) {
    camera.reset(new StereoCamera(map, device));
    std::atomic<bool> wants{false};
    PairSink taken;
    const std::function<void()> ready =
        camera->addListener(taken.listener(), [&](const RawImagePair&) { return wants.load(); });
    fake->setFallback(Fallback::Pair);
    start();
    std::atomic<bool> done{false};
    std::thread readyCalls([&] {
      while (!done)
        ready();
    });
    std::thread flips([&] {
      for (int i = 0; !done; ++i) {
        wants = i % 3 == 0;
        std::this_thread::yield();
      }
    });
    // Not an ASSERT: returning here would destroy two joinable threads, which terminates the
    // process.
    EXPECT_TRUE(FakeStereoDevice::waitFor([&] { return taken.count > 2; }));
    close();  // while the ready calls go on
    done = true;
    readyCalls.join();
    flips.join();
    // The camera is gone by now, but the function it handed out must still be callable.
    ready();
  }
}
