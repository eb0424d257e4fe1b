#include "disparity_test_util.h"

#include <qzstereo/disparity/disparity_planar.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace disparitytest;

namespace
{

float plane(long x, long y)
{
  return 0.5f * x + 0.25f * y + 10.0f;
}

// 20 x 20 pixels on the plane with error 0.5 and a 5 x 5 hole at x0, y0.
gimage::Image<float> holeInPlane(long x0, long y0, float (*f)(long, long) = plane)
{
  gimage::Image<float> result = makeResult(20, 20, f, 1.0f, 0.5f);
  invalidate(result, x0, y0, x0 + 4, y0 + 4);
  return result;
}

void expectFilled(const gimage::Image<float>& result, long x0, long y0, float (*f)(long, long), float error)
{
  for (long y = y0; y < y0 + 5; y++)
  {
    for (long x = x0; x < x0 + 5; x++)
    {
      EXPECT_NEAR(f(x, y), result[0][y][x], 1e-4) << x << "," << y;
      EXPECT_EQ(0.5f, result[1][y][x]);
      EXPECT_NEAR(error, result[2][y][x], 1e-6);
    }
  }
}

void expectHole(const gimage::Image<float>& result, long x0, long y0)
{
  for (long y = y0; y < y0 + 5; y++)
  {
    for (long x = x0; x < x0 + 5; x++)
    {
      EXPECT_TRUE(isInvalid(result, x, y)) << x << "," << y;
    }
  }
}

}

TEST(InterpolatePlanar, FillsSmallAreasOnAPlane)
{
  const struct
  {
    int maxSize;
    bool filled;
  } cases[] = {{100, true}, {25, true}, {24, false}, {-1, true}, {0, false}};

  for (const auto& c : cases)
  {
    gimage::Image<float> result = holeInPlane(8, 8);
    qzstereo::interpolatePlanar(result, 1.0, c.maxSize);
    SCOPED_TRACE(c.maxSize);
    if (c.filled)
    {
      expectFilled(result, 8, 8, plane, 0.5f);
    }
    else
    {
      expectHole(result, 8, 8);
    }
  }
}

TEST(InterpolatePlanar, RejectsSteepPlanesAndOutliers)
{
  gimage::Image<float> steep = holeInPlane(8, 8, [](long x, long y) { return 1.5f * x + 0.0f * y + 3.0f; });
  qzstereo::interpolatePlanar(steep, 1.0, 100);
  expectHole(steep, 8, 8);

  // (8, 7) lies above the hole and borders it: off by 2.0 > 3 * 1 * 0.5.
  gimage::Image<float> outlier = holeInPlane(8, 8);
  outlier[0][7][8] += 2.0f;
  qzstereo::interpolatePlanar(outlier, 1.0, 100);
  expectHole(outlier, 8, 8);

  // A larger factor lets it pass, with a larger fill error.
  gimage::Image<float> tolerant = holeInPlane(8, 8);
  tolerant[0][7][8] += 2.0f;
  qzstereo::interpolatePlanar(tolerant, 2.0, 100);
  EXPECT_EQ(0.5f, tolerant[1][10][10]);
  EXPECT_GT(tolerant[2][10][10], 0.5f);
}

TEST(InterpolatePlanar, ImageBorders)
{
  // Corner: two borders, never filled.
  gimage::Image<float> corner = holeInPlane(0, 0);
  qzstereo::interpolatePlanar(corner, 1.0, -1);
  expectHole(corner, 0, 0);

  // Top border only: filled from the samples left, right and below.
  gimage::Image<float> top = holeInPlane(8, 0);
  qzstereo::interpolatePlanar(top, 1.0, -1);
  expectFilled(top, 8, 0, plane, 0.5f);

  // A run in row 0 gets samples from row 1 only; they lie on one line.
  gimage::Image<float> run = makeResult(20, 20, plane, 1.0f, 0.5f);
  invalidate(run, 5, 0, 9, 0);
  qzstereo::interpolatePlanar(run, 1.0, -1);
  for (long x = 5; x <= 9; x++)
  {
    EXPECT_TRUE(isInvalid(run, x, 0));
  }
}

TEST(InterpolatePlanar, ImagesWithoutOneKindOfPixel)
{
  gimage::Image<float> full = makeResult(6, 5, plane);
  const gimage::Image<float> before = full;
  qzstereo::interpolatePlanar(full, 1.0, -1);
  expectSameImage(before, full);

  gimage::Image<float> empty = constantResult(6, 5, inf, 0.0f, 0.0f);
  const gimage::Image<float> none = empty;
  qzstereo::interpolatePlanar(empty, 1.0, -1);
  expectSameImage(none, empty);

  gimage::Image<float> onePlane(6, 5, 1);
  EXPECT_THROW(qzstereo::interpolatePlanar(onePlane, 1.0, -1), gutil::InvalidArgumentException);
}

TEST(InterpolatePlanarRansac, LeavesOutliersOut)
{
  std::srand(1);
  gimage::Image<float> outlier = holeInPlane(8, 8);
  outlier[0][7][8] += 2.0f;
  qzstereo::interpolatePlanarRansac(outlier, 1, 1000, 1.0, 0.5, 1.0);
  expectFilled(outlier, 8, 8, plane, 0.5f);
}

TEST(InterpolatePlanarRansac, SizeAndTiltLimits)
{
  const struct
  {
    unsigned int minSize, maxSize;
    double tilt;
    bool filled;
  } cases[] = {
    {25, 25, 1.0, true},
    {26, 1000, 1.0, false},
    {1, 24, 1.0, false},
    {1, 1000, 0.5, false},  // normal z 0.873 < cos 0.5 = 0.878
    {1, 1000, 0.52, true},
  };

  for (const auto& c : cases)
  {
    std::srand(7);
    gimage::Image<float> result = holeInPlane(8, 8);
    qzstereo::interpolatePlanarRansac(result, c.minSize, c.maxSize, 1.0, 0.5, c.tilt);
    SCOPED_TRACE(::testing::Message() << c.minSize << " " << c.maxSize << " " << c.tilt);
    if (c.filled)
    {
      expectFilled(result, 8, 8, plane, 0.5f);
    }
    else
    {
      expectHole(result, 8, 8);
    }
  }
}

TEST(InterpolatePlanarRansac, DegenerateInlierRatiosEndQuickly)
{
  // Ratio 0 or below, or above 1: the hypothesis count is negative or not a
  // number, so nothing is drawn. Ratio 1: one hypothesis, which would need
  // more inliers than samples. Ratio 0.01 asks for millions of hypotheses
  // and is cut at the bound; 0.001 asks for more than an int holds, which
  // counts as the most negative int.
  const struct
  {
    double ratio;
    bool filled;
  } cases[] = {{0.0, false}, {1.0, false}, {0.01, true}, {1e-3, false}, {2.0, false}, {-1.0, false}};

  for (const auto& c : cases)
  {
    std::srand(3);
    gimage::Image<float> result = holeInPlane(8, 8);
    qzstereo::interpolatePlanarRansac(result, 1, 1000, 1.0, c.ratio, 1.0);
    SCOPED_TRACE(c.ratio);
    if (c.filled)
    {
      expectFilled(result, 8, 8, plane, 0.5f);
    }
    else
    {
      expectHole(result, 8, 8);
    }
  }
}
