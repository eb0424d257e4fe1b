// Stand-alone smoothing of a match result, and the GPU smoother's class
// against the CPU smoother.
#include <qzstereo/disparity/smoothdisparity.h>

#include <qzimage_smoothing/image_smoothing_primal_dual_cpu.h>
#include <qzimage_smoothing/image_smoothing_primal_dual_cuda.h>

#include <qzimage/gpu/gpu.h>
#include <qzimage/gpu/gpuexception.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

// A noisy plane with a few invalid pixels and a varying error plane.
gimage::Image<float> noisyResult(long w, long h, unsigned int seed)
{
  // The seed fixes the picture, so a test can build it once and compare several smoothers on the
  // same input.
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
  gimage::Image<float> r(w, h, 3);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      r[0][y][x] = 12.0f + 0.1f * x + noise(random);
      // Plane 1 runs from 0.5 to 0.95 in steps of 0.05, repeating every ten pixels along a row or
      // column.
      r[1][y][x] = 0.5f + 0.05f * ((x + y) % 10);
      // Plane 2 takes 0.25, 0.5, 0.75 and 1.0 over four columns, so passing or omitting it can
      // change the result.
      r[2][y][x] = 0.25f + 0.25f * (x % 4);
    }
  }
  // The invalid pixel has infinite disparity and zero in plane 1. It sits at row 2, column 3, so
  // the image must be at least 4 wide and 3 high.
  r[0][2][3] = INFINITY;
  r[1][2][3] = 0.0f;
  return r;
}

// Plane 0 smoothed by the CPU smoother configured as the stand-alone one.
std::vector<float> cpuSmoothed(const gimage::Image<float>& r, int iterations, bool withError)
{
  qzimage_smoothing::ImageSmoothingPrimalDualCPU s;
  s.init();
  s.setIterations(iterations);
  s.setMinEnergyChange(0.0f);
  s.setGamma(0.7f);
  s.setDelta(0.4f);
  const long n = r.getWidth() * r.getHeight();
  std::vector<float> out(n);
  // Plane 2 goes in second and plane 1 third; a null pointer in second place means no error plane.
  // Each plane is handed over as one block, which relies on its rows lying next to each other in
  // memory.
  s.smooth(&r[0][0][0], withError ? &r[2][0][0] : nullptr, &r[1][0][0], out.data(), static_cast<int>(r.getWidth()),
           static_cast<int>(r.getHeight()), nullptr);
  return out;
}

std::vector<float> plane0(const gimage::Image<float>& r)
{
  return std::vector<float>(&r[0][0][0], &r[0][0][0] + r.getWidth() * r.getHeight());
}

TEST(SmoothDisparity, RunsAtLeastOneIterationOnTheCPU)
{
  // The expected values come from the CPU smoother and are compared bit for bit, so the test only
  // holds where the CPU path runs.
  if (qzimage::checkGPU())
  {
    GTEST_SKIP() << "the GPU path is taken";
  }
  const gimage::Image<float> input = noisyResult(16, 9, 1);
  struct Case
  {
    int iterations, expected;
  };
  // Each case pairs the requested with the expected count: 0 and -5 both run as 1, while 3 stays
  // 3.
  for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{3, 3}})
  {
    // The smoothing overwrites its argument, so every case starts from a fresh copy and the input
    // stays intact for the reference.
    gimage::Image<float> r = input;
    qzstereo::smoothDisparity(r, c.iterations);
    EXPECT_EQ(plane0(r), cpuSmoothed(input, c.expected, true)) << c.iterations;
    // Differing from one more iteration pins the count: a request for 3 must equal 3 steps and not
    // 4. Without this, a result that had stopped changing would pass with a wrong count.
    EXPECT_NE(plane0(r), cpuSmoothed(input, c.expected + 1, true)) << c.iterations;
    EXPECT_EQ(r[0][2][3], INFINITY);
    for (long y = 0; y < 9; y++)
    {
      for (long x = 0; x < 16; x++)
      {
        ASSERT_EQ(r[1][y][x], input[1][y][x]);
        ASSERT_EQ(r[2][y][x], input[2][y][x]);
      }
    }
  }
}

TEST(SmoothDisparity, NeedsThreePlanes)
{
  for (int depth : {1, 2})
  {
    gimage::Image<float> r(4, 4, depth);
    r.clear();
    EXPECT_THROW(qzstereo::smoothDisparity(r, 2), gutil::InvalidArgumentException) << depth;
  }
  // An image without pixels is accepted as long as it has its three planes.
  gimage::Image<float> empty(0, 0, 3);
  EXPECT_NO_THROW(qzstereo::smoothDisparity(empty, 2));
}

TEST(PrimalDualGpuClass, HostModelAgainstTheCPUSmoother)
{
  const gimage::Image<float> r = noisyResult(20, 12, 2);
  const long n = 20 * 12;
  qzimage_smoothing::ImageSmoothingPrimalDualCUDA gpu;
  gpu.init();
  gpu.setIterations(10);
  gpu.setMinEnergyChange(0.0f);
  gpu.setGamma(0.7f);
  gpu.setDelta(0.4f);

  // Without an error plane both compute the same steps up to fused sums.
  std::vector<float> model(n);
  gpu.smoothHost(&r[0][0][0], nullptr, &r[1][0][0], model.data(), 20, 12);
  const std::vector<float> cpu = cpuSmoothed(r, 10, false);
  double largest = 0;
  for (long i = 0; i < n; i++)
  {
    // Infinity minus infinity is NaN, which the running maximum would not register, so invalid
    // pixels are compared directly.
    if (std::isinf(cpu[i]))
    {
      EXPECT_EQ(model[i], cpu[i]);
      continue;
    }
    largest = std::max(largest, static_cast<double>(std::fabs(model[i] - cpu[i])));
  }
  EXPECT_LT(largest, 1e-4);

  // The stand-alone GPU path passes no error plane: results differ from the
  // CPU path when the error varies.
  const std::vector<float> cpuWithError = cpuSmoothed(r, 10, true);
  long differing = 0;
  for (long i = 0; i < n; i++)
  {
    differing += std::fabs(model[i] - cpuWithError[i]) > 1e-3f ? 1 : 0;
  }
  // More than 60 of the 240 pixels must differ by over 0.001. The invalid pixel adds nothing,
  // since a comparison with NaN is false.
  EXPECT_GT(differing, n / 4);
}

TEST(PrimalDualGpuClass, FailureLeavesTheOutputUnchanged)
{
  if (qzimage::checkGPU())
  {
    GTEST_SKIP() << "a GPU is present";
  }
  const gimage::Image<float> r = noisyResult(8, 8, 3);
  qzimage_smoothing::ImageSmoothingPrimalDualCUDA gpu;
  gpu.setIterations(2);
  gpu.setMinEnergyChange(0.0f);
  // The fill value of -7 lies far from the disparities of about 12, so a partial write would show
  // in the final comparison.
  std::vector<float> out(64, -7.0f);
  try
  {
    gpu.smooth(&r[0][0][0], &r[2][0][0], &r[1][0][0], out.data(), 8, 8, nullptr);
    FAIL() << "nothing thrown";
  }
  catch (const qzimage::GPUException& e)
  {
#ifdef QZ_WITH_CUDA
    // No device memory without a device.
    EXPECT_STREQ(e.what(), "GPU exception: No memory: "
                           "qzstereo/qzstereo/qzimage_smoothing/qzimage_smoothing/image_smoothing_primal_dual");
#else
    EXPECT_STREQ(e.what(), "GPU exception: No GPU available!");
#endif
  }
  EXPECT_EQ(out, std::vector<float>(64, -7.0f));
}

}
