// Host model of the GPU primal-dual smoother: per-pixel rules, reduction and
// the loop.
#include <qzimage_smoothing/image_smoothing_primal_dual_cuda.h>
#include <qzimage_smoothing/primaldual_gpu_pixel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace qzimage_smoothing;

// The matchers' settings: gamma 0.7, delta 0.4, threshold 2, minError 0.5.
PrimalDualKernelParameters matcherParameters()
{
  // The first three values are tau, sigma and theta for gamma 0.7 and delta 0.4. The sixth, a, is
  // gamma * minError^2 = 0.175; dataWeightGPU() divides it by the squared error.
  return {0.267261f, 0.467707f, 0.727714f, 0.4f, 2.0f, (0.7f * 0.5f) * 0.5f, 0.5f};
}

TEST(PrimalDualGpu, PixelRules)
{
  // Zero stands for invalid in the working image, so a real 0 becomes 1e-8 and +infinity becomes
  // 0.
  EXPECT_EQ(validDisparityGPU(0.0f), 1e-8f);
  EXPECT_EQ(validDisparityGPU(INFINITY), 0.0f);
  EXPECT_EQ(validDisparityGPU(-INFINITY), -INFINITY);  // only +infinity is invalid here
  EXPECT_TRUE(std::isnan(validDisparityGPU(std::nanf(""))));
  // The second argument is the input disparity: only where that was +infinity is the smoothed
  // value replaced.
  EXPECT_EQ(validResultGPU(3.0f, INFINITY), INFINITY);
  EXPECT_EQ(validResultGPU(3.0f, -INFINITY), 3.0f);

  const float confidence[] = {0.8f, 0.8f, 0.8f};
  const float error[] = {0.2f, 0.5f, 1.0f};
  const float a = matcherParameters().a;
  EXPECT_NEAR(dataWeightGPU(0, confidence, nullptr, a, 0.5f), 0.56f, 1e-6f);  // conf * a / 0.25
  // Errors 0.2 and 0.5 both count as the minimum 0.5, and a missing plane does too. The arithmetic
  // is then the same, so the results can be compared exactly.
  EXPECT_EQ(dataWeightGPU(0, confidence, error, a, 0.5f), dataWeightGPU(0, confidence, nullptr, a, 0.5f));
  EXPECT_EQ(dataWeightGPU(1, confidence, error, a, 0.5f), dataWeightGPU(0, confidence, nullptr, a, 0.5f));
  // 0.8 * 0.175 / 1^2 = 0.14.
  EXPECT_NEAR(dataWeightGPU(2, confidence, error, a, 0.5f), 0.14f, 1e-6f);

  // Gradient: only between valid pixels and below the threshold.
  const float u[] = {5.0f, 6.0f, 9.0f, 0.0f, 6.5f, 0.0f};
  // Reads u as a 3 x 2 image with rows 5, 6, 9 and 0, 6.5, 0; the zeros are invalid pixels.
  auto value = [&](unsigned long i) { return u[i]; };
  float gx, gy;
  thresholdedGradientGPU(value, 3, 2, 0, 0, 2.0f, gx, gy);
  // A small 1e-10 is added to each component of a valid pixel, so a suppressed difference reads
  // 1e-10 and not 0.
  EXPECT_FLOAT_EQ(gx, 1.0f + 1e-10f);
  EXPECT_EQ(gy, 1e-10f);  // lower neighbour invalid
  thresholdedGradientGPU(value, 3, 2, 1, 0, 2.0f, gx, gy);
  EXPECT_EQ(gx, 1e-10f);  // a step of 3
  EXPECT_FLOAT_EQ(gy, 0.5f);
  thresholdedGradientGPU(value, 3, 2, 0, 1, 2.0f, gx, gy);
  EXPECT_EQ(gx, 0.0f);  // invalid pixel
  EXPECT_EQ(gy, 1e-10f);  // last row
}

TEST(PrimalDualGpu, ReductionPlan)
{
  // One block serves up to 512 values, and the count stops at 1024. 513 values need a second
  // block; 524288 = 512 * 1024 is the last size at which blocks of 512 cover everything.
  const long cases[][2] = {{1, 1}, {512, 1}, {513, 2}, {524288, 1024}, {524289, 1024}, {4000000, 1024}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(reductionBlocks(c[0]), c[1]) << c[0];
  }
  // Beyond 524288 values the blocks stride over the image.
  std::vector<float> ones(600001, 1.0f);
  // A value skipped or counted twice would move the mean away from 1. The sum, 600001, is below
  // 2^24 and so exact in a float.
  EXPECT_EQ(getAverageHost(ones.data(), static_cast<int>(ones.size())), 1.0f);
  std::vector<float> ramp(1000);
  for (int i = 0; i < 1000; i++)
  {
    ramp[i] = static_cast<float>(i);
  }
  // The values 0 to 999 fall into two blocks and sum to 499500.
  EXPECT_FLOAT_EQ(getAverageHost(ramp.data(), 1000), 499.5f);
}

TEST(PrimalDualGpu, ZeroIterationsReturnThePreparedInput)
{
  const float d[] = {0.0f, 4.0f, INFINITY, -INFINITY};
  const float c[] = {1.0f, 1.0f, 1.0f, 1.0f};
  float out[4] = {};
  EXPECT_EQ(smoothPrimalDualGPUHost(matcherParameters(), 0, 0.0f, d, nullptr, c, out, 2, 2), 0);
  EXPECT_EQ(out[0], 1e-8f);
  EXPECT_EQ(out[1], 4.0f);
  EXPECT_EQ(out[2], INFINITY);
  // The CPU smoother turns -infinity into +infinity; here it passes through, as
  // validDisparityGPU() leaves it alone.
  EXPECT_EQ(out[3], -INFINITY);
}

TEST(PrimalDualGpu, StepsAndInvalidPixelsSurvive)
{
  const int w = 12, h = 6;
  std::vector<float> d(w * h), c(w * h, 1.0f), out(w * h);
  std::mt19937 random(4);
  std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
  for (int y = 0; y < h; y++)
  {
    for (int x = 0; x < w; x++)
    {
      d[y * w + x] = (x < 6 ? 10.0f : 20.0f) + noise(random);
    }
  }
  d[2 * w + 2] = INFINITY;
  // The return value is the number of iterations done. With a minimum energy change of 0 all 30
  // are run.
  EXPECT_EQ(smoothPrimalDualGPUHost(matcherParameters(), 30, 0.0f, d.data(), nullptr, c.data(), out.data(), w, h), 30);
  double spreadIn = 0, spreadOut = 0;
  for (int y = 0; y < h; y++)
  {
    for (int x = 0; x < w; x++)
    {
      const int i = y * w + x;
      // The hole must come back as infinity and is kept out of both sums, which it would make
      // infinite.
      if (i == 2 * w + 2)
      {
        EXPECT_EQ(out[i], INFINITY);
        continue;
      }
      const float level = x < 6 ? 10.0f : 20.0f;
      // The input noise reaches 0.2, so 0.25 leaves little room; mixing across the step of 10
      // would exceed it at once.
      EXPECT_NEAR(out[i], level, 0.25f) << x << "," << y;
      spreadIn += std::fabs(d[i] - level);
      spreadOut += std::fabs(out[i] - level);
    }
  }
  EXPECT_LT(spreadOut, spreadIn);  // the noise was flattened, the step kept
}

// First a run with limit 0 that must print nothing, then one with 0 iterations whose log can be
// foretold except for the energy itself, which is read from the first line.
TEST(PrimalDualGpu, EnergyLogOnlyWithMinEnergyChange)
{
  const float d[] = {1.0f, 1.5f, 2.0f, 2.5f};
  const float c[] = {1.0f, 1.0f, 1.0f, 1.0f};
  float out[4];
  testing::internal::CaptureStdout();
  smoothPrimalDualGPUHost(matcherParameters(), 5, 0.0f, d, nullptr, c, out, 2, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  testing::internal::CaptureStdout();
  EXPECT_EQ(smoothPrimalDualGPUHost(matcherParameters(), 0, 0.25f, d, nullptr, c, out, 2, 2), 0);
  const std::string log = testing::internal::GetCapturedStdout();
  const std::string initial = log.substr(0, log.find('\n'));
  ASSERT_EQ(initial.rfind("Mean energy initial: ", 0), 0u) << log;
  // 21 is the length of the prefix checked just above.
  const std::string energy = initial.substr(21);
  EXPECT_EQ(log, initial + "\nNumber of iterations: 0\nMean energy final: " + energy +
                   "\nMean energy rel diff: 0.25\n");

}

// The relative change of the mean energy after the last iteration, as the
// log gives it.
float lastEnergyChange(const std::string& log)
{
  const std::string key = "Mean energy rel diff: ";
  const size_t p = log.find(key);
  // Gives NaN when the line is absent, which fails the range checks on the full run. stof() stops
  // at the line end, so text after the number does no harm.
  return p == std::string::npos ? NAN : std::stof(log.substr(p + key.size()));
}

// The loop stops at the first iteration whose relative energy change lies in
// [0, minEnergyChange); one iteration less ends at the limit with a larger
// change.
TEST(PrimalDualGpu, StopsAtTheFirstSmallEnergyChange)
{
  std::vector<float> d(8 * 6), c(8 * 6, 1.0f), out(8 * 6);
  std::mt19937 random(9);
  std::uniform_real_distribution<float> value(5.0f, 15.0f);
  for (float& v : d)
  {
    v = value(random);
  }
  const float minChange = 1e-3f;

  testing::internal::CaptureStdout();
  const int count = smoothPrimalDualGPUHost(matcherParameters(), 1000, minChange, d.data(), nullptr, c.data(),
                                            out.data(), 8, 6);
  const std::string log = testing::internal::GetCapturedStdout();
  // More than one iteration is needed so that the shorter run below still has one to do. Staying
  // under 1000 shows that the energy change ended the loop and not the limit.
  ASSERT_GT(count, 1) << log;
  ASSERT_LT(count, 1000) << log;
  const float last = lastEnergyChange(log);
  EXPECT_GE(last, 0.0f) << log;
  EXPECT_LT(last, minChange) << log;
  EXPECT_NE(log.find("Number of iterations: " + std::to_string(count) + "\n"), std::string::npos) << log;

  testing::internal::CaptureStdout();
  // The same input with the limit one lower repeats the same steps, so it must use up its whole
  // limit without meeting the stop condition.
  EXPECT_EQ(smoothPrimalDualGPUHost(matcherParameters(), count - 1, minChange, d.data(), nullptr, c.data(),
                                    out.data(), 8, 6),
            count - 1);
  const std::string shorter = testing::internal::GetCapturedStdout();
  // A negative change, where the energy rose, does not count as small either.
  EXPECT_FALSE(lastEnergyChange(shorter) >= 0.0f && lastEnergyChange(shorter) < minChange) << shorter;
}

}
