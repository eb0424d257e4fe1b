/*
 * Drives HdrExposureMode through its life with a fake device: the switch to the sequencer, the
 * collection of exposure series, their fusion and the return to another mode. A fixture connects
 * it to a listener that counts wait images and a callback that counts drains, so each test can see
 * these side effects beside the returned pairs. seriesStep gives a null pointer until a series is
 * complete. The tests of the switch hold the device back until a wait image has arrived, as these
 * come in while the caller is still blocked.
 */
#include "fake_exposure_device.h"

#include <pipeline/exposure/hdr_exposure_mode.h>

#include <support/scoped_logger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <stdexcept>

using namespace GenTLCore::qz_depth_engine;
using exposuretest::FakeExposureDevice;

namespace {

using Pair = std::shared_ptr<const RawImagePair>;

// The right half is brighter by 4.0. With the factor 40 of the left image, 24 ms clips that half
// at 255, while 0.375 ms keeps it below 20, so the images of a series really differ in what they
// show.
gimage::Image<unsigned char> exposureImage(long w, long h, int planes, double exposure)
{
  gimage::Image<unsigned char> image(w, h, planes);
  for (int p = 0; p < planes; ++p)
    for (long y = 0; y < h; ++y)
      for (long x = 0; x < w; ++x) {
        const double r = 0.2 + 0.8 * ((x * 3 + y * 5 + p) % 17) / 17.0 + (x > w / 2 ? 4.0 : 0.0);
        image[p][y][x] = static_cast<unsigned char>(std::min(255.0, r * exposure * 255.0));
      }
  return image;
}

struct Fixture
{
  FakeExposureDevice device;
  SoftwareAutoExposure exposure{1e-5f, 0.0f, 24.0f, 0.01f, 0.0f};
  WaitImagePublisher::Listeners listeners;
  // Atomic because wait images are counted while enableSequencer still blocks its caller, hence
  // from another thread.
  std::atomic<int> waitImages{0};
  std::atomic<int> drains{0};
  std::shared_ptr<ImagePool<unsigned char>> pool = std::make_shared<ImagePool<unsigned char>>();
  // Declared last: it is built after the listeners and counters it uses and destroyed before them.
  HdrExposureMode hdr;

  explicit Fixture(int length, bool enabled = false) :
    hdr(length, enabled, 0.01f, 0.0f, listeners, [this] { ++drains; }, qzimage::HighDynamicRangeFusion(true))
  {
    listeners.add([this](const std::shared_ptr<const RectifiedImagePair>& p) {
      if (p->raw->waitImage)
        ++waitImages;
    });
  }

  // Gain, gamma, noise, line source and test flag get distinctive values so that a fused pair
  // shows whether they were carried over. Left and right use different brightness factors, so
  // mixed-up sides would be noticed.
  Pair pair(uint64_t timestamp, float exposureTime, bool out1 = false, long w = 24, long h = 16)
  {
    auto p = std::make_shared<RawImagePair>(pool);
    p->timestamp = timestamp;
    p->exposureTime = exposureTime;
    p->gain = 1.5f;
    p->gamma = 1.2f;
    p->noise = 0.7f;
    p->lineStatusAll = out1 ? 1 : 0;
    p->lineSource = 3;
    p->test = true;
    *p->left = exposureImage(w, h, 1, exposureTime * 40);
    *p->right = exposureImage(w, h, 1, exposureTime * 35);
    return p;
  }
};

} // namespace

TEST(HdrExposureMode, SwitchingOnDropsThePairsAndShowsWaitImages)
{
  Fixture f(3);
  // Ending the switch on the first wait image, not after a fixed time, keeps the test independent
  // of the publishing interval.
  f.device.switchUntil = [&f] { return f.waitImages >= 1; };
  f.device.exposureTime = 0.02f;
  f.device.gain = 6.0f;
  f.exposure.setSyncCheck(true);

  EXPECT_EQ(nullptr, f.hdr.seriesStep(f.device, f.exposure, f.pair(1, 0.02f)));
  EXPECT_EQ(1, f.device.count("enableSequencer"));
  EXPECT_EQ(1, f.drains);
  EXPECT_GE(f.waitImages, 1);
  EXPECT_TRUE(f.hdr.isSequencerEnabled());
  EXPECT_FALSE(f.exposure.getSyncCheck());

  // The publisher is gone with the switch.
  const int shown = f.waitImages;
  // Time for a publisher that is still running to show itself by raising the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(shown, f.waitImages);

  // Back in mode Continuous: the values the cameras had when HDR started.
  f.device.exposureTime = 0.024f;
  // The device now reports 24 ms, as in the middle of a series, so 20 ms can only come from the
  // values kept at the switch.
  f.hdr.endStep(f.device, f.exposure, ExposureAutoContinuous);
  EXPECT_EQ(0.02f, f.device.exposureTime);
  EXPECT_EQ(6.0f, f.device.gain);
  EXPECT_FALSE(f.device.sequencer);
  EXPECT_FALSE(f.hdr.isSequencerEnabled());
  EXPECT_EQ(0.02f, f.exposure.requestedExposureTime);
  EXPECT_EQ(6.0f, f.exposure.requestedGain);
  // 6 dB is a factor of 10^(6 / 20) = 10^0.3, about 2, which makes 20 ms count as about 40 ms at 0
  // dB.
  EXPECT_FLOAT_EQ(0.02f * std::pow(10.0f, 0.3f), f.exposure.effectiveExposure);
  EXPECT_EQ(0.02f, f.device.shownExposure);
  EXPECT_EQ(2, f.exposure.getSkipCount());
  // One drain for switching on and one for switching off.
  EXPECT_EQ(2, f.drains);
}

TEST(HdrExposureMode, EndInModeOffTakesTheRegisters)
{
  // The sequencer counts as enabled from the start, with 10 ms and 0 dB as start values. The
  // registers differ from both, so the source of the result is clear.
  Fixture f(3, true);
  f.device.exposureRegister = 0.007f;
  f.device.gainRegister = 2.0f;
  f.hdr.endStep(f.device, f.exposure, ExposureAutoOff);
  EXPECT_EQ(0.007f, f.device.exposureTime);
  EXPECT_EQ(2.0f, f.device.gain);
  EXPECT_EQ(0.007f, f.exposure.requestedExposureTime);
}

TEST(HdrExposureMode, ACompleteSeriesBecomesOneFusedPair)
{
  Fixture f(3, true);
  const Pair a = f.pair(1000000000ull, 0.024f);
  const Pair b = f.pair(1040000000ull, 0.003f);
  // Only 0.05 ms from the exposure of b, which is close enough to count as the same.
  const Pair b2 = f.pair(1060000000ull, 0.00305f);
  const Pair c = f.pair(1080000000ull, 0.000375f);

  EXPECT_EQ(nullptr, f.hdr.seriesStep(f.device, f.exposure, a));
  EXPECT_EQ(nullptr, f.hdr.seriesStep(f.device, f.exposure, b));
  EXPECT_EQ(nullptr, f.hdr.seriesStep(f.device, f.exposure, b2)); // the same exposure: replaces b
  EXPECT_EQ(2u, f.hdr.getSeries(false).size());
  const Pair fused = f.hdr.seriesStep(f.device, f.exposure, c);
  ASSERT_NE(nullptr, fused);
  EXPECT_TRUE(f.hdr.getSeries(false).empty());

  EXPECT_EQ(1000000000ull, fused->timestamp);
  // From the first timestamp to the end of the last exposure: 1.08 s - 1.00 s + 0.000375 s =
  // 0.080375 s.
  EXPECT_FLOAT_EQ(0.080375f, fused->exposureTime);
  EXPECT_EQ(1.5f, fused->gain);
  EXPECT_EQ(1.2f, fused->gamma);
  EXPECT_EQ(0.7f, fused->noise);
  EXPECT_EQ(3u, fused->lineSource);
  EXPECT_TRUE(fused->test);
  EXPECT_FALSE(fused->waitImage);
  EXPECT_EQ(-1.0f, fused->brightness);
  EXPECT_EQ(f.pool, fused->pool);

  // Left and right are each the fusion of their own images.
  qzimage::HighDynamicRangeFusion direct(true);
  // The expected images are fused from b2, not b, so this also proves that the replaced pair left
  // no trace in the result.
  for (bool left : {true, false}) {
    const gimage::Image<unsigned char>* in[3] = {(left ? a->left : a->right).get(), (left ? b2->left : b2->right).get(),
                                                 (left ? c->left : c->right).get()};
    gimage::Image<unsigned char> expected;
    direct.fuse(expected, in, 3, 1.0f);
    const gimage::Image<unsigned char>& got = left ? *fused->left : *fused->right;
    ASSERT_EQ(expected.getWidth(), got.getWidth());
    EXPECT_TRUE(std::equal(&expected[0][0][0], &expected[0][0][0] + 24 * 16, &got[0][0][0])) << left;
  }
  EXPECT_EQ(0, f.waitImages);
}

// Pairs with Out1 low and high are collected separately. With a length of 2, the high pairs of 150
// and 250 complete their series although a low pair came first.
TEST(HdrExposureMode, TwoSeriesForOut1AndNoOlderPairsAfterAFusion)
{
  const std::string log = qztest::TempPath("hdrmode.log");
  std::remove(log.c_str());
  {
    qztest::ScopedLogger logger("5", log.c_str());
    Fixture f(2, true);
    EXPECT_EQ(nullptr, f.hdr.seriesStep(f.device, f.exposure, f.pair(100, 0.024f, false)));
    EXPECT_EQ(nullptr, f.hdr.seriesStep(f.device, f.exposure, f.pair(150, 0.003f, true)));
    const Pair fused = f.hdr.seriesStep(f.device, f.exposure, f.pair(250, 0.024f, true));
    ASSERT_NE(nullptr, fused);
    EXPECT_EQ(1u, fused->lineStatusAll);
    // The fused pair bears the earliest timestamp of its series, not that of the pair which
    // completed it.
    EXPECT_EQ(150u, fused->timestamp);
    // The low pair of 100 would come after the fused pair of 150.
    EXPECT_TRUE(f.hdr.getSeries(false).empty());
    // Had the low pair of 100 stayed, this one would complete its series and give a fused pair of
    // 100 after that of 150.
    EXPECT_EQ(nullptr, f.hdr.seriesStep(f.device, f.exposure, f.pair(300, 0.003f, false)));
    EXPECT_EQ(1u, f.hdr.getSeries(false).size());

    // A change of the Out1 source starts both series anew.
    f.hdr.clearSeries();
    EXPECT_TRUE(f.hdr.getSeries(false).empty());
  }
  EXPECT_NE(std::string::npos, qztest::ReadFile(log).find("Skipped 1 images to avoid out of order timestamps"));
  std::remove(log.c_str());
}

// A series length of 0 stands for cameras without a sequencer. Only the HDR mode is replaced then;
// the other modes pass unchanged.
TEST(HdrExposureMode, WithoutASequencerHdrRunsAsContinuous)
{
  const std::string log = qztest::TempPath("hdrnone.log");
  std::remove(log.c_str());
  {
    qztest::ScopedLogger logger("3", log.c_str());
    Fixture none(0);
    EXPECT_EQ(ExposureAutoContinuous, none.hdr.effectiveMode(ExposureAutoHDR));
    // Asked a second time on purpose: the warning must appear in the log just once.
    EXPECT_EQ(ExposureAutoContinuous, none.hdr.effectiveMode(ExposureAutoHDR));
    EXPECT_EQ(ExposureAutoOff, none.hdr.effectiveMode(ExposureAutoOff));
    EXPECT_EQ(ExposureAutoOut1High, none.hdr.effectiveMode(ExposureAutoOut1High));

    Fixture three(3);
    EXPECT_EQ(ExposureAutoHDR, three.hdr.effectiveMode(ExposureAutoHDR));
  }
  const std::string text = qztest::ReadFile(log);
  const std::string warning = "HDR exposure mode is not available for these cameras, using Continuous instead";
  const size_t first = text.find(warning);
  ASSERT_NE(std::string::npos, first);
  EXPECT_EQ(std::string::npos, text.find(warning, first + 1));
  EXPECT_NE(std::string::npos, text.find("[WARN]"));
  std::remove(log.c_str());
}

TEST(HdrExposureMode, AFailedSwitchStopsTheWaitImages)
{
  // Fails only after the wait images have begun, so that there is a running publisher to stop when
  // the exception leaves seriesStep.
  struct FailingDevice : FakeExposureDevice
  {
    void enableSequencer() override
    {
      awaitSwitch();
      throw std::runtime_error("camera lost");
    }
  };

  Fixture f(3);
  FailingDevice device;
  device.switchUntil = [&f] { return f.waitImages >= 1; };
  EXPECT_THROW(f.hdr.seriesStep(device, f.exposure, f.pair(1, 0.02f)), std::runtime_error);
  // The state must not claim a sequencer that was never switched on.
  EXPECT_FALSE(f.hdr.isSequencerEnabled());
  const int shown = f.waitImages;
  EXPECT_GE(shown, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // An unchanged count shows that the publisher ended on the error path too.
  EXPECT_EQ(shown, f.waitImages);
}
