// The exposure control and the HDR exposure mode inside the running
// StereoCamera.
#include "pipeline_fixture.h"

#include <pipeline/exposure/software_auto_exposure.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace qztest;

namespace {

// A driver with a sequencer: while it is on, the pairs cycle through the
// exposure times 24, 3 and 0.375 ms; pairs are 40 ms apart.
class SequencerDevice : public FakeStereoDevice
{
public:
  std::atomic<bool> sequencerOn{false};
  std::atomic<int> enables{0};
  std::atomic<int> disables{0};
  std::atomic<float> disabledWith{0.0f};

  bool isSequencerSupported() override { return true; }
  int initHdrSequence() override { return 3; }
  bool isSequencerEnabled() override { return sequencerOn; }
  void enableSequencer() override
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(60)); // the cameras restart
    sequencerOn = true;
    ++enables;
  }
  void disableSequencer(float seconds) override
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    sequencerOn = false;
    exposureTime = seconds;
    disabledWith = seconds;
    ++disables;
  }

  std::shared_ptr<RawImagePair> grabImagePair() override
  {
    std::shared_ptr<RawImagePair> p = FakeStereoDevice::grabImagePair();
    if (p) {
      const uint64_t n = frames++;
      static const float cycle[3] = {0.024f, 0.003f, 0.000375f};
      p->timestamp = 1000000000ull + n * 40000000ull;
      p->exposureTime = sequencerOn ? cycle[n % 3] : exposureTime.load();
      p->gain = gain;
    }
    return p;
  }

private:
  std::atomic<uint64_t> frames{0};
};

int countPairs(PairSink& sink, bool waitImages)
{
  std::lock_guard<std::mutex> lock(sink.mutex);
  return static_cast<int>(std::count_if(sink.pairs.begin(), sink.pairs.end(),
                                        [waitImages](const std::shared_ptr<const RectifiedImagePair>& p) {
                                          return p->raw->waitImage == waitImages;
                                        }));
}

// A pair of cameras that run their own exposure control and HDR mode.
class DeviceHdrDevice : public FakeStereoDevice
{
public:
  std::atomic<int> exposureAuto{1};

  bool isAutoExposureSupported() override { return true; }
  bool isHdrSupported() override { return true; }
  int getExposureAuto() override { return exposureAuto; }
  void setExposureAuto(int value) override { exposureAuto = value; }
};

using StereoCameraExposure = PipelineTest;
using StereoCameraHdr = PipelineTestOf<SequencerDevice>;
using StereoCameraDeviceHdr = PipelineTestOf<DeviceHdrDevice>;

} // namespace

TEST_F(StereoCameraExposure, DarkSceneGetsMoreExposureAndTheRegistersFollow)
{
  open();
  fake->setFallback(Fallback::Pair);
  start();
  // The fake's images are dark (at most 57): exposure and gain go up.
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return fake->exposureTime > 0.0051f || fake->gain > 0.0f; }));
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] {
    return std::fabs(map->getFloat32(Reg::ExposureTimeReg) - fake->exposureTime * 1e6f) < 1.0f &&
           map->getFloat32(Reg::GainReg) == fake->gain;
  }));
  EXPECT_EQ(0.0f, std::fmod(fake->gain.load(), 6.0f));
  // The exposure control runs before its pair is published.
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.last() != nullptr; }));
  EXPECT_GT(sink.last()->brightness, 0.0f);
}

TEST_F(StereoCameraExposure, HdrWithoutASequencerRunsAsContinuous)
{
  LogFile log("3");
  open();
  map->setUInt32(Reg::ExposureAutoReg, GenTLCore::qz_depth_engine::ExposureAutoHDR, false);
  fake->setFallback(Fallback::Pair);
  start();
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return countPairs(sink, false) >= 5; }));
  // The register keeps the mode the consumer chose.
  EXPECT_EQ(4u, map->getUInt32(Reg::ExposureAutoReg));
  EXPECT_FALSE(map->getBool(Reg::ExposureAutoHDRAvailableReg));
  EXPECT_EQ(0, countPairs(sink, true));
  EXPECT_EQ(1, log.count("WARN", "HDR exposure mode is not available for these cameras, using Continuous instead"));
}

TEST_F(StereoCameraDeviceHdr, HdrOfCamerasThatControlTheirExposureRunsWithoutAWarning)
{
  LogFile log("3");
  open();
  EXPECT_TRUE(map->getBool(Reg::ExposureAutoHDRAvailableReg));
  map->setUInt32(Reg::ExposureAutoReg, GenTLCore::qz_depth_engine::ExposureAutoHDR, false);
  EXPECT_EQ(4, fake->exposureAuto);
  fake->setFallback(Fallback::Pair);
  start();
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return countPairs(sink, false) >= 5; }));
  EXPECT_EQ(0, countPairs(sink, true));
  EXPECT_EQ(4, fake->exposureAuto);
  EXPECT_EQ(0, log.count("WARN", "HDR exposure mode is not available for these cameras, using Continuous instead"));
}

TEST_F(StereoCameraHdr, SeriesAreFusedAndTheSwitchesShowWaitImages)
{
  fake->exposureTime = 0.008f;
  fake->gain = 6.0f;
  open();
  EXPECT_TRUE(map->getBool(Reg::ExposureAutoHDRAvailableReg));
  map->setUInt32(Reg::ExposureAutoReg, GenTLCore::qz_depth_engine::ExposureAutoHDR, false);
  fake->setFallback(Fallback::Pair);
  start();

  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return countPairs(sink, false) >= 3; }));
  EXPECT_EQ(1, fake->enables);
  EXPECT_GE(countPairs(sink, true), 1);
  {
    // Each delivered pair is a fused series of three exposures: it spans at
    // least two frame intervals of 40 ms (more when the queue dropped a
    // pair) plus the exposure of its last pair.
    std::lock_guard<std::mutex> lock(sink.mutex);
    for (const auto& p : sink.pairs) {
      if (p->raw->waitImage)
        continue;
      bool spansFrames = false;
      for (float last : {0.024f, 0.003f, 0.000375f}) {
        const double frames = (p->raw->exposureTime - last) / 0.04;
        spansFrames = spansFrames || (frames > 1.99 && std::fabs(frames - std::round(frames)) < 1e-3);
      }
      EXPECT_TRUE(spansFrames) << p->raw->exposureTime;
      EXPECT_EQ(0u, (p->raw->timestamp - 1000000000ull) % 40000000ull);
    }
  }

  // Back to Continuous: the exposure the cameras had before HDR returns.
  map->setUInt32(Reg::ExposureAutoReg, GenTLCore::qz_depth_engine::ExposureAutoContinuous, false);
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return fake->disables == 1; }));
  EXPECT_EQ(0.008f, fake->disabledWith);
  EXPECT_FALSE(fake->sequencerOn);
  const int before = countPairs(sink, false);
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return countPairs(sink, false) > before + 3; }));
  EXPECT_EQ(1, fake->enables);
  EXPECT_EQ(1, fake->disables);
}
