/*
 * Runs the semi-global matcher on small synthetic stereo pairs whose disparity is known by
 * construction. Many tests match the same pair twice, changing only the thread count, the kernel
 * variant or the history of the matcher object, and require results that are identical byte for
 * byte. Others fix the rules for evaluated disparities, invalid pixels, memory limits and
 * smoothing. The thread count and the kernel switches are global settings, so tests that change a
 * switch set it back before they end.
 */
#include "sgmtesthelpers.h"

#include <qzstereo/match/matchresult.h>
#include <qzstereo/sgm/semiglobalmatching.h>
#include <qzstereo/sgm/sgmaggregate.h>

#include <qzimage/gpu/gpuexception.h>

#include <gutil/exception.h>
#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using qzstereo::SemiGlobalMatching;

namespace
{


struct Pair
{
  gimage::Image<unsigned char> left, right;
  sgmtest::ProbeCost cost;

  // The right image is derived from the left one, so left has to stay declared before right:
  // members are initialised in order of declaration, not in the order of this list.
  Pair(long w, long h, int shift, unsigned int seed) :
    left(sgmtest::randomDots(w, h, seed)), right(sgmtest::shiftedRight(left, shift, seed + 1))
  {
    cost.setImages(left, right);
  }
};

bool sameImages(const gimage::Image<float>& a, const gimage::Image<float>& b)
{
  if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.getDepth() != b.getDepth())
  {
    return false;
  }
  const size_t n = static_cast<size_t>(a.getWidth() * a.getHeight() * a.getDepth());
  // Comparing bytes makes the test exact and lets infinities match. The check for n == 0 comes
  // first so that an empty image is never indexed.
  return n == 0 || std::memcmp(a[0][0], b[0][0], n * sizeof(float)) == 0;
}

gimage::Image<float> matchWith(int threads, Pair& pair, bool leftRight, int minSegment, int smooth,
                               int minDisparity = 0, int count = 32)
{
  // This setting outlives the call and is not reset here. The tests calling this function declare
  // a sgmtest::ThreadCount before their first call.
  gutil::Thread::setMaxThreads(threads);
  // A new matcher for each call means that no buffer of an earlier match can influence the
  // comparison.
  SemiGlobalMatching sgm(28, 29);
  gimage::Image<float> result;
  sgm.match(result, pair.cost, minDisparity, count, leftRight, minSegment, 0, smooth);
  return result;
}

TEST(SemiGlobalMatching, RandomDotShiftIsFound)
{
  sgmtest::ThreadCount keep;
  struct Case
  {
    int shift, minDisparity;
    bool leftRight;
  };
  const Case cases[] = {{7, 0, false}, {7, 0, true}, {12, 4, true}, {3, -5, true}};
  for (const Case& c : cases)
  {
    Pair pair(64, 24, c.shift, 5 + c.shift);
    const gimage::Image<float> r = matchWith(4, pair, c.leftRight, 0, 0, c.minDisparity);
    long good = 0, total = 0;
    for (long y = 4; y < 20; y++)
    {
      // A left pixel x has its counterpart at x - shift, so the first columns have none. The loop
      // starts a further 6 columns in and leaves out the borders: for shift 12 it covers columns
      // 18 to 57.
      for (long x = c.shift + 6; x < 58; x++)
      {
        total++;
        const float d = r[0][y][x];
        // An infinite disparity fails this comparison, so an invalid pixel counts as a miss and
        // the final equality demands a correct value at every visited pixel.
        if (std::fabs(d - c.shift) <= 0.5f)
        {
          good++;
          EXPECT_FLOAT_EQ(r[2][y][x], 0.5f);
          EXPECT_GE(r[1][y][x], 0.5f);
        }
      }
    }
    EXPECT_EQ(good, total) << "shift " << c.shift;
  }
}

TEST(SemiGlobalMatching, ThreadCountDoesNotChangeTheResult)
{
  sgmtest::ThreadCount keep;
  // The 29 rows are not divisible by 2, 3 or 8, so no tested thread count can share them out
  // evenly.
  Pair pair(53, 29, 5, 11);
  const gimage::Image<float> one = matchWith(1, pair, true, 8, 3);
  for (int threads : {2, 3, 8})
  {
    const gimage::Image<float> many = matchWith(threads, pair, true, 8, 3);
    EXPECT_TRUE(sameImages(one, many)) << threads << " threads";
  }
}

TEST(SemiGlobalMatching, VectorCodeEqualsPlainCode)
{
  sgmtest::ThreadCount keep;
  Pair pair(45, 17, 6, 21);
  // The counts that the vector code unrolls (16, 32, 48, 64, 128, 256
  // evaluated disparities) and two that it does not.
  for (int count : {16, 32, 40, 64, 128, 256, 70, 200})
  {
    const gimage::Image<float> vector = matchWith(3, pair, true, 0, 0, -2, count);
    qzstereo::setVectorCodeAllowed(false);
    const gimage::Image<float> plain = matchWith(3, pair, true, 0, 0, -2, count);
    // The switch must be on again before the next pass, otherwise both matches would run the plain
    // code and the comparison would prove nothing.
    qzstereo::setVectorCodeAllowed(true);
    EXPECT_TRUE(sameImages(vector, plain)) << count;
  }
}

// The census cost keeps the path costs unnormalised where nothing can
// saturate; the results must equal those of the normalising kernels, in the
// vector and the plain code, on one worker and on several.
TEST(SemiGlobalMatching, UnnormalisedPathsGiveTheExactResult)
{
  sgmtest::ThreadCount keep;
  const gimage::Image<unsigned char> left = sgmtest::randomDots(47, 21, 31);
  const gimage::Image<unsigned char> right = sgmtest::shiftedRight(left, 6, 32);
  qzstereo::CensusMatchingCost cost;
  cost.setImages(left, right);
  for (bool vectorCode : {true, false})
  {
    qzstereo::setVectorCodeAllowed(vectorCode);
    for (int count : {16, 48, 64, 70})
    {
      for (int threads : {1, 3})
      {
        gutil::Thread::setMaxThreads(threads);
        SemiGlobalMatching sgm(28, 29);
        gimage::Image<float> unnormalised, exact;
        sgm.match(unnormalised, cost, -2, count, true, 0, 0, 0);
        // Only the reference match runs with normalised paths. Switching back right after it
        // matters because the next pass starts with the unnormalised match.
        qzstereo::setUnnormalisedPathsAllowed(false);
        sgm.match(exact, cost, -2, count, true, 0, 0, 0);
        qzstereo::setUnnormalisedPathsAllowed(true);
        EXPECT_TRUE(sameImages(unnormalised, exact))
          << count << " disparities, " << threads << " threads, vector code " << vectorCode;
      }
    }
  }
  qzstereo::setVectorCodeAllowed(true);
}

// The unnormalised paths are exact only while no census cost exceeds 32 (a
// Hamming distance of two 32-bit codes): the costs of a row, candidates
// outside the other image included, stay within it.
TEST(SemiGlobalMatching, CensusCostsStayWithinTheBoundOfTheUnnormalisedPaths)
{
  gimage::Image<unsigned char> left = sgmtest::randomDots(53, 9, 41);
  gimage::Image<unsigned char> right = sgmtest::randomDots(53, 9, 42);
  // A bright stripe on a dark ground gives costs near both ends.
  for (long y = 0; y < 9; y++)
  {
    for (long x = 0; x < 53; x++)
    {
      // This overwrites all the random dots of the right image with bright columns at 0, 7, 14 and
      // so on, leaving the left image random.
      right[0][y][x] = static_cast<unsigned char>(x % 7 == 0 ? 255 : 0);
    }
  }
  qzstereo::CensusMatchingCost cost;
  cost.setImages(left, right);
  // The cost rows are read directly here, without a matcher, so the test itself has to prepare the
  // cost after setting the images.
  cost.prepare();
  unsigned short largest = 0;
  for (int count : {16, 64, 80})
  {
    // With a width of 53, starting at -20 or 30 makes many candidates fall outside the other image
    // on either side; 30 with 80 disparities reaches 109.
    for (int minDisparity : {-20, 0, 30})
    {
      std::vector<unsigned short> row(static_cast<size_t>(53 * count));
      for (int side = 0; side < 2; side++)
      {
        for (long y = 0; y < 9; y++)
        {
          cost.getCostRow(side, row.data(), 0, 53, y, count, minDisparity);
          for (unsigned short c : row)
          {
            largest = std::max(largest, c);
            ASSERT_LE(c, 32) << "side " << side << " row " << y << " count " << count << " from " << minDisparity;
          }
        }
      }
    }
  }
  // The scene reaches costs well above the middle of the range.
  EXPECT_GE(largest, 20);
}

TEST(SemiGlobalMatching, EvaluatedDisparitiesAreMultiplesOf16)
{
  const struct
  {
    int count, evaluated;
  } cases[] = {{1, 16}, {16, 16}, {17, 32}, {33, 48}};
  for (const auto& c : cases)
  {
    // A new pair for each case also gives a new cost object, so the largest count recorded belongs
    // to this match alone.
    Pair pair(20, 6, 2, 3);
    SemiGlobalMatching sgm(28, 29);
    gimage::Image<float> r;
    sgm.match(r, pair.cost, 0, c.count, false, 0, 0, 0);
    EXPECT_EQ(pair.cost.largestCount.load(), c.evaluated);
    EXPECT_EQ(SemiGlobalMatching::getDisparityWords(c.count), c.evaluated);
  }
}

TEST(SemiGlobalMatching, LargestEvaluatedDisparityIsInvalidWithTheCheck)
{
  // The scene's shift lies beyond the evaluated range: the winner is D - 1.
  for (bool leftRight : {false, true})
  {
    Pair pair(64, 10, 30, 9);
    SemiGlobalMatching sgm(28, 29);
    gimage::Image<float> r;
    sgm.match(r, pair.cost, 0, 16, leftRight, 0, 0, 0);
    long top = 0;
    // From column 40 on, the true counterpart x - 30 lies inside the right image, so a missing
    // match is due to the disparity range and not to the image border.
    for (long x = 40; x < 64; x++)
    {
      if (r[0][5][x] == 15.0f)
      {
        top++;
      }
      if (leftRight)
      {
        // With the check, neither 15 nor a refined value above it may remain valid, since the true
        // minimum could lie beyond the last evaluated disparity.
        EXPECT_FALSE(qzstereo::isValidDisparity(r[0][5][x]) && r[0][5][x] >= 15.0f) << x;
      }
    }
    if (!leftRight)
    {
      EXPECT_GT(top, 0);
    }
  }
}

TEST(SemiGlobalMatching, ZeroCountAndEmptyCost)
{
  Pair pair(20, 6, 2, 3);
  SemiGlobalMatching sgm(28, 29);
  // The image has 120 pixels, well over this limit of 10. A count of 0 must still return normally,
  // with all three planes infinite and the cost never queried.
  sgm.setLimits(10, 0, false);
  gimage::Image<float> r;
  sgm.match(r, pair.cost, 0, 0, true, 10, 0, 5);
  ASSERT_EQ(r.getWidth(), 20);
  ASSERT_EQ(r.getDepth(), 3);
  for (int p = 0; p < 3; p++)
  {
    EXPECT_EQ(r[p][5][19], std::numeric_limits<float>::infinity());
  }
  EXPECT_EQ(pair.cost.largestCount.load(), 0);

  SemiGlobalMatching plain(28, 29);
  plain.setLimits(0, 1 << 20, false);
  // This cost never receives images. The result still holds 20 x 6 pixels from the match above, so
  // the zero sizes expected below show that it is really resized, while the three planes remain.
  sgmtest::ProbeCost empty;
  plain.match(r, empty, 0, 32, true, 10, 0, 5);
  EXPECT_EQ(r.getWidth(), 0);
  EXPECT_EQ(r.getHeight(), 0);
  EXPECT_EQ(r.getDepth(), 3);
  EXPECT_EQ(plain.getMaximumDisparityRange(0, 0), 0);

  EXPECT_THROW(plain.match(r, pair.cost, 0, -1, false, 0, 0, 0), gutil::InvalidArgumentException);
}

TEST(SemiGlobalMatching, Limits)
{
  Pair pair(20, 6, 2, 3);
  gimage::Image<float> r;
  {
    SemiGlobalMatching sgm(28, 29);
    // The limit is inclusive: 20 * 6 = 120 pixels pass at 120 and fail at 119. The second
    // argument, 0, leaves the memory unlimited.
    sgm.setLimits(120, 0, false);
    EXPECT_NO_THROW(sgm.match(r, pair.cost, 0, 16, false, 0, 0, 0));
    sgm.setLimits(119, 0, false);
    // A try block is used in place of EXPECT_THROW because the text of the message is compared
    // too. FAIL returns from the test, so it is not caught below.
    try
    {
      sgm.match(r, pair.cost, 0, 16, false, 0, 0, 0);
      FAIL() << "no exception";
    }
    catch (const qzimage::GPUMemoryAllocationException& e)
    {
      EXPECT_STREQ(e.what(), "GPU exception: No memory: Image size 120 pixels is over limit of 119 pixels");
    }
  }
  {
    const unsigned long long total =
      SemiGlobalMatching::getRequiredMemory(20, 6, 16, gutil::Thread::getMaxThreads());
    SemiGlobalMatching sgm(28, 29);
    sgm.setLimits(0, total, false);
    EXPECT_NO_THROW(sgm.match(r, pair.cost, 0, 16, false, 0, 0, 0));
    sgm.setLimits(0, total - 1, false);
    try
    {
      sgm.match(r, pair.cost, 0, 16, false, 0, 0, 0);
      FAIL() << "no exception";
    }
    catch (const qzimage::GPUMemoryAllocationException& e)
    {
      EXPECT_EQ(std::string(e.what()), "GPU exception: No memory: Required memory size of " + std::to_string(total) +
                                         " bytes is higher than limit of " + std::to_string(total - 1) + " bytes");
    }
  }
}

TEST(SemiGlobalMatching, MemoryAndRange)
{
  // (963 * (2 * 1280 * 128 + 71)) + 32 ... at 8 threads.
  EXPECT_EQ(SemiGlobalMatching::getRequiredMemory(1280, 960, 128, 8), 325469101ull);

  SemiGlobalMatching sgm(28, 29);
  // Without limits the answer is the largest int.
  EXPECT_EQ(sgm.getMaximumDisparityRange(1280, 960), 2147483647);
  // One pixel below the image size is enough to rule out any disparity.
  sgm.setLimits(1280 * 960 - 1, 0, false);
  EXPECT_EQ(sgm.getMaximumDisparityRange(1280, 960), 0);
  // Each call replaces both limits. The 0 lifts the pixel limit set before, which would have kept
  // the answer at 0. The expected 208 is 13 * 16, a multiple of 16 like the evaluated counts.
  sgm.setLimits(0, 512ul << 20, false);
  EXPECT_EQ(sgm.getMaximumDisparityRange(1280, 960), 208);
  // This allows a single byte per pixel, too little for even the smallest block of 16 disparities.
  sgm.setLimits(0, 1280ul * 960, false);
  EXPECT_EQ(sgm.getMaximumDisparityRange(1280, 960), 0);
  // H - 1 bounds the answer when the quotient is small.
  const unsigned long total = SemiGlobalMatching::getRequiredMemory(4, 4, 16, gutil::Thread::getMaxThreads());
  sgm.setLimits(0, total, false);
  const int range = sgm.getMaximumDisparityRange(4, 4);
  EXPECT_EQ(range, std::min<long>(16, static_cast<long>(total / 16) - 1));
}

TEST(SemiGlobalMatching, Description)
{
  sgmtest::ThreadCount keep;
  gutil::Thread::setMaxThreads(4);
  // The library may grant fewer threads than requested, in which case the expected text cannot
  // appear and the test is skipped.
  if (gutil::Thread::getMaxThreads() != 4)
  {
    GTEST_SKIP() << "fewer than 4 processing units";
  }
  SemiGlobalMatching sgm(28, 29);
  EXPECT_STREQ(sgm.getArchitecture(), "CPU (4 threads)");
}

TEST(SemiGlobalMatching, BuffersAreReusedAndReleased)
{
  sgmtest::ThreadCount keep;
  gutil::Thread::setMaxThreads(3);
  Pair pair(30, 12, 4, 13);
  Pair small(17, 5, 4, 15);
  SemiGlobalMatching sgm(28, 29);
  gimage::Image<float> first, again, afterFree, other;
  sgm.match(first, pair.cost, 0, 32, true, 0, 0, 0);
  // The smaller match between two equal ones leaves the buffers with other dimensions and
  // contents. Any value carried over would make the second large result differ from the first.
  sgm.match(other, small.cost, 0, 16, true, 0, 0, 0);
  sgm.match(again, pair.cost, 0, 32, true, 0, 0, 0);
  sgm.freeTmp();
  sgm.match(afterFree, pair.cost, 0, 32, true, 0, 0, 0);
  EXPECT_TRUE(sameImages(first, again));
  EXPECT_TRUE(sameImages(first, afterFree));
  gimage::Image<float> fresh;
  // The small result is compared with that of a matcher that has no history, which shows that the
  // larger buffers before it had no effect either.
  SemiGlobalMatching other2(28, 29);
  other2.match(fresh, small.cost, 0, 16, true, 0, 0, 0);
  EXPECT_TRUE(sameImages(fresh, other));
}

TEST(SemiGlobalMatching, OneRowAndOneColumn)
{
  sgmtest::ThreadCount keep;
  for (long w : {1L, 9L})
  {
    for (long h : {1L, 7L})
    {
      // At width 1 a shift of 1 leaves no pixel with a counterpart, and at height 1 there are
      // fewer rows than the 4 workers of the second match.
      Pair pair(w, h, 1, 17);
      const gimage::Image<float> one = matchWith(1, pair, true, 0, 2);
      const gimage::Image<float> many = matchWith(4, pair, true, 0, 2);
      EXPECT_TRUE(sameImages(one, many)) << w << "x" << h;
      EXPECT_EQ(one.getWidth(), w);
    }
  }
}

TEST(SemiGlobalMatching, UniformImageHasNoJumpPenalty)
{
  // Both images constant: every cost 0, so every sum is 0 and the tie rule
  // picks index 15 of 16; the smoothing keeps the disparity.
  gimage::Image<unsigned char> flat(12, 6, 1);
  for (long y = 0; y < 6; y++)
  {
    for (long x = 0; x < 12; x++)
    {
      flat[0][y][x] = 77;
    }
  }
  qzstereo::CensusMatchingCost cost;
  cost.setImages(flat, flat);
  SemiGlobalMatching sgm(28, 29);
  gimage::Image<float> r;
  // The left-right check is off because it would invalidate the largest evaluated disparity, which
  // is the winner here. The expected value is minDisparity + index = 3 + 15 = 18.
  sgm.match(r, cost, 3, 16, false, 0, 0, 0);
  EXPECT_EQ(r[0][2][5], 18.0f);
  EXPECT_EQ(r[1][2][5], 1.0f);
}

// The matcher's smoothing refuses a result of fewer than three planes, as
// the stand-alone smoothing does, whatever the iteration count.
TEST(SemiGlobalMatching, SmoothingNeedsThreePlanes)
{
  SemiGlobalMatching sgm(28, 29);
  for (int depth : {1, 2})
  {
    // The 0 shows that the planes are checked even when there is no iteration to run.
    for (int iterations : {0, 3})
    {
      gimage::Image<float> r(6, 4, depth);
      r.clear();
      EXPECT_THROW(sgm.smoothDisparity(r, iterations), gutil::InvalidArgumentException) << depth << " " << iterations;
      EXPECT_THROW(qzstereo::DisparitySmoothing().smooth(r, iterations), gutil::InvalidArgumentException) << depth;
    }
  }
  // An empty image is accepted although it has one plane, so emptiness has to be tested before the
  // number of planes.
  gimage::Image<float> empty(0, 0, 1);
  EXPECT_NO_THROW(sgm.smoothDisparity(empty, 3));
}

TEST(SemiGlobalMatching, SmoothingKeepsInvalidPixels)
{
  Pair pair(40, 16, 5, 23);
  SemiGlobalMatching sgm(28, 29);
  gimage::Image<float> plain, smoothed;
  sgm.match(plain, pair.cost, 0, 32, true, 0, 0, 0);
  sgm.match(smoothed, pair.cost, 0, 32, true, 0, 0, 4);
  // Smoothing works in place, so it runs on copies; the unsmoothed result is still needed for the
  // comparison at the end.
  gimage::Image<float> later = plain;
  sgm.smoothDisparity(later, 4);
  EXPECT_TRUE(sameImages(later, smoothed));
  // The smoothing step alone, as the stereo pipeline runs it apart.
  qzstereo::DisparitySmoothing apart;
  gimage::Image<float> alone = plain;
  apart.smooth(alone, 4);
  EXPECT_TRUE(sameImages(alone, smoothed));
  for (long y = 0; y < 16; y++)
  {
    for (long x = 0; x < 40; x++)
    {
      // Smoothing may change disparity values but must neither fill an invalid pixel nor
      // invalidate a valid one, and plane 1 has to stay as it was.
      EXPECT_EQ(qzstereo::isValidDisparity(plain[0][y][x]), qzstereo::isValidDisparity(smoothed[0][y][x]));
      EXPECT_EQ(plain[1][y][x], smoothed[1][y][x]);
    }
  }
}

}
