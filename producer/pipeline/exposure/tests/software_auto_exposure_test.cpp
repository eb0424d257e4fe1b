#include "fake_exposure_device.h"

#include <pipeline/exposure/software_auto_exposure.h>

#include <support/scoped_logger.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace GenTLCore::qz_depth_engine;
using exposuretest::FakeExposureDevice;

namespace {

// 40 x 25 pixels: 999 of value v and one of value top, so that the 99.9 %
// value is top and the mean about v.
gimage::Image<unsigned char> scene(unsigned char v, unsigned char top)
{
  gimage::Image<unsigned char> image(40, 25, 1);
  std::fill(&image[0][0][0], &image[0][0][0] + 1000, v);
  image[0][24][39] = top;
  return image;
}

struct Pairs
{
  std::shared_ptr<RawImagePair> raw;
  std::shared_ptr<RectifiedImagePair> rectified;
};

// A pair whose rectified images are missing (width 0), so that the raw left
// image is measured.
Pairs pairOf(const gimage::Image<unsigned char>& left, float exposureTime, float gain, bool out1 = false,
             uint32_t out1Source = 0)
{
  auto pool = std::make_shared<ImagePool<unsigned char>>();
  Pairs p;
  p.raw = std::make_shared<RawImagePair>(pool);
  *p.raw->left = left;
  p.raw->exposureTime = exposureTime;
  p.raw->gain = gain;
  p.raw->lineStatusAll = out1 ? 1 : 0;
  p.raw->lineSource = out1Source;
  p.rectified = std::make_shared<RectifiedImagePair>(pool, p.raw);
  return p;
}

struct Control
{
  FakeExposureDevice device;
  SoftwareAutoExposure ae;

  Control(float exposure, float gain, float autoMax, float gainMax = 24.0f) : ae(1e-5f, 0.0f, gainMax, exposure, gain)
  {
    device.exposureTime = exposure;
    device.gain = gain;
    ae.exposureTimeAutoMax = autoMax;
  }

  Pairs step(const gimage::Image<unsigned char>& image, uint32_t mode = ExposureAutoContinuous, bool out1 = false,
             uint32_t source = 0)
  {
    Pairs p = pairOf(image, ae.requestedExposureTime, ae.requestedGain, out1, source);
    ae.softwareStep(device, *p.raw, *p.rectified, mode);
    return p;
  }
};

} // namespace

TEST(SoftwareAutoExposure, OnTargetNothingChangesAndTwoPairsPass)
{
  const std::string log = qztest::TempPath("ae.log");
  std::remove(log.c_str());
  qztest::ScopedLogger logger("6", log.c_str());

  Control c(0.01f, 0.0f, 0.04f);
  c.ae.autoExposureChanged = false;
  const Pairs p = c.step(scene(128, 248));
  EXPECT_TRUE(c.device.calls.empty());
  EXPECT_EQ(2, c.ae.getSkipCount());
  EXPECT_NEAR(128.12f / 256, p.rectified->brightness, 1e-4);
  EXPECT_NE(std::string::npos, qztest::ReadFile(log).find("percentile=248, out1_reduction=1, requested exp=0.01 s, requested gain=0 dB"));

  // The next two pairs are not measured, however dark; the third is.
  c.step(scene(5, 10));
  c.step(scene(5, 10));
  EXPECT_TRUE(c.device.calls.empty());
  c.step(scene(5, 10));
  EXPECT_EQ(1, c.device.count("setExposureTime"));
  EXPECT_EQ(10, c.ae.getSettleCount() + 1);
  std::remove(log.c_str());
}

TEST(SoftwareAutoExposure, MeanLimits)
{
  const struct
  {
    float min, max;
    unsigned char value;
    float limit; // the mean limit that decides; 0: none
  } cases[] = {
    {0.25f, 0.75f, 128, 0.0f},     // inside the limits: the 99.9 % value decides
    {0.25f, 0.75f, 220, 191.25f},  // above
    {0.25f, 0.75f, 40, 63.75f},    // below
    {0.6f, 0.5f, 140, 127.5f},     // max below min: both limits are 255 x max
    {0.6f, 0.5f, 100, 127.5f},
  };
  for (const auto& k : cases) {
    Control c(0.01f, 0.0f, 1.0f, 0.0f);
    c.ae.exposureAutoAverageMin = k.min;
    c.ae.exposureAutoAverageMax = k.max;
    c.step(scene(k.value, 248));
    const float mean = (999.0f * k.value + 248) / 1000;
    const float expected = k.limit > 0.0f ? 0.01f * k.limit / mean : 0.01f;
    EXPECT_NEAR(expected, c.ae.effectiveExposure, 1e-6) << k.min << " " << k.max << " " << int(k.value);
  }
}

TEST(SoftwareAutoExposure, GainInStepsOf6dB)
{
  // A dark scene asks for 6.2 times the exposure (0.062 s).
  const gimage::Image<unsigned char> dark = scene(20, 40);

  Control continuous(0.01f, 0.0f, 0.1f);
  continuous.step(dark);
  EXPECT_NEAR(0.062f, continuous.device.exposureTime, 1e-5);
  EXPECT_EQ(0.0f, continuous.device.gain);

  // With Out1 modes the exposure time stays at 30 ms at most: two steps of gain.
  for (uint32_t mode : {ExposureAutoAdaptiveOut1, ExposureAutoOut1High}) {
    Control c(0.01f, 0.0f, 0.1f);
    c.step(dark, mode, true);
    EXPECT_NEAR(0.0155f, c.device.exposureTime, 1e-5) << mode;
    EXPECT_EQ(12.0f, c.device.gain) << mode;
  }

  // 7.5 dB start from round(7.5 / 6) x 6 = 6 dB.
  Control odd(0.01f, 7.5f, 0.02f);
  odd.step(scene(128, 248));
  EXPECT_EQ(6.0f, odd.device.gain);
  EXPECT_NEAR(0.01f * std::pow(10.0f, 7.5f / 20) / std::pow(10.0f, 0.3f), odd.device.exposureTime, 1e-6);

  // Black: as much gain as allowed (18 of at most 20 dB) and the longest time.
  Control black(0.01f, 0.0f, 0.04f, 20.0f);
  black.step(scene(0, 0));
  EXPECT_EQ(18.0f, black.device.gain);
  EXPECT_EQ(0.04f, black.device.exposureTime);
  EXPECT_EQ(0.04f, black.device.shownExposure);
  EXPECT_EQ(18.0f, black.device.shownGain);
  // A jump of more than 1 dB arms the check of synchronous changes.
  EXPECT_TRUE(black.ae.getSyncCheck());
}

TEST(SoftwareAutoExposure, ProjectorOnOut1)
{
  // Out1 follows the exposure of every other pair (ExposureAlternateActive).
  Control c(0.004f, 0.0f, 0.1f);
  const uint32_t alternate = 3;
  c.step(scene(128, 248), ExposureAutoContinuous, true, alternate); // lit: 4 ms is right
  EXPECT_TRUE(c.device.calls.empty());
  c.step(scene(128, 248), ExposureAutoContinuous, false, alternate);
  c.step(scene(128, 248), ExposureAutoContinuous, true, alternate);

  // Unlit, the scene needs 8 ms: the projector adds 1/4 ms - 1/8 ms.
  const Pairs p = c.step(scene(62, 124), ExposureAutoContinuous, false, alternate);
  EXPECT_FLOAT_EQ(125.0f, c.ae.getOut1Contribution());
  EXPECT_FLOAT_EQ(0.5f, c.ae.getOut1Factor());
  EXPECT_FLOAT_EQ(0.5f, p.rectified->out1Reduction);

  // Unlit pairs never change the exposure.
  for (int i = 0; i < 12; ++i)
    c.step(scene(10, 20), ExposureAutoContinuous, false, alternate);
  EXPECT_TRUE(c.device.calls.empty());
}

TEST(SoftwareAutoExposure, SynchronousChangeCheck)
{
  const std::string log = qztest::TempPath("aesync.log");
  std::remove(log.c_str());
  qztest::ScopedLogger logger("5", log.c_str());

  SoftwareAutoExposure ae(1e-5f, 0.0f, 24.0f, 0.01f, 6.0f);
  const gimage::Image<unsigned char> image = scene(128, 248);
  ae.setSyncCheck(true);
  EXPECT_TRUE(ae.checkSync(*pairOf(image, 0.005f, 0.0f).raw)); // neither value yet
  EXPECT_TRUE(ae.getSyncCheck());
  EXPECT_FALSE(ae.checkSync(*pairOf(image, 0.01f, 8.0f).raw)); // the time, not the gain
  EXPECT_FALSE(ae.getSyncCheck());
  EXPECT_TRUE(ae.checkSync(*pairOf(image, 0.01f, 8.0f).raw)); // no longer checked
  EXPECT_NE(std::string::npos,
            qztest::ReadFile(log).find("Skipping images, because exposure time and gain change was not applied synchroneous"));

  ae.setSyncCheck(true);
  EXPECT_TRUE(ae.checkSync(*pairOf(image, 0.01005f, 6.5f).raw)); // both
  EXPECT_FALSE(ae.getSyncCheck());
  std::remove(log.c_str());
}

TEST(SoftwareAutoExposure, NothingToMeasure)
{
  // An empty image, or no effective exposure: no measurement and no change.
  Control empty(0.01f, 0.0f, 0.04f);
  const Pairs p = empty.step(gimage::Image<unsigned char>());
  EXPECT_TRUE(empty.device.calls.empty());
  EXPECT_EQ(-255.0f / 256, p.rectified->brightness);

  Control zero(0.0f, 0.0f, 0.04f);
  const Pairs q = zero.step(scene(20, 40));
  EXPECT_TRUE(zero.device.calls.empty());
  EXPECT_FALSE(std::isnan(q.rectified->brightness));
  EXPECT_FALSE(q.rectified->autoExposureAdapting);
}

TEST(SoftwareAutoExposure, OffMeasuresOnly)
{
  Control c(0.01f, 0.0f, 0.04f);
  Pairs p = c.step(scene(64, 70), ExposureAutoOff);
  EXPECT_TRUE(c.device.calls.empty());
  EXPECT_NEAR((999.0f * 64 + 70) / 1000 / 256, p.rectified->brightness, 1e-5);

  // Out1 low with a source that switches it: not measured.
  p = c.step(scene(200, 220), ExposureAutoOff, false, 3);
  EXPECT_NEAR((999.0f * 64 + 70) / 1000 / 256, p.rectified->brightness, 1e-5);
  EXPECT_TRUE(c.device.calls.empty());
}

TEST(SoftwareAutoExposure, CamerasWithTheirOwnControl)
{
  FakeExposureDevice device;
  SoftwareAutoExposure ae(1e-5f, 0.0f, 24.0f, 0.01f, 0.0f);
  Pairs p = pairOf(scene(1, 2), 0.0123f, 4.5f);
  p.raw->brightness = 0.4f;
  p.raw->out1Reduction = 0.25f;
  p.raw->autoExposureAdapting = true;

  ae.deviceStep(device, *p.raw, *p.rectified);
  EXPECT_EQ(-1.0f, device.shownExposure); // their control is off
  EXPECT_EQ(0.4f, p.rectified->brightness);
  EXPECT_EQ(0.25f, p.rectified->out1Reduction);
  EXPECT_TRUE(p.rectified->autoExposureAdapting);

  device.exposureAuto = 1;
  ae.deviceStep(device, *p.raw, *p.rectified);
  EXPECT_EQ(0.0123f, device.shownExposure);
  EXPECT_EQ(4.5f, device.shownGain);
  EXPECT_TRUE(device.calls.empty());
}
