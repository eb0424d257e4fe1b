#include <qzstereo/disparity/disparityholes.h>
#include <qzstereo/sgm/matchresult.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qzstereo;

namespace
{

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// 5 x 5 result, all invalid; confidence 0.1 * disparity, error 0.01 * disparity.
gimage::Image<float> invalidResult(long w = 5, long h = 5)
{
  gimage::Image<float> r(w, h, 3);
  setEmptyMatch(r, w, h);
  return r;
}

void set(gimage::Image<float>& r, long x, long y, float d)
{
  r[0][y][x] = d;
  r[1][y][x] = 0.1f * d;
  r[2][y][x] = 0.01f * d;
}

TEST(FillDisparityHoles, SinglePixels)
{
  struct Case
  {
    float left, right, up, down;
    float expected;  // +inf: stays invalid
  };
  const Case cases[] = {
    {10.0f, 12.0f, inf, inf, 11.0f},
    {10.0f, 12.5f, inf, inf, inf},
    {10.0f, 12.5f, 11.0f, 13.0f, 12.0f},
    {10.0f, 12.0f, 11.0f, 13.0f, 11.5f},
    {nan, 12.0f, inf, inf, inf},
    {10.0f, 12.0f, nan, 11.0f, 11.0f},
    {inf, inf, 3.0f, 1.0f, 2.0f},
  };
  for (const Case& c : cases)
  {
    gimage::Image<float> r = invalidResult();
    set(r, 1, 2, c.left);
    set(r, 3, 2, c.right);
    set(r, 2, 1, c.up);
    set(r, 2, 3, c.down);
    const bool filled = fillDisparityHoles(r);
    EXPECT_EQ(filled, std::isfinite(c.expected));
    if (std::isfinite(c.expected))
    {
      EXPECT_FLOAT_EQ(r[0][2][2], c.expected);
      EXPECT_FLOAT_EQ(r[1][2][2], 0.1f * c.expected);
      EXPECT_FLOAT_EQ(r[2][2][2], 0.01f * c.expected);
    }
    else
    {
      EXPECT_FALSE(isValidDisparity(r[0][2][2]));
    }
  }

  // A NaN disparity is filled like an infinite one.
  gimage::Image<float> r = invalidResult();
  r[0][2][2] = nan;
  set(r, 1, 2, 4.0f);
  set(r, 3, 2, 6.0f);
  EXPECT_TRUE(fillDisparityHoles(r));
  EXPECT_FLOAT_EQ(r[0][2][2], 5.0f);
}

TEST(FillDisparityHoles, FilledPixelsFeedTheNextOnes)
{
  gimage::Image<float> r(6, 3, 3);
  for (long y = 0; y < 3; y++)
  {
    for (long x = 0; x < 6; x++)
    {
      set(r, x, y, 10.0f);
    }
  }
  r[0][1][2] = inf;
  r[0][1][3] = inf;
  set(r, 4, 1, 12.0f);
  EXPECT_TRUE(fillDisparityHoles(r));
  EXPECT_FLOAT_EQ(r[0][1][2], 10.0f);  // vertical pair only
  EXPECT_FLOAT_EQ(r[0][1][3], (12.0f + 10.0f + 10.0f + 10.0f) / 4.0f);
}

TEST(FillDisparityHoles, BordersAndSmallImages)
{
  gimage::Image<float> r(5, 5, 3);
  for (long y = 0; y < 5; y++)
  {
    for (long x = 0; x < 5; x++)
    {
      set(r, x, y, 7.0f);
    }
  }
  r[0][0][2] = inf;
  r[0][4][2] = inf;
  r[0][2][0] = inf;
  r[0][2][4] = inf;
  EXPECT_FALSE(fillDisparityHoles(r));
  EXPECT_EQ(r[0][0][2], inf);
  EXPECT_EQ(r[0][4][2], inf);
  EXPECT_EQ(r[0][2][0], inf);
  EXPECT_EQ(r[0][2][4], inf);

  gimage::Image<float> twoRows = invalidResult(5, 2);
  EXPECT_FALSE(fillDisparityHoles(twoRows));
  gimage::Image<float> twoColumns = invalidResult(2, 5);
  EXPECT_FALSE(fillDisparityHoles(twoColumns));
  gimage::Image<float> empty(0, 0, 3);
  EXPECT_FALSE(fillDisparityHoles(empty));
}

// A result of fewer than three planes is refused before any pixel is read
// or written (the missing planes lie outside the pixel memory).
TEST(FillDisparityHoles, FewerThanThreePlanesAreRejected)
{
  for (int depth : {1, 2})
  {
    SCOPED_TRACE(depth);
    gimage::Image<float> r(5, 5, depth);
    r.clear();
    r[0][2][1] = 4.0f;
    r[0][2][3] = 6.0f;
    EXPECT_THROW(fillDisparityHoles(r), gutil::InvalidArgumentException);
    EXPECT_EQ(r[0][2][2], inf);
  }
}

}
