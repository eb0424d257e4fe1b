/*
 * Checks how the stereo camera's grab side starts, restarts and shuts down, using a fake device in
 * place of real cameras. The tests queue grab results with `script`, where true is a pair and
 * false an empty grab, and `setFallback` decides what follows once the queue is used up. Start and
 * stop requests reach the camera through the register map, so the map and the fake can still be
 * examined after the camera is gone. Since grabs run on another thread, tests poll the fake's
 * counters with `waitFor` before they check results.
 */
#include "pipeline_fixture.h"

#include <chrono>
#include <thread>

using namespace qztest;

namespace {

class StereoCameraLifecycle : public PipelineTest
{
};

} // namespace

TEST_F(StereoCameraLifecycle, EmptyHoldersAreRefused)
{
  for (int empty = 0; empty < 2; ++empty) {
    try {
      if (empty == 0)
        StereoCamera(HandlePtr<RegisterMapStereo>(), device);
      else
        StereoCamera(map, HandlePtr<StereoCameraDevice>());
      // FAIL() returns from the test body, so if the first holder is accepted the second is not
      // tried.
      FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Cannot open stereo camera");
    }
  }
  EXPECT_EQ(fake->grabCalls, 0);
}

TEST_F(StereoCameraLifecycle, CameraThatNeverStreamedStopsItsThreads)
{
  open();
  EXPECT_EQ(camera->getDeviceTag().Get(), fake->tag.Get());
  const auto begin = std::chrono::steady_clock::now();
  close();
  // The bound shows that closing wakes the waiting threads. The single stop is sent although
  // nothing was ever started.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(600));
  EXPECT_EQ(fake->stopCalls, 1);
  EXPECT_EQ(fake->grabCalls, 0);
}

TEST_F(StereoCameraLifecycle, FailedConstructionLeavesNoCallbackBehind)
{
  fake->throwOnGammaCall = 1; // after most callbacks were added
  EXPECT_THROW(open(), std::runtime_error);
  // Register writes reach nothing of the object that was not made.
  start();
  map->setFloat32(Reg::AcquisitionFrameRateReg, 5.0f, false);
  EXPECT_EQ(fake->startCalls, 0);
  // The one recorded call comes from the constructor before it threw. A frame rate callback left
  // on the map would have added a setFrameRate entry.
  EXPECT_TRUE(fake->calls().size() == 1 && fake->calls()[0] == "setDecimation 1");
}

TEST_F(StereoCameraLifecycle, DestroyedCameraLeavesNoCallbackBehind)
{
  // With a changeable calibration the file write below would reach the driver's store if the
  // closed camera were still attached to the map.
  fake->changeable = true;
  open();
  close();
  start();
  map->setString(Reg::DeviceUserID, "new", false);
  EXPECT_EQ(fake->startCalls, 0);
  EXPECT_EQ(writeCalibrationFile(asText(rectifiedCalibration(8, 6))), RegisterMapFile::kInvalid);
  EXPECT_TRUE(fake->stored().empty());
}

TEST_F(StereoCameraLifecycle, SilentCamerasAreRestartedAfterElevenEmptyGrabs)
{
  LogFile log("2");
  open();
  // 10 empty grabs, a pair and 10 empty grabs make 21 results, so the 22nd grab is held. Had the
  // pair not reset the count, the 12th grab would have been the eleventh empty one and caused a
  // restart.
  fake->script(std::vector<bool>(10, false));
  fake->script({true});
  fake->script(std::vector<bool>(10, false));
  fake->setFallback(Fallback::Hold);
  start();
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return fake->grabCalls >= 22; }));
  EXPECT_EQ(fake->startCalls, 1); // the pair in between started the count again
  fake->script({false});          // the eleventh empty grab in a row
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return fake->startCalls == 2; }));
  EXPECT_EQ(fake->stopCalls, 1);
  EXPECT_EQ(log.count("ERROR", "Trying to restart streaming"), 1);
}

TEST_F(StereoCameraLifecycle, TriggeredCamerasAreNeverRestarted)
{
  open();
  map->setUInt32(Reg::TriggerModeReg, 1, true);
  fake->setFallback(Fallback::Empty);
  start();
  // 40 empty grabs are well past the eleven that restart a camera without trigger mode.
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return fake->grabCalls >= 40; }));
  EXPECT_EQ(fake->startCalls, 1);
  EXPECT_EQ(fake->stopCalls, 0);
}

TEST_F(StereoCameraLifecycle, FailedRestartStopsTheGrabs)
{
  LogFile log("2");
  int starts = 0;
  // Only the first start succeeds; the restart gets false.
  fake->onStart = [&] { return ++starts == 1; };
  open();
  start();
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return fake->startCalls == 2; }));
  ASSERT_TRUE(FakeStereoDevice::waitFor(
      [&] { return log.count("ERROR", "Failed to restart streaming. Streaming stopped!") == 1; }));
  // Sampled after the error is logged, so a grab loop that went on would raise the count during
  // the sleep.
  const int grabs = fake->grabCalls;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(fake->grabCalls, grabs);
  EXPECT_EQ(fake->startCalls, 2);
}

TEST_F(StereoCameraLifecycle, EmptyGrabCountSurvivesAnIdlePeriod)
{
  open();
  fake->script(std::vector<bool>(7, false));
  fake->setFallback(Fallback::Hold);
  start();
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return fake->grabCalls == 8; })); // the 8th waits
  stop();
  // Read while the 8th grab is still held, so a higher value later proves that the thread went
  // idle after the stop.
  const uint64_t idle = camera->grabIdleWaits();
  fake->script({false}); // the 8th ends empty; the thread goes idle
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return camera->grabIdleWaits() > idle; }));
  start();
  fake->script({false, false, false}); // 9th to 11th
  // Two starts come from the test and the third is the restart: 7 + 1 + 3 empty grabs make eleven.
  // A count cleared by the stop would have reached only three.
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return fake->startCalls == 3; }));
}

TEST_F(StereoCameraLifecycle, StopDuringARestartLeavesTheCamerasStopped)
{
  // The restart's start waits; meanwhile the consumer stops the acquisition.
  std::mutex gate;
  std::condition_variable opened;
  bool release = false;
  std::atomic<bool> restarting{false};
  // The fake counts a start before it calls this hook, so startCalls is 1 for the first start and
  // later ones block at the gate.
  fake->onStart = [&] {
    if (fake->startCalls == 1)
      return true;
    restarting = true;
    std::unique_lock<std::mutex> lock(gate);
    opened.wait(lock, [&] { return release; });
    return true;
  };
  open();
  start();
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return restarting.load(); }));
  // Stopping may have to wait for the blocked restart, so it runs on its own thread and leaves
  // this one free to open the gate.
  std::thread consumer([&] { stop(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    std::lock_guard<std::mutex> lock(gate);
    release = true;
  }
  opened.notify_all();
  consumer.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The stop must win even though the restart's start returns true after the stop was requested.
  EXPECT_FALSE(fake->streamingNow);
  const int grabs = fake->grabCalls;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(fake->grabCalls, grabs);
}

TEST_F(StereoCameraLifecycle, TraceLineOfAGrabbedPair)
{
  LogFile log("6");
  open();
  // The timestamp is in nanoseconds, so 5000000123 is logged as 5.000000123, and the line status
  // 10 is logged in hexadecimal as a.
  fake->setPairValues(5000000123ull, 10);
  fake->script({true});
  fake->setFallback(Fallback::Hold);
  start();
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count == 1; }));
  EXPECT_EQ(log.count("TRACE",
                      "Grabbed image ts=5.000000123, gamma=1, exp=0 s, gain=0 dB, noise=0, line_status_all=a"),
            1)
      << log.text();
  EXPECT_EQ(log.count("TRACE", "Started working on raw images ts=5.000000123"), 1);
}
