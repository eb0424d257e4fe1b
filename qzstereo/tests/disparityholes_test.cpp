#include <qzstereo/disparity/disparityholes.h>
#include <qzstereo/match/matchresult.h>

#include <gutil/exception.h>
#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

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

// w x h result of disparity d everywhere.
gimage::Image<float> uniformResult(long w, long h, float d)
{
  gimage::Image<float> r(w, h, 3);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      set(r, x, y, d);
    }
  }
  return r;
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
  gimage::Image<float> r = uniformResult(5, 5, 7.0f);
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

gimage::Image<float> randomResult(long w, long h, unsigned int seed, int holePercent)
{
  std::mt19937 random(seed);
  gimage::Image<float> r(w, h, 3);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      if (static_cast<int>(random() % 100) < holePercent)
      {
        r[0][y][x] = random() % 2 ? inf : nan;
        r[1][y][x] = 0.5f;
        r[2][y][x] = 0.25f;
      }
      else
      {
        set(r, x, y, static_cast<float>(random() % 5) * 0.75f);
      }
    }
  }
  return r;
}

void expectSameResult(const gimage::Image<float>& a, const gimage::Image<float>& b, const std::string& what)
{
  for (int plane = 0; plane < 3; plane++)
  {
    for (long y = 0; y < a.getHeight(); y++)
    {
      for (long x = 0; x < a.getWidth(); x++)
      {
        const float u = a[plane][y][x];
        const float v = b[plane][y][x];
        ASSERT_TRUE(std::memcmp(&u, &v, sizeof(float)) == 0)
          << what << ": plane " << plane << " at " << x << ", " << y << ": " << u << " and " << v;
      }
    }
  }
}

// Bands of rows filled at once by several workers, or one after the other,
// give the result of the plain order bit for bit, whatever the density of
// holes.
TEST(FillDisparityHoles, BandsGiveTheResultOfOnePass)
{
  unsigned int seed = 1;
  for (long h : {3L, 4L, 17L, 40L, 131L})
  {
    for (int holes : {5, 30, 60})
    {
      const gimage::Image<float> input = randomResult(57, h, seed++, holes);
      gimage::Image<float> one = input;
      gutil::Thread::setMaxThreads(1);
      const bool filledOne = fillDisparityHoles(one);
      gutil::Thread::setMaxThreads(0);
      for (long rows : {1L, 3L, 16L})
      {
        for (int workers : {1, 2, 4, 15})
        {
          gimage::Image<float> many = input;
          EXPECT_EQ(filledOne, fillDisparityHoles(many, rows, workers));
          expectSameResult(one, many, "height " + std::to_string(h) + " holes " + std::to_string(holes) +
                                        " band rows " + std::to_string(rows) + " workers " +
                                        std::to_string(workers));
        }
      }
    }
  }
}

// The raster pass written out pixel by pixel.
bool plainFill(gimage::Image<float>& r)
{
  bool any = false;
  for (long y = 1; y + 1 < r.getHeight(); y++)
  {
    for (long x = 1; x + 1 < r.getWidth(); x++)
    {
      if (isValidDisparity(r[0][y][x]))
      {
        continue;
      }
      float sum[3] = {0, 0, 0};
      int n = 0;
      const long pairs[2][4] = {{x - 1, y, x + 1, y}, {x, y - 1, x, y + 1}};
      for (const auto& p : pairs)
      {
        const float a = r[0][p[1]][p[0]];
        const float b = r[0][p[3]][p[2]];
        if (isValidDisparity(a) && isValidDisparity(b) && std::fabs(a - b) <= 2.0f)
        {
          for (int k = 0; k < 3; k++)
          {
            sum[k] += r[k][p[3]][p[2]] + r[k][p[1]][p[0]];
          }
          n += 2;
        }
      }
      if (n > 0)
      {
        for (int k = 0; k < 3; k++)
        {
          r[k][y][x] = sum[k] / static_cast<float>(n);
        }
        any = true;
      }
    }
  }
  return any;
}

// Sparse and dense holes in rows of many widths (runs of valid pixels of
// every length are passed over at once).
TEST(FillDisparityHoles, MatchesThePlainRasterPass)
{
  unsigned int seed = 100;
  for (long w : {3L, 9L, 10L, 17L, 23L, 64L, 101L})
  {
    for (int holes : {2, 10, 45})
    {
      const gimage::Image<float> input = randomResult(w, 29, seed++, holes);
      gimage::Image<float> expected = input;
      const bool any = plainFill(expected);
      gimage::Image<float> r = input;
      EXPECT_EQ(any, fillDisparityHoles(r));
      expectSameResult(expected, r, "width " + std::to_string(w) + " holes " + std::to_string(holes));
    }
  }
}

// With bands of 16 rows, one begins at row 17. The hole at (5, 16) is
// filled from its left and right neighbours by the band above; only then
// does the hole below it, whose left neighbour stays a hole, have a valid
// vertical pair.
TEST(FillDisparityHoles, HoleBelowAFilledHoleOfTheBandAbove)
{
  gimage::Image<float> input = uniformResult(12, 66, 6.0f);
  input[0][16][5] = inf;
  input[0][17][5] = inf;
  input[0][17][4] = inf;
  input[0][18][4] = inf;
  set(input, 5, 18, 7.0f);

  gimage::Image<float> one = input;
  EXPECT_TRUE(fillDisparityHoles(one));
  EXPECT_FLOAT_EQ(one[0][16][5], 6.0f);
  EXPECT_FLOAT_EQ(one[0][17][5], 6.5f);
  for (int workers : {1, 4})
  {
    gimage::Image<float> many = input;
    EXPECT_TRUE(fillDisparityHoles(many, 16, workers));
    expectSameResult(one, many, "workers " + std::to_string(workers));
  }
}

// A result of fewer than three planes is refused before any pixel is read
// or written (the missing planes lie outside the pixel memory), by the
// function and by the filling that started workers share.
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
    EXPECT_THROW(
      {
        HoleFilling filling(r, 16);
        filling.work(nullptr);
      },
      gutil::InvalidArgumentException);
    EXPECT_EQ(r[0][2][2], inf);
  }
}

}
