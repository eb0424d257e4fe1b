// The matching of one request: scale, search range, images and results.
#include "depth_test_records.h"

#include <pipeline/disparity_smoothing_step.h>
#include <pipeline/stereo_match_step.h>

#include <qzimage/gpu/gpuexception.h>
#include <qzstereo/sgm/semiglobalmatching.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

using namespace qztest;

namespace {

struct RangeCase
{
  const char* name;
  int s;
  float minDepth, maxDepth;
  int maximumRange;
  int dmin, end;
  bool reduced;
  float minZ, maxZ;
};

} // namespace

TEST(MatchRange, FollowsFocalLengthBaselineDepthLimitsAndMemory)
{
  // f 1000 pixels, t 0.125 m: ft = 125 / s.
  const int unlimited = 2147483647;
  const RangeCase cases[] = {
      {"full size", 1, 0.5f, 100, unlimited, 0, 252, false, 0.5f, 100},
      {"half size", 2, 0.5f, 100, unlimited, 0, 127, false, 0.5f, 100},
      {"128 allowed", 1, 0.5f, 100, 128, 1, 129, true, 125.0f / 129.0f, 100},
      {"128 allowed, 2 m", 1, 0.5f, 2, 128, 62, 190, true, 125.0f / 190.0f, 2},
      // The near limit is 2.5 t = 0.3125 m when DepthMinDepth is below it.
      {"2.5 baselines", 1, 0.1f, 100, unlimited, 0, 402, false, 0.3125f, 100},
      // Never fewer than 32 disparities, also when the memory allows none.
      {"nothing allowed", 1, 0.5f, 100, 0, 1, 33, true, 125.0f / 33.0f, 100},
      {"far only", 6, 20.0f, 100, unlimited, 0, 33, false, 20.0f, 100},
  };
  for (const RangeCase& k : cases) {
    const MatchRange r = computeMatchRange(1000.0f, 0.125f, k.s, k.minDepth, k.maxDepth, k.maximumRange);
    EXPECT_TRUE(r.usable) << k.name;
    EXPECT_EQ(r.dmin, k.dmin) << k.name;
    EXPECT_EQ(r.end(), k.end) << k.name;
    EXPECT_EQ(r.reducedDepthRange, k.reduced) << k.name;
    EXPECT_NEAR(r.minDepth, k.minZ, 1e-4) << k.name;
    EXPECT_NEAR(r.maxDepth, k.maxZ, 1e-4) << k.name;
  }
}

TEST(MatchRange, UnusableCalibrationOrDepthSettingsGiveNoRange)
{
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct
  {
    float f, t, minDepth;
  } cases[] = {{1000, 0, 0}, {1000, 0, -1}, {1000, -0.1f, 0.5f}, {0, 0.1f, 0.5f}, {nan, 0.1f, 0.5f},
               {inf, 0.1f, 0.5f}, {1000, 0.1f, inf}, {1000, nan, 0.5f}};
  for (const auto& k : cases)
    EXPECT_FALSE(computeMatchRange(k.f, k.t, 1, k.minDepth, 100, 1000).usable)
        << k.f << " " << k.t << " " << k.minDepth;
  // A DepthMinDepth of 0 is covered by 2.5 baselines; a tiny one gives a
  // huge but bounded count that the matcher refuses.
  EXPECT_TRUE(computeMatchRange(1000, 0.1f, 1, 0, 100, 1000).usable);
  const MatchRange huge = computeMatchRange(3e38f, 1e30f, 1, 0, 100, 2147483647);
  EXPECT_FALSE(huge.usable);
  const MatchRange large = computeMatchRange(1e6f, 0.1f, 1, 1e-30f, 100, 2147483647);
  EXPECT_TRUE(large.usable);
  EXPECT_GT(large.end(), 0);
}

// A pair whose right image is the left one moved by `shift` columns, over a
// pattern that census and matching can follow.
std::shared_ptr<const RectifiedImagePair> texturedPair(long width, long height, int shift)
{
  PairValues v;
  v.width = width;
  v.height = height;
  v.focalLength = 1000.0f;
  v.baseline = 0.125f;
  auto pair = makePair(v);
  auto pattern = [](long x, long y) {
    uint32_t h = static_cast<uint32_t>(x * 73856093) ^ static_cast<uint32_t>(y * 19349663);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return static_cast<unsigned char>(h >> 24);
  };
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      (*pair->left)[0][y][x] = pattern(x, y);
      (*pair->right)[0][y][x] = pattern(x + shift, y);
    }
  return pair;
}

bool sameBits(const gimage::Image<float>& a, const gimage::Image<float>& b)
{
  const long n = a.getWidth() * a.getHeight() * a.getDepth();
  return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() && a.getDepth() == b.getDepth() &&
         (n == 0 || std::memcmp(a[0][0], b[0][0], sizeof(float) * static_cast<size_t>(n)) == 0);
}

class MatchStep : public ::testing::Test
{
protected:
  qzstereo::SemiGlobalMatching sgm{28, 29};
  qzstereo::CensusMatchingCost costs[2];

  std::shared_ptr<DisparityImage> match(const MatchRequest& request, uint32_t quality, MatchRange& range)
  {
    MatchSettings settings;
    settings.depthQuality = quality;
    settings.minDepth = 0.5f;
    return matchImagePair(request, settings, sgm, costs, range);
  }
};

// The scale of the match, the size of the images it gives and the noise
// follow the depth quality; a colour pair is matched grey.
TEST_F(MatchStep, ScaleAndNoiseFollowDepthQuality)
{
  struct
  {
    long pairWidth, pairHeight;
    int planes;
    uint32_t quality;
    int scale;
    long width, height;
    float noise;
  } cases[] = {{40, 30, 3, 0, 1, 40, 30, 2.0f},          {40, 30, 3, 1, 1, 40, 30, 2.0f},
               {40, 30, 3, 2, 2, 20, 15, 2.0f},          {40, 30, 3, 4, 4, 10, 8, 1.0f},
               {40, 30, 3, 6, 6, 7, 5, 4.0f / 6.0f},     {1280, 960, 1, 6, 6, 214, 160, 4.0f / 6.0f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.pairWidth) + "x" + std::to_string(k.pairHeight) + " quality " +
                 std::to_string(k.quality));
    PairValues v;
    v.width = k.pairWidth;
    v.height = k.pairHeight;
    v.planes = k.planes;
    v.focalLength = 1000.0f;
    v.baseline = 0.125f;
    MatchRequest request;
    request.pair = makePair(v);
    request.noise = 4.0f;
    MatchRange range;
    auto image = match(request, k.quality, range);
    EXPECT_EQ(image->scale, k.scale);
    EXPECT_EQ(image->disparity.getWidth(), k.width);
    EXPECT_EQ(image->disparity.getHeight(), k.height);
    EXPECT_EQ(image->disparity.getDepth(), 3);
    EXPECT_EQ(image->left.getWidth(), k.width);
    EXPECT_EQ(image->left.getDepth(), 1); // grey
    EXPECT_EQ(image->left[0][0][0], 100);
    EXPECT_NEAR(image->noise, k.noise, 1e-5);
    EXPECT_EQ(image->pair, request.pair);
    EXPECT_EQ(range.end() - range.dmin, range.range);
  }
}

TEST_F(MatchStep, SecondPairOfAFullSizeDoubleShotIsMatchedAtHalfSize)
{
  PairValues v;
  v.width = 40;
  v.height = 30;
  v.focalLength = 1000.0f;
  v.baseline = 0.125f;
  MatchRequest request;
  request.pair = makePair(v);
  request.secondPair = makePair(v);
  MatchRange range;
  match(request, 1, range);
  EXPECT_EQ(costs[0].getWidth(), 40);
  EXPECT_EQ(costs[1].getWidth(), 20);
  EXPECT_EQ(costs[1].getHeight(), 15);
  match(request, 4, range);
  EXPECT_EQ(costs[0].getWidth(), 10);
  EXPECT_EQ(costs[1].getWidth(), 10);
}

TEST_F(MatchStep, WithoutUsableDepthSettingsNothingIsMatched)
{
  PairValues v;
  v.baseline = 0.0f; // and DepthMinDepth 0 below
  MatchRequest request;
  request.pair = makePair(v);
  MatchSettings settings;
  settings.minDepth = 0.0f;
  MatchRange range;
  auto image = matchImagePair(request, settings, sgm, costs, range);
  EXPECT_FALSE(range.usable);
  EXPECT_EQ(image->disparity.getWidth(), 0);
  EXPECT_EQ(costs[0].getWidth(), 0); // the cost objects were not touched
}

TEST_F(MatchStep, MemoryLimitBelowTheSmallestRangeThrowsTheMemoryFailure)
{
  sgm.setLimits(0, 1ul << 20, false);
  PairValues v;
  v.width = 1280;
  v.height = 960;
  v.focalLength = 1000.0f;
  v.baseline = 0.125f;
  MatchRequest request;
  request.pair = makePair(v);
  MatchRange range;
  EXPECT_THROW(match(request, 1, range), qzimage::GPUMemoryAllocationException);
  EXPECT_EQ(range.width, 1280);
  EXPECT_EQ(range.range, 32);
}

// A match of one pair with its smoothing left to the smoothing stage has it
// due; the stage gives the disparities of the match that smooths itself. A
// double shot smooths inside the match, and without DepthSmooth nothing is
// due.
TEST_F(MatchStep, SmoothingLeftToTheStageGivesTheDisparitiesOfTheSmoothedMatch)
{
  MatchRequest request;
  request.pair = texturedPair(64, 48, 6);
  MatchSettings settings;
  settings.depthQuality = 1;
  settings.minDepth = 0.5f;
  MatchRange range;
  auto smoothed = matchImagePair(request, settings, sgm, costs, range);
  EXPECT_EQ(smoothed->smoothing, MatchSmoothing::Done);

  settings.deferSmoothing = true;
  auto apart = matchImagePair(request, settings, sgm, costs, range);
  ASSERT_EQ(apart->smoothing, MatchSmoothing::Due);
  EXPECT_FALSE(sameBits(apart->disparity, smoothed->disparity)); // the smoothing changes something
  qzstereo::DisparitySmoothing smoothing;
  smoothDisparityImage(*apart, smoothing);
  EXPECT_EQ(apart->smoothing, MatchSmoothing::Done);
  EXPECT_TRUE(sameBits(apart->disparity, smoothed->disparity));
  const gimage::Image<float> once = apart->disparity;
  smoothDisparityImage(*apart, smoothing); // done once only
  EXPECT_TRUE(sameBits(apart->disparity, once));

  request.secondPair = request.pair;
  EXPECT_EQ(matchImagePair(request, settings, sgm, costs, range)->smoothing, MatchSmoothing::Done);
  request.secondPair.reset();
  settings.smooth = false;
  auto plain = matchImagePair(request, settings, sgm, costs, range);
  EXPECT_EQ(plain->smoothing, MatchSmoothing::None);
  const gimage::Image<float> unsmoothed = plain->disparity;
  smoothDisparityImage(*plain, smoothing);
  EXPECT_TRUE(sameBits(plain->disparity, unsmoothed));
}
