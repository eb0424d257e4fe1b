/*
 * Follows image pairs from the grab to the listeners and checks what is delivered, dropped or left
 * empty on the way. A grabbed pair waits in a raw queue until the process thread takes it, updates
 * the line status register, rectifies it if a calibration is in use and calls the listeners.
 * `sink` is the fixture's listener; it counts the pairs and keeps them for inspection. Tests that
 * need an exact number of pairs use the Hold fallback, which blocks the grab after the scripted
 * results.
 */
#include "pipeline_fixture.h"

#include <chrono>
#include <thread>

using namespace qztest;

namespace {

class StereoCameraProcess : public PipelineTest
{
};

bool sameImage(const gimage::Image<unsigned char>& a, const gimage::Image<unsigned char>& b)
{
  // Sizes are compared first so that the loops below index both images within their bounds.
  if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.getDepth() != b.getDepth())
    return false;
  for (int p = 0; p < a.getDepth(); ++p)
    for (long y = 0; y < a.getHeight(); ++y)
      for (long x = 0; x < a.getWidth(); ++x)
        if (a[p][y][x] != b[p][y][x])
          return false;
  return true;
}

} // namespace

TEST_F(StereoCameraProcess, SingleAndMultiFrameAcquisitionsEnd)
{
  struct Case
  {
    uint32_t mode, frames;
    int expected;
  };
  // Mode 0 ends after one pair even with a frame count of 0, while mode 2 ends after the 3 frames
  // asked for.
  for (const Case& c : {Case{0, 0, 1}, Case{2, 3, 3}}) {
    open();
    fake->setFallback(Fallback::Pair);
    map->setUInt32(Reg::AcquisitionModeReg, c.mode, false);
    map->setUInt32(Reg::AcquisitionFrameCountReg, c.frames, false);
    // The fake outlives each camera and closing adds a stop of its own, so the second case has to
    // compare with the count at its beginning.
    const int stops = fake->stopCalls;
    start();
    ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return fake->stopCalls > stops; }));
    // The pairs may reach the listeners after the stop; none follows them.
    ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count >= c.expected; })) << "mode " << c.mode;
    // Leaves time for a surplus pair to arrive, which the exact comparison would then catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sink.count, c.expected) << "mode " << c.mode;
    EXPECT_FALSE(fake->streamingNow);
    close();
    sink.count = 0;
  }
}

TEST_F(StereoCameraProcess, MultiFrameWithoutFramesNeverEnds)
{
  open();
  fake->setFallback(Fallback::Pair);
  map->setUInt32(Reg::AcquisitionModeReg, 2, false);
  // A frame count of 0 means no limit in this mode, so pairs keep coming and no stop is sent.
  map->setUInt32(Reg::AcquisitionFrameCountReg, 0, false);
  start();
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count >= 5; }));
  EXPECT_EQ(fake->stopCalls, 0);
}

TEST_F(StereoCameraProcess, PairTakenAfterTheStopIsDropped)
{
  std::mutex gate;
  std::condition_variable opened;
  bool release = false;
  open();
  camera->clearListeners();
  std::atomic<int> calls{0};
  camera->addListener([&](const std::shared_ptr<const RectifiedImagePair>&) {
    // The first pair blocks the process thread inside the listener, which keeps the second pair in
    // the raw queue until after the stop.
    if (++calls == 1) {
      std::unique_lock<std::mutex> lock(gate);
      opened.wait(lock, [&] { return release; });
    }
  });
  fake->setPairValues(1000, 1);
  fake->script({true});
  fake->setFallback(Fallback::Hold);
  start();
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return calls == 1; }));
  fake->setPairValues(2000, 6);
  fake->script({true}); // waits in the raw queue
  // A third grab begins only when the second has returned its pair.
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return fake->grabCalls >= 3; }));
  stop();
  {
    std::lock_guard<std::mutex> lock(gate);
    release = true;
  }
  opened.notify_all();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(calls, 1);
  // The first pair carried line status 1 and the dropped one 6, so a dropped pair must not touch
  // the register either.
  EXPECT_EQ(map->getUInt32(Reg::LineStatusAllReg), 1u);
}

TEST_F(StereoCameraProcess, LineStatusFollowsThePairs)
{
  open();
  fake->setPairValues(1000, 5);
  fake->script({true});
  fake->setFallback(Fallback::Hold);
  start();
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count == 1; }));
  EXPECT_EQ(map->getUInt32(Reg::LineStatusAllReg), 5u);
  auto pair = sink.last();
  EXPECT_EQ(pair->raw->timestamp, 1000u);
  EXPECT_FLOAT_EQ(pair->calibrationError, -1.0f);
  EXPECT_FALSE(pair->calibrationDataCollected);
}

TEST_F(StereoCameraProcess, WithoutCalibrationTheRectifiedImagesAreEmpty)
{
  // Rectified first, then the calibration is deleted while the pool keeps
  // the images of the earlier pairs.
  fake->calibration = rectifiedCalibration(8, 6);
  open();
  fake->setFallback(Fallback::Hold);
  start();
  ASSERT_TRUE(onePair());
  auto first = onePair();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->left->getWidth(), 8);
  EXPECT_TRUE(sameImage(*first->left, *first->raw->left)); // copied: the images are rectified already
  EXPECT_TRUE(sameImage(*first->right, *first->raw->right));
  EXPECT_FLOAT_EQ(first->baseline, 0.1f);
  EXPECT_FLOAT_EQ(first->focalLength, 101.0f);
  EXPECT_FLOAT_EQ(first->principalPointU, 4.0f);
  EXPECT_FLOAT_EQ(first->principalPointV, 3.0f);
  {
    // The process thread adds to this list through the listener, so it is cleared under the sink's
    // mutex.
    std::lock_guard<std::mutex> lock(sink.mutex);
    sink.pairs.clear(); // their images go back to the pool
  }
  // `first` holds the last reference the test has to the 8 pixel wide images. Once they are back
  // in the pool, a later pair can get one, and it must then be emptied rather than passed on with
  // its old content.
  first.reset();
  EXPECT_EQ(deleteCalibrationFile(), RegisterMapFile::kInvalid);
  for (int i = 0; i < 3; ++i) {
    auto later = onePair();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->left->getWidth(), 0);
    EXPECT_EQ(later->right->getWidth(), 0);
    // Without calibration the focal length factor is 1/8 of the image width, and 1/8 * 8 pixels
    // gives 1.
    EXPECT_FLOAT_EQ(later->focalLength, 1.0f);
    EXPECT_FLOAT_EQ(later->baseline, 0.0f);
    // The principal point of an uncalibrated pair is the middle of its
    // 8 x 6 images.
    EXPECT_FLOAT_EQ(later->principalPointU, 4.0f);
    EXPECT_FLOAT_EQ(later->principalPointV, 3.0f);
  }
}

TEST_F(StereoCameraProcess, ListenerThatThrowsDoesNotStopTheThread)
{
  LogFile log("2");
  open();
  std::atomic<int> calls{0};
  camera->clearListeners();
  camera->addListener([&](const std::shared_ptr<const RectifiedImagePair>&) {
    if (++calls == 1)
      throw std::runtime_error("listener failed");
  });
  // Added after the throwing listener, so the exception on the first pair keeps that pair from the
  // sink. The sink therefore counts 1 when `calls` is already 2.
  camera->addListener(sink.listener());
  fake->setFallback(Fallback::Hold);
  start();
  fake->script({true});
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return calls == 1; }));
  fake->script({true});
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count == 1; }));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(log.count("ERROR", "listener failed"), 1);
}

TEST_F(StereoCameraProcess, FailingStartQueriesAreLoggedAndTheThreadRuns)
{
  LogFile log("2");
  fake->throwOnGainCall = 2; // the constructor reads it first, the process thread second
  open();
  fake->script({true});
  fake->setFallback(Fallback::Hold);
  start();
  // The pair arrives although the gain query at the start failed: the error is logged and the
  // thread carries on.
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count == 1; }));
  EXPECT_EQ(log.count("ERROR", "gain cannot be read"), 1);
}

TEST_F(StereoCameraProcess, ClearedListenersReceiveNothing)
{
  open();
  fake->setFallback(Fallback::Pair);
  start();
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count >= 1; }));
  camera->clearListeners();
  // Read after the clearing, because pairs may still be delivered up to that point.
  const int seen = sink.count;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(sink.count, seen);
  PairSink other;
  camera->addListener(other.listener());
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return other.count >= 1; }));
  EXPECT_EQ(sink.count, seen);
  // `other` is destroyed at the end of this body, before the fixture closes the camera, and the
  // fake is still producing pairs. A listener left in place would write to a destroyed object.
  camera->clearListeners(); // before `other` goes
}
