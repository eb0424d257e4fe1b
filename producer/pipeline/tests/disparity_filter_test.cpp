// The filtering of one disparity image: which steps run, the values that
// reach segmentation and interpolation, and the limits.
#include "depth_test_records.h"

#include <pipeline/disparity_filter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qztest;

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// 40 x 30 at scale 1 (f 100, t 0.1): a ramp of 0.25 per column from 5 with
// a 3 x 3 island of disparity 30 and intensity 200 at (20, 15).
std::shared_ptr<DisparityImage> islandImage(float noise)
{
  auto image = makeDisparity(40, 30, 0.0f, 1.0f, 0.1f);
  for (long y = 0; y < 30; ++y)
    for (long x = 0; x < 40; ++x)
      image->disparity[0][y][x] = 5.0f + 0.25f * static_cast<float>(x);
  for (long y = 14; y <= 16; ++y)
    for (long x = 19; x <= 21; ++x) {
      image->disparity[0][y][x] = 30.0f;
      image->left[0][y][x] = 200;
    }
  image->noise = noise;
  return image;
}

DisparityFilterSettings noFill()
{
  DisparityFilterSettings s;
  s.depthFill = 0;
  return s;
}

} // namespace

TEST(DisparityFilter, SmallSegmentsGoOnlyWithANoiseLevel)
{
  std::vector<unsigned int> regionParents;
  auto withNoise = islandImage(2.0f);
  filterDisparityImage(*withNoise, noFill(), regionParents);
  // The island (9 < 400 pixels) is removed; the ramp, whose neighbours
  // differ by 0.25 (at most 1.0), is one segment of disparities and stays.
  EXPECT_TRUE(isInvalid(*withNoise, 20, 15));
  EXPECT_TRUE(isInvalid(*withNoise, 19, 14));
  EXPECT_FLOAT_EQ(withNoise->disparity[0][0][0], 5.0f);
  EXPECT_FLOAT_EQ(withNoise->disparity[0][29][39], 14.75f);
  EXPECT_FLOAT_EQ(withNoise->disparity[1][0][0], 1.0f);

  auto noiseless = islandImage(0.0f);
  filterDisparityImage(*noiseless, noFill(), regionParents);
  EXPECT_FLOAT_EQ(noiseless->disparity[0][15][20], 30.0f);
  EXPECT_FLOAT_EQ(noiseless->disparity[1][15][20], 1.0f);
}

TEST(DisparityFilter, MinimumSegmentSizeCountsFullSizePixels)
{
  EXPECT_EQ(minimumSegmentSize(200, 1), 400u);
  EXPECT_EQ(minimumSegmentSize(200, 2), 200u);
  EXPECT_EQ(minimumSegmentSize(200, 4), 100u);
  EXPECT_EQ(minimumSegmentSize(200, 6), 66u);
  EXPECT_EQ(minimumSegmentSize(1, 4), 0u);

  // DepthSeg 1 at scale 4: no segment is removed.
  std::vector<unsigned int> regionParents;
  auto image = islandImage(2.0f);
  image->scale = 4;
  image->pair = makeDisparity(1, 1, 0, 0, 0, 400.0f, 0.1f)->pair; // fd stays 100
  DisparityFilterSettings s = noFill();
  s.depthSeg = 1;
  filterDisparityImage(*image, s, regionParents);
  EXPECT_FLOAT_EQ(image->disparity[0][15][20], 30.0f);
  s.depthSeg = 20; // 10 pixels: the island of 9 goes
  filterDisparityImage(*image, s, regionParents);
  EXPECT_TRUE(isInvalid(*image, 20, 15));
}

// A 4 x 4 gap in a field whose left half has disparity 10 and right half
// 12.5: the border of the gap steps by 2.5.
std::shared_ptr<DisparityImage> gapImage()
{
  auto image = makeDisparity(40, 30, 10.0f, 1.0f, 0.1f);
  for (long y = 0; y < 30; ++y)
    for (long x = 20; x < 40; ++x)
      image->disparity[0][y][x] = 12.5f;
  for (long y = 13; y < 17; ++y)
    for (long x = 18; x < 22; ++x) {
      image->disparity[0][y][x] = kInf;
      image->disparity[1][y][x] = 0.0f;
      image->disparity[2][y][x] = 0.0f;
    }
  return image;
}

TEST(DisparityFilter, GapsAreFilledWhenTheirBorderStepsByAtMostDepthFill)
{
  std::vector<unsigned int> regionParents;
  DisparityFilterSettings s;
  s.depthFill = 3;
  auto filled = gapImage();
  filterDisparityImage(*filled, s, regionParents);
  EXPECT_TRUE(std::isfinite(filled->disparity[0][14][19]));
  EXPECT_GE(filled->disparity[0][14][19], 10.0f);
  EXPECT_LE(filled->disparity[0][14][19], 12.5f);
  EXPECT_FLOAT_EQ(filled->disparity[1][14][19], 0.5f);
  EXPECT_FLOAT_EQ(filled->disparity[2][14][19], 1.0f);

  // DepthFill 2 is the tolerance, not the segment size (400 here): the gap stays.
  s.depthFill = 2;
  auto rough = gapImage();
  filterDisparityImage(*rough, s, regionParents);
  EXPECT_TRUE(isInvalid(*rough, 19, 14));

  s.depthFill = 0;
  auto off = gapImage();
  filterDisparityImage(*off, s, regionParents);
  EXPECT_TRUE(isInvalid(*off, 19, 14));
}

TEST(DisparityFilter, FilledPixelsPassOnlyAConfidenceLimitUpToOneHalf)
{
  std::vector<unsigned int> regionParents;
  DisparityFilterSettings s;
  s.depthMinConf = 0.51f;
  auto image = gapImage();
  filterDisparityImage(*image, s, regionParents);
  EXPECT_TRUE(isInvalid(*image, 19, 14));
  EXPECT_FLOAT_EQ(image->disparity[0][0][0], 10.0f); // confidence 1 passes
}

TEST(DisparityFilter, ImagesWithoutPixelsAreLeftAlone)
{
  std::vector<unsigned int> regionParents;
  auto image = makeDisparity(0, 0, 0, 0, 0);
  image->noise = 3.0f;
  filterDisparityImage(*image, DisparityFilterSettings(), regionParents);
  EXPECT_EQ(image->disparity.getWidth(), 0);

  // The limits alone, on rows without pixels: nothing to read.
  for (const auto& size : {std::pair<long, long>{640, 0}, std::pair<long, long>{0, 480}}) {
    gimage::Image<float> empty(size.first, size.second, 3);
    applyDepthLimits(empty, 50.0f, 0.1f, 0.5f, 0.1f, 100.0f, 100.0f);
    EXPECT_EQ(empty.getWidth(), size.first);
  }
}

struct LimitCase
{
  const char* name;
  float d, c, e;
  float baseline;
  float minDepth, maxDepth, maxDepthErr, minConf;
  bool invalid;
};

TEST(DisparityFilter, LimitsTurnEachDisparityIntoDepthAndDepthError)
{
  // f 100 at scale 2 (fd 50), t 0.1 unless given: depth 5 / d, error 5 e / d².
  const LimitCase cases[] = {
      {"+inf kept", kInf, 0.7f, 0.3f, 0.1f, 0.1f, 100, 100, 0.5f, false},
      {"-inf kept", -kInf, 0.7f, 0.3f, 0.1f, 0.1f, 100, 100, 0.5f, false},
      {"NaN kept", kNaN, 0.7f, 0.3f, 0.1f, 0.1f, 100, 100, 0.5f, false},
      {"NaN confidence", 5.0f, kNaN, 0.1f, 0.1f, 0.1f, 100, 100, 0.5f, true},
      {"confidence below", 5.0f, 0.49f, 0.1f, 0.1f, 0.1f, 100, 100, 0.5f, true},
      {"confidence equal", 5.0f, 0.5f, 0.1f, 0.1f, 0.1f, 100, 100, 0.5f, false},
      {"zero disparity", 0.0f, 1.0f, 0.1f, 0.1f, 0.1f, 100, 100, 0.5f, true},
      {"negative disparity", -3.0f, 1.0f, 0.1f, 0.1f, 0.1f, 100, 100, 0.5f, true},
      {"baseline 0", 5.0f, 1.0f, 0.1f, 0.0f, 0.1f, 100, 100, 0.5f, true},
      // depth 0.25 m is at 2.5 t: allowed, although DepthMinDepth 0.1 is lower.
      {"at 2.5 baselines", 20.0f, 1.0f, 0.1f, 0.1f, 0.1f, 100, 100, 0.5f, false},
      {"below 2.5 baselines", 21.0f, 1.0f, 0.1f, 0.1f, 0.1f, 100, 100, 0.5f, true},
      {"below DepthMinDepth", 5.0f, 1.0f, 0.1f, 0.1f, 1.1f, 100, 100, 0.5f, true},
      {"above DepthMaxDepth", 1.0f, 1.0f, 0.1f, 0.1f, 0.1f, 4.9f, 100, 0.5f, true},
      // Same disparity error 0.5: far (d 1, error 2.5 m) goes, near (d 10, 0.025 m) stays.
      {"far depth error", 1.0f, 1.0f, 0.5f, 0.1f, 0.1f, 100, 0.1f, 0.5f, true},
      {"near depth error", 10.0f, 1.0f, 0.5f, 0.1f, 0.1f, 100, 0.1f, 0.5f, false},
  };
  std::vector<unsigned int> regionParents;
  for (const LimitCase& k : cases) {
    auto image = makeDisparity(3, 2, k.d, k.c, k.e, 100.0f, k.baseline, 2);
    DisparityFilterSettings s;
    s.depthFill = 0;
    s.depthMinConf = k.minConf;
    s.depthMinDepth = k.minDepth;
    s.depthMaxDepth = k.maxDepth;
    s.depthMaxDepthErr = k.maxDepthErr;
    filterDisparityImage(*image, s, regionParents);
    if (k.invalid) {
      EXPECT_TRUE(isInvalid(*image, 1, 1)) << k.name;
    } else {
      const float d = image->disparity[0][1][1];
      EXPECT_TRUE(d == k.d || (std::isnan(d) && std::isnan(k.d))) << k.name;
      EXPECT_FLOAT_EQ(image->disparity[2][1][1], k.e) << k.name;
    }
  }
}
