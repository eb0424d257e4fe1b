/*
 * Checks the CPU primal-dual smoother on tiny images whose results can be worked out or bounded by
 * hand. Most tests take a smoother with fixed settings from one helper, pass it separate
 * disparity, error and confidence planes and inspect the output plane. The energy log is printed
 * to standard output, so tests that look at it capture the output around smooth(). The step sizes,
 * the data weight and the marking of invalid pixels are also called directly, and the marking
 * needs a size to be set first.
 */
#include <qzimage_smoothing/image_smoothing_primal_dual_cpu.h>
#include <qzimage_smoothing/primal_dual_pixel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using qzimage_smoothing::ImageSmoothingPrimalDualCPU;

namespace
{

const float inf = std::numeric_limits<float>::infinity();

// The minimum energy change of 0 keeps the energy log silent; EnergyLog raises it afterwards to
// get one.
ImageSmoothingPrimalDualCPU matcherSmoother(int iterations)
{
  ImageSmoothingPrimalDualCPU s;
  s.init();
  s.setIterations(iterations);
  s.setMinEnergyChange(0.0f);
  s.setGamma(0.7f);
  s.setDelta(0.4f);
  return s;
}

TEST(PrimalDual, StepSizes)
{
  struct Case
  {
    float gamma, delta, tau, sigma, theta, floor;
  };
  // The figures fit mu = 2 * sqrt(gamma * delta / 8), tau = mu / (2 * gamma), sigma = mu / (2 *
  // delta) and theta = 1 / (1 + mu). For 0.7 and 0.4: sqrt(0.035) = 0.187083, mu = 0.374166, tau =
  // 0.267261, sigma = 0.467707, theta = 0.727714.
  const Case cases[] = {
    {0.7f, 0.4f, 0.267261f, 0.467707f, 0.727714f, 1.187083f},
    {0.6f, 0.4f, 0.288675f, 0.433013f, 0.742716f, 1.173205f},
  };
  for (const Case& c : cases)
  {
    ImageSmoothingPrimalDualCPU s;
    s.setGamma(c.gamma);
    s.setDelta(c.delta);
    s.computeStepSizes();
    EXPECT_NEAR(s.getTau(), c.tau, 1e-6);
    EXPECT_NEAR(s.getSigma(), c.sigma, 1e-6);
    EXPECT_NEAR(s.getTheta(), c.theta, 1e-6);
    EXPECT_NEAR(1.0f + s.getSigma() * s.getDelta(), c.floor, 1e-6);
    // mu = 2 * tau * gamma
    EXPECT_NEAR(2 * s.getTau() * c.gamma, c.gamma == 0.7f ? 0.374166f : 0.346410f, 1e-6);
  }
}

TEST(PrimalDual, ZeroIterationsReturnPreparedInput)
{
  ImageSmoothingPrimalDualCPU s = matcherSmoother(0);
  const std::vector<float> d = {0.0f, 5.5f, inf, -inf, std::nanf(""), 12.0f};
  const std::vector<float> c(6, 1.0f);
  std::vector<float> out(6, -1.0f);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(s.smooth(d.data(), nullptr, c.data(), out.data(), 3, 2, nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Zero marks an invalid pixel inside the smoother, so a true disparity of 0 is lifted to a tiny
  // positive value. Both infinities and NaN come back as +infinity.
  EXPECT_FLOAT_EQ(out[0], 1e-8f);
  EXPECT_EQ(out[1], 5.5f);
  EXPECT_EQ(out[2], inf);
  EXPECT_EQ(out[3], inf);
  EXPECT_EQ(out[4], inf);
  EXPECT_EQ(out[5], 12.0f);
}

// The weight is confidence * gamma * (minError / error)^2, with errors below minError raised to
// it. Error 0.3 counts as 0.5 and gives 0.5 * 0.7 = 0.35; error 1 gives 0.7 * 0.25 = 0.175.
TEST(PrimalDual, DataWeight)
{
  EXPECT_NEAR(qzimage_smoothing::dataWeight(1.0f, nullptr, 0, 0.5f, 0.7f), 0.7f, 1e-6);
  const float error[2] = {0.3f, 1.0f};
  EXPECT_NEAR(qzimage_smoothing::dataWeight(0.5f, error, 0, 0.5f, 0.7f), 0.35f, 1e-6);
  EXPECT_NEAR(qzimage_smoothing::dataWeight(1.0f, error, 1, 0.5f, 0.7f), 0.175f, 1e-6);
}

TEST(PrimalDual, KeepsStepsAndInvalidPixelsSmoothsNoise)
{
  const int w = 12, h = 8;
  std::vector<float> d(w * h), c(w * h, 0.75f), e(w * h, 0.5f), out(w * h);
  for (int y = 0; y < h; y++)
  {
    for (int x = 0; x < w; x++)
    {
      // Two flat regions, 10 and 20, with a little noise on the left one.
      d[y * w + x] = x < 6 ? 10.0f + ((x + y) % 2 == 0 ? 0.25f : -0.25f) : 20.0f;
    }
  }
  d[3 * w + 2] = inf;
  ImageSmoothingPrimalDualCPU s = matcherSmoother(30);
  s.smooth(d.data(), e.data(), c.data(), out.data(), w, h, nullptr);
  EXPECT_EQ(out[3 * w + 2], inf);
  double noise = 0;
  for (int y = 0; y < h; y++)
  {
    for (int x = 0; x < w; x++)
    {
      const float v = out[y * w + x];
      if (x >= 6)
      {
        // The tight tolerance shows that nothing leaks over the step of about 10 into the flat
        // side.
        EXPECT_NEAR(v, 20.0f, 1e-4) << x << "," << y;
      }
      else if (std::isfinite(v))
      {
        EXPECT_NEAR(v, 10.0f, 0.3f);
        noise += std::fabs(v - 10.0f);
      }
    }
  }
  // The left region has 6 * 8 - 1 = 47 valid pixels. Their mean deviation starts at 0.25.
  EXPECT_LT(noise / (6 * h - 1), 0.2);
}

TEST(PrimalDual, EnergyLog)
{
  ImageSmoothingPrimalDualCPU s = matcherSmoother(0);
  s.setMinEnergyChange(0.25f);
  const std::vector<float> d = {1.0f, 2.0f, 3.0f, 4.0f};
  const std::vector<float> c(4, 1.0f);
  std::vector<float> out(4);
  testing::internal::CaptureStdout();
  s.smooth(d.data(), nullptr, c.data(), out.data(), 2, 2, nullptr);
  const std::string log = testing::internal::GetCapturedStdout();
  const std::string initial = log.substr(0, log.find('\n'));
  ASSERT_EQ(initial.rfind("Mean energy initial: ", 0), 0u) << log;
  const std::string energy = initial.substr(std::string("Mean energy initial: ").size());
  // Without an iteration the initial and final energies agree, and the relative change is printed
  // as the limit that was set, 0.25.
  EXPECT_EQ(log, "Mean energy initial: " + energy + "\nNumber of iterations: 0\nMean energy final: " + energy +
                   "\nMean energy rel diff: 0.25\n");

  // With iterations, the loop runs until the change is small.
  s.setIterations(1000);
  testing::internal::CaptureStdout();
  s.smooth(d.data(), nullptr, c.data(), out.data(), 2, 2, nullptr);
  const std::string more = testing::internal::GetCapturedStdout();
  EXPECT_EQ(more.find("Number of iterations: 1000"), std::string::npos) << more;
}

TEST(PrimalDual, MarkInvalidPixels)
{
  ImageSmoothingPrimalDualCPU s;
  // The entry 99 shows that indices are appended and the list is not cleared.
  std::vector<int> valid = {99};
  float d[4] = {0.0f, inf, std::nanf(""), 3.0f};
  float e[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // No size set: nothing happens.
  s.markInvalidPixels(d, e, c, &valid);
  EXPECT_EQ(valid, std::vector<int>{99});
  s.setSize(2, 2);
  s.markInvalidPixels(d, e, c, &valid);
  // Index 2 holds NaN and still counts as valid here; only the 0 and the infinity are left out.
  EXPECT_EQ(valid, (std::vector<int>{99, 2, 3}));
  EXPECT_EQ(d[1], 0.0f);
  EXPECT_EQ(e[1], 1.0f);
  EXPECT_EQ(c[0], 0.0f);
  EXPECT_EQ(c[3], 1.0f);
}

}
