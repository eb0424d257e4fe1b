#include "disparity_test_util.h"

#include <qzstereo/disparity/disparity_borders.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

using namespace disparitytest;
using qzstereo::smoothDisparityBorders;

namespace
{

gimage::Image<unsigned char> uniformImage(long w, long h, unsigned char v = 100)
{
  gimage::Image<unsigned char> image(w, h, 1);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      image[0][y][x] = v;
    }
  }
  return image;
}

}

TEST(SmoothDisparityBorders, RegionMostlyInvalidLosesItsValidPixels)
{
  // 40 of 100 pixels valid in one region of uniform intensity: 0.4 < 0.5.
  gimage::Image<float> result = constantResult(10, 10, 7.0f, 1.0f);
  invalidate(result, 0, 4, 9, 9);
  smoothDisparityBorders(result, uniformImage(10, 10), 2.0);
  for (long y = 0; y < 10; y++)
  {
    for (long x = 0; x < 10; x++)
    {
      EXPECT_TRUE(isInvalid(result, x, y)) << x << "," << y;
    }
  }
}

TEST(SmoothDisparityBorders, FullyValidRegionKeepsItsConfidence)
{
  gimage::Image<float> result = constantResult(8, 6, 3.0f, 0.8f, 0.25f);
  const gimage::Image<float> before = result;
  smoothDisparityBorders(result, uniformImage(8, 6), 2.0);
  expectSameImage(before, result);
}

TEST(SmoothDisparityBorders, OneInvalidPixelScalesAndIsFilledInTheFirstPass)
{
  // One invalid pixel among 100 (in the corner, where only three
  // neighbours can differ, so that it stays invalid). The pixel at (5, 5)
  // with confidence 0.5 drops to 0.495, is invalidated in phase 1 and
  // filled again with the surrounding disparity by phase 2.
  gimage::Image<float> result = constantResult(10, 10, 6.0f, 1.0f, 0.25f);
  invalidate(result, 0, 0, 0, 0);
  result[1][5][5] = 0.5f;
  smoothDisparityBorders(result, uniformImage(10, 10), 2.0);

  EXPECT_TRUE(isInvalid(result, 0, 0));
  EXPECT_EQ(6.0f, result[0][5][5]);
  EXPECT_EQ(0.5f, result[1][5][5]);
  EXPECT_EQ(1.0f, result[2][5][5]);
  EXPECT_EQ(99.0f / 100.0f, result[1][5][6]);
  EXPECT_EQ(0.25f, result[2][5][6]);
}

TEST(SmoothDisparityBorders, UniformImageFillsSingleInvalidPixel)
{
  gimage::Image<float> result = constantResult(12, 9, 4.5f, 1.0f, 0.25f);
  invalidate(result, 6, 4, 6, 4);
  smoothDisparityBorders(result, uniformImage(12, 9), 1.0);
  EXPECT_EQ(4.5f, result[0][4][6]);
  EXPECT_EQ(0.5f, result[1][4][6]);
  EXPECT_EQ(1.0f, result[2][4][6]);
  EXPECT_EQ(107.0f / 108.0f, result[1][0][0]);
  EXPECT_EQ(4.5f, result[0][0][0]);
}

TEST(SmoothDisparityBorders, EdgePixelsAreNotScaled)
{
  // Intensity 0 left of column 5, 200 from there on: columns 4 and 5 are
  // edge pixels. They are valid with confidence 0.3 inside invalid regions
  // and stay as they are; (1, 1), valid in the left region, is invalidated.
  gimage::Image<unsigned char> image = uniformImage(10, 10, 0);
  for (long y = 0; y < 10; y++)
  {
    for (long x = 5; x < 10; x++)
    {
      image[0][y][x] = 200;
    }
  }

  gimage::Image<float> result = constantResult(10, 10, 9.0f, 0.3f, 0.25f);
  invalidate(result, 0, 0, 3, 9);
  invalidate(result, 6, 0, 9, 9);
  result[0][1][1] = 9.0f;
  result[1][1][1] = 1.0f;
  smoothDisparityBorders(result, image, 1.0);

  for (long y = 0; y < 10; y++)
  {
    for (long x = 4; x <= 5; x++)
    {
      EXPECT_EQ(9.0f, result[0][y][x]);
      EXPECT_EQ(0.3f, result[1][y][x]);
    }
  }
  EXPECT_TRUE(isInvalid(result, 1, 1));
}

TEST(SmoothDisparityBorders, CandidateAndSupportRules)
{
  // 3 x 3 results of confidence 1 around the centre (1, 1) with disparity
  // 0; the neighbours in the order upper left, up, upper right, left,
  // right, lower left, down, lower right, and the intensity of the right
  // column and of the bottom row (all others 50). Only the centre can have
  // four differing neighbours.
  struct Case
  {
    const char* name;
    float n[8];
    int down, lowerRight;
    float centre;
  } cases[] = {
    {"tie goes to the upper left", {10, 10, 10, 10, 20, 20, 20, 20}, 50, 50, 10},
    {"tie goes to the upper left, reversed", {20, 20, 20, 20, 10, 10, 10, 10}, 50, 50, 20},
    {"three differing neighbours", {10, 10, 10, 0, 0, 0, 0, 0}, 50, 50, 0},
    {"equal support keeps the value", {10, 10, 10, 10, 0, 0, 0, 0}, 50, 100, 0},
    {"more support replaces the value", {10, 10, 10, 10, 0, 0, 0, 0}, 51, 100, 10},
    {"candidate needs four agreeing", {10, 10, 14, 14, 18, 18, 22, 22}, 50, 50, 0},
  };

  for (const Case& c : cases)
  {
    const long pos[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    gimage::Image<float> result = constantResult(3, 3, 0.0f, 1.0f, 0.25f);
    for (int k = 0; k < 8; k++)
    {
      result[0][pos[k][1]][pos[k][0]] = c.n[k];
    }

    gimage::Image<unsigned char> image = uniformImage(3, 3, 50);
    image[0][2][1] = static_cast<unsigned char>(c.down);
    image[0][2][2] = static_cast<unsigned char>(c.lowerRight);

    gimage::Image<float> expected = result;
    if (c.centre != 0.0f)
    {
      expected[0][1][1] = c.centre;
      expected[1][1][1] = 0.5f;
      expected[2][1][1] = 1.0f;
    }

    smoothDisparityBorders(result, image, 0.1);
    SCOPED_TRACE(c.name);
    expectSameImage(expected, result);
  }
}

TEST(SmoothDisparityBorders, InvalidCandidateInvalidates)
{
  // A valid pixel surrounded by invalid ones that are supported by the
  // window: it becomes invalid in phase 2 (phase 1 is kept out of it by
  // an edge of intensity around the centre).
  gimage::Image<float> result = constantResult(3, 3, 0.0f, 1.0f, 0.25f);
  invalidate(result, 0, 0, 2, 2);
  result[0][1][1] = 5.0f;
  result[1][1][1] = 1.0f;
  gimage::Image<unsigned char> image = uniformImage(3, 3, 50);
  image[0][1][1] = 52;
  smoothDisparityBorders(result, image, 0.1);
  EXPECT_TRUE(isInvalid(result, 1, 1));
}

TEST(SmoothDisparityBorders, SixteenBitImageActsLikeEightBit)
{
  gimage::Image<float> result;
  gimage::Image<unsigned char> image;
  randomScene(result, image, 40, 30, 11);

  gimage::Image<unsigned short> image16(40, 30, 1);
  for (long y = 0; y < 30; y++)
  {
    for (long x = 0; x < 40; x++)
    {
      image16[0][y][x] = image[0][y][x];
    }
  }

  gimage::Image<float> result16 = result;
  smoothDisparityBorders(result, image, 2.0);
  smoothDisparityBorders(result16, image16, 2.0);
  expectSameImage(result, result16);
}

TEST(SmoothDisparityBorders, ResultDoesNotDependOnThreadCount)
{
  gimage::Image<float> scene;
  gimage::Image<unsigned char> image;
  randomScene(scene, image, 70, 45, 3);

  gimage::Image<float> one = scene, many = scene;
  {
    WorkerThreads threads(1);
    smoothDisparityBorders(one, image, 3.0);
  }
  {
    WorkerThreads threads(8);
    smoothDisparityBorders(many, image, 3.0);
  }
  expectSameImage(one, many);

  // The scene is not trivial: something changed.
  long changed = 0;
  for (long y = 0; y < 45; y++)
  {
    for (long x = 0; x < 70; x++)
    {
      changed += scene[0][y][x] != one[0][y][x] || scene[1][y][x] != one[1][y][x];
    }
  }
  EXPECT_GT(changed, 0);
}

TEST(SmoothDisparityBorders, SmallAndEmptyImages)
{
  for (long w : {0L, 1L, 2L})
  {
    for (long h : {0L, 1L, 2L})
    {
      gimage::Image<float> result = constantResult(w, h, 2.0f);
      const gimage::Image<float> before = result;
      smoothDisparityBorders(result, uniformImage(w, h), 1.0);
      expectSameImage(before, result);
    }
  }
}

TEST(SmoothDisparityBorders, RejectsImageOfAnotherSize)
{
  gimage::Image<float> result = constantResult(10, 10, 2.0f);
  const gimage::Image<float> before = result;
  EXPECT_THROW(smoothDisparityBorders(result, uniformImage(10, 9), 1.0), gutil::InvalidArgumentException);
  gimage::Image<float> plane(10, 10, 1);
  EXPECT_THROW(smoothDisparityBorders(plane, uniformImage(10, 10), 1.0), gutil::InvalidArgumentException);
  expectSameImage(before, result);
}
