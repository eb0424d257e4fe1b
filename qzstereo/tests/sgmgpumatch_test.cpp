// The host model of a GPU match, and the GPU matcher against it when a GPU
// exists.
#include <qzstereo/cost/censusmatchingcost.h>
#include <qzstereo/sgmgpu/semiglobalmatchinggpu_model.h>

#include <qzimage/gpu/gpu.h>
#include <qzimage/gpu/gpuexception.h>

#ifdef QZ_WITH_CUDA
#include <qzstereo/sgmgpu/semiglobalmatchinggpu.h>
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using qzstereo::CostImage;
using qzstereo::GpuMatchSettings;

// A random-dot pair whose right image is the left one moved by shift.
struct ShiftedPair
{
  gimage::Image<unsigned char> left, right;

  // Left pixel x is written to right column x - shift, so the true disparity is shift wherever
  // both images show the dot. The loop runs shift columns past the left image to fill the right
  // image's last columns: with w 64 and shift 5, x = 64 ... 68 write only right columns 59 ... 63.
  // Left columns 0 ... 4 have no counterpart.
  ShiftedPair(long w, long h, int shift, unsigned int seed) : left(w, h, 1), right(w, h, 1)
  {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, 255);
    for (long y = 0; y < h; y++)
    {
      for (long x = 0; x < w + shift; x++)
      {
        const unsigned char v = static_cast<unsigned char>(value(random));
        if (x < w)
        {
          left[0][y][x] = v;
        }
        if (x - shift >= 0 && x - shift < w)
        {
          right[0][y][x - shift] = v;
        }
      }
    }
  }

  CostImage image(const gimage::Image<unsigned char>& i) const
  {
    // The view holds a bare pointer to the first pixel, so it must not outlive the image.
    return CostImage{&i[0][0][0], nullptr, i.getWidth(), i.getHeight()};
  }

  gimage::Image<float> match(const GpuMatchSettings& s) const
  {
    gimage::Image<float> result;
    qzstereo::matchGPUHost(result, image(left), image(right), s);
    return result;
  }
};

// Every pixel: the error plane is 0.5 exactly where the disparity is finite,
// and invalid pixels have confidence 0 or 0.5.
void expectResultRules(const gimage::Image<float>& r)
{
  for (long y = 0; y < r.getHeight(); y++)
  {
    for (long x = 0; x < r.getWidth(); x++)
    {
      const float d = r[0][y][x];
      // A failed ASSERT returns from this helper only; the calling test goes on.
      ASSERT_EQ(r[2][y][x], std::isfinite(d) ? 0.5f : 0.0f) << x << "," << y;
      if (!std::isfinite(d))
      {
        ASSERT_TRUE(r[1][y][x] == 0.0f || r[1][y][x] == 0.5f) << x << "," << y;
      }
      else
      {
        // Valid pixels may have exactly 0.5 too, so a confidence of 0.5 does not tell valid from
        // invalid; only the disparity does.
        ASSERT_GE(r[1][y][x], 0.5f);
        ASSERT_LE(r[1][y][x], 1.0f);
      }
    }
  }
}

TEST(SgmGpuModel, ShiftedRandomDotsGiveTheShift)
{
  const ShiftedPair pair(64, 24, 5, 11);
  for (bool lr : {false, true})
  {
    GpuMatchSettings s;
    s.disparityCount = 16;
    s.leftRightCheck = lr;
    const gimage::Image<float> r = pair.match(s);
    ASSERT_EQ(r.getWidth(), 64);
    ASSERT_EQ(r.getDepth(), 3);
    expectResultRules(r);
    int good = 0, total = 0;
    // Columns from 20 on stay clear of the left columns without a counterpart and of columns 0 ...
    // 16, which the left-right check invalidates. The window has 18 * 40 = 720 pixels, of which
    // 684 must be right.
    for (long y = 3; y < 21; y++)
    {
      for (long x = 20; x < 60; x++)
      {
        total++;
        // An invalid pixel counts as a miss, since the distance from infinity to 5 is infinite.
        good += std::fabs(r[0][y][x] - 5.0f) <= 0.5f ? 1 : 0;
      }
    }
    EXPECT_GE(good, total * 95 / 100) << "left-right check " << lr;
    if (lr)
    {
      // Columns 0 ... minDisparity + 16 never pass the check, and fillDisp
      // finds no valid pair there.
      for (long y = 0; y < 24; y++)
      {
        for (long x = 0; x <= 16; x++)
        {
          EXPECT_EQ(r[0][y][x], INFINITY) << x << "," << y;
          EXPECT_EQ(r[1][y][x], 0.0f);
        }
      }
    }
  }
}

TEST(SgmGpuModel, MinDisparityShiftsTheResult)
{
  // The shift of 9 lies 5 steps above minDisparity, so a result that left the offset out would be
  // 5 and miss the tolerance.
  const ShiftedPair pair(64, 16, 9, 3);
  GpuMatchSettings s;
  s.minDisparity = 4;
  s.disparityCount = 16;
  const gimage::Image<float> r = pair.match(s);
  int good = 0;
  // One row of 36 columns is counted, and two of them may miss.
  for (long x = 24; x < 60; x++)
  {
    good += std::fabs(r[0][8][x] - 9.0f) <= 0.5f ? 1 : 0;
  }
  EXPECT_GE(good, 34);
}

TEST(SgmGpuModel, SpeckleRemovalAndSmoothing)
{
  const ShiftedPair pair(48, 16, 3, 5);
  GpuMatchSettings s;
  // The limit is 769 for an image of 768 pixels, so even a region that covers the whole image is
  // removed.
  s.minSegmentSize = 48 * 16 + 1;  // every region is too small
  gimage::Image<float> r = pair.match(s);
  for (long y = 0; y < 16; y++)
  {
    for (long x = 0; x < 48; x++)
    {
      ASSERT_EQ(r[0][y][x], INFINITY);
      // Removal must clear the confidence to 0; the 0.5 that expectResultRules also accepts for
      // invalid pixels is not enough here.
      ASSERT_EQ(r[1][y][x], 0.0f);
      ASSERT_EQ(r[2][y][x], 0.0f);
    }
  }

  GpuMatchSettings smooth;
  smooth.smoothIterations = 3;
  smooth.smoothing = {0.267261f, 0.467707f, 0.727714f, 0.4f, 2.0f, 0.175f, 0.5f};
  // Default settings, so that smoothing is the only difference between the two results.
  const gimage::Image<float> plain = pair.match(GpuMatchSettings());
  r = pair.match(smooth);
  expectResultRules(r);
  for (long y = 0; y < 16; y++)
  {
    for (long x = 0; x < 48; x++)
    {
      // Smoothing may change disparity values, but neither which pixels are valid nor their
      // confidence.
      ASSERT_EQ(std::isfinite(r[0][y][x]), std::isfinite(plain[0][y][x]));
      ASSERT_EQ(r[1][y][x], plain[1][y][x]);
    }
  }
}

// A range that starts beyond the image leaves no candidate in the right
// image; the match still gives a result, as the CPU path does.
TEST(SgmGpuModel, RangeBeyondTheImageGivesAResult)
{
  const ShiftedPair pair(24, 8, 2, 4);
  // With 24, the image width, even the last column has its first candidate at 23 - 24 = -1, just
  // outside the right image; 30 lies further out.
  for (int m : {24, 30})
  {
    GpuMatchSettings s;
    s.minDisparity = m;
    s.disparityCount = 16;
    gimage::Image<float> r;
    ASSERT_NO_THROW(r = pair.match(s)) << m;
    ASSERT_EQ(r.getWidth(), 24);
    expectResultRules(r);
  }
}

TEST(SgmGpuModel, NarrowImagesWithLeftRightCheckAreRejected)
{
  // Width 4 is one less than the left-right check accepts.
  const ShiftedPair pair(4, 8, 1, 2);
  GpuMatchSettings s;
  s.leftRightCheck = true;
  EXPECT_THROW(pair.match(s), qzimage::GPUException);
  // The same images pass once the check is off, so the width rule belongs to the check and not to
  // matching as such.
  s.leftRightCheck = false;
  EXPECT_NO_THROW(pair.match(s));
}

#ifdef QZ_WITH_CUDA

TEST(SgmGpuMatcher, MatchesTheModelOnTheGPU)
{
  // The skip returns from the test before the matcher is constructed.
  if (!qzimage::checkGPU())
  {
    GTEST_SKIP() << "no GPU";
  }
  const ShiftedPair pair(96, 40, 7, 17);
  qzstereo::CensusMatchingCost cost;
  cost.setImages(pair.left, pair.right);
  cost.prepare();
  qzstereo::SemiGlobalMatchingGPU gpu(28, 29);
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix;
  // any other text gives npos.
  EXPECT_EQ(std::string(gpu.getArchitecture()).rfind("GPU (", 0), 0u);
  for (bool lr : {false, true})
  {
    // The model gets the same range and check flag as the GPU call below, or the two results could
    // not be compared.
    GpuMatchSettings s;
    s.disparityCount = 32;
    s.leftRightCheck = lr;
    gimage::Image<float> result;
    gpu.match(result, cost, 0, 32, lr, 0, 0, 0);
    const gimage::Image<float> model = pair.match(s);
    // The device's approximate division of the adaptive penalty and the
    // order of the mean gradient's additions may move single pixels.
    long same = 0;
    for (long y = 0; y < 40; y++)
    {
      for (long x = 0; x < 96; x++)
      {
        const float a = result[0][y][x], b = model[0][y][x];
        // Two invalid pixels count as equal, while one that is invalid in only one result counts
        // as different.
        same += (a == b || (std::isinf(a) && std::isinf(b))) ? 1 : 0;
      }
    }
    // 3763 of the 3840 pixels must agree, which leaves room for 77 that differ.
    EXPECT_GE(same, 96 * 40 * 98 / 100);
  }
}

TEST(SgmGpuMatcher, LimitsOnTheGPU)
{
  if (!qzimage::checkGPU())
  {
    GTEST_SKIP() << "no GPU";
  }
  qzstereo::SemiGlobalMatchingGPU gpu(28, 29);
  try
  {
    gpu.setLimits(1000, 200000, true);
    // FAIL returns from the test instead of throwing, so the handler below does not see it.
    FAIL() << "nothing thrown";
  }
  catch (const qzimage::GPUMemoryAllocationException& e)
  {
    // 1000 pixels need 24 bytes each and 2 bytes for each of at least 128 disparities: 1000 * (24
    // + 256) = 280000.
    EXPECT_STREQ(e.what(), "GPU exception: No memory: At least 280000 bytes of GPU memory are required, but only "
                           "200000 bytes permitted");
  }
  // The same matcher must take new limits after the refused call. A pixel limit of 0 means none.
  gpu.setLimits(0, 1u << 30, false);
  // 2^30 bytes are 873.8 per pixel; less 24 and halved that is 424.9, cut to 424.
  EXPECT_EQ(gpu.getMaximumDisparityRange(1280, 960), 424);
}

#endif

}
