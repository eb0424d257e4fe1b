// The primal-dual smoothing on the worker threads from several callers at
// once, repeated on images of many sizes: every result must equal that of
// the plain passes on one thread.
#include "disparity_test_util.h"

#include <qzimage_smoothing/image_smoothing_primal_dual_cpu.h>
#include <qzimage_smoothing/primal_dual_rows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace
{

// The planes are stored row by row, width * height values each.
struct SmoothInput
{
  int width, height;
  std::vector<float> disparity, error, confidence;
};

SmoothInput makeInput(int w, int h, unsigned int seed)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  SmoothInput in{w, h, {}, {}, {}};
  for (int i = 0; i < w * h; i++)
  {
    const float r = unit(random);
    // Columns right of w / 2 lie 20 higher. The draw that picks holes is also the noise, so valid
    // pixels get 0.1 to 1 added.
    in.disparity.push_back(r < 0.1f ? std::numeric_limits<float>::infinity() : 10.0f + 20.0f * (i % w > w / 2) + r);
    in.error.push_back(0.2f + 2.0f * unit(random));
    in.confidence.push_back(unit(random));
  }
  return in;
}

// Each call owns its smoother and output, so callers on different threads share only the constant
// input.
std::vector<float> smoothed(const SmoothInput& in)
{
  qzimage_smoothing::ImageSmoothingPrimalDualCPU s;
  s.init();
  s.setIterations(18);
  s.setMinEnergyChange(0.0f);
  s.setGamma(0.7f);
  s.setDelta(0.4f);
  std::vector<float> out(in.disparity.size());
  s.smooth(in.disparity.data(), in.error.data(), in.confidence.data(), out.data(), in.width, in.height, nullptr);
  return out;
}

}

TEST(PrimalDualStress, CallersAtOnceEqualThePlainPassesOnOneThread)
{
  std::vector<SmoothInput> inputs;
  std::vector<std::vector<float>> expected;
  {
    disparitytest::WorkerThreads threads(1);
    qzimage_smoothing::setPrimalDualVectorCodeAllowed(false);
    for (unsigned int seed = 1; seed <= 8; seed++)
    {
      // Seed 1 gives 46 x 12, seed 5 a single row of 194 (5 % 5 is 0), seed 8 gives 305 x 34.
      inputs.push_back(makeInput(static_cast<int>(9 + 37 * seed), static_cast<int>(1 + 11 * (seed % 5)), seed));
      expected.push_back(smoothed(inputs.back()));
    }
    // Switched back before any caller starts, so the setting does not change under a running
    // smoother.
    qzimage_smoothing::setPrimalDualVectorCodeAllowed(true);
  }

  for (int n : {3, 8})
  {
    disparitytest::WorkerThreads threads(n);
    // One slot per caller: each thread writes only its own, so no lock is needed.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; c++)
    {
      // c is copied because the loop goes on changing it; the rest is captured by reference and
      // outlives the threads, which are joined below.
      callers.emplace_back([&, c] {
        for (int round = 0; round < 3; round++)
        {
          for (size_t k = 0; k < inputs.size(); k++)
          {
            // Caller c starts at input c, so the callers tend to smooth different sizes at the
            // same time.
            const std::vector<float> out = smoothed(inputs[(k + c) % inputs.size()]);
            const std::vector<float>& want = expected[(k + c) % inputs.size()];
            mismatches[c] += std::memcmp(out.data(), want.data(), out.size() * sizeof(float)) != 0 ? 1 : 0;
          }
        }
      });
    }
    for (std::thread& t : callers)
    {
      // The counts may be read only after the join, and destroying a thread that is still joinable
      // would end the program.
      t.join();
    }
    for (int c = 0; c < 4; c++)
    {
      EXPECT_EQ(mismatches[c], 0) << "caller " << c << ", " << n << " workers";
    }
  }
}
