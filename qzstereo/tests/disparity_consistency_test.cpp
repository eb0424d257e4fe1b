#include "disparity_test_util.h"

#include <qzstereo/disparity/disparity_consistency.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace disparitytest;

namespace
{

// One row of disparities and confidences (error 0.25).
gimage::Image<float> rowResult(const std::vector<float>& d, const std::vector<float>& c)
{
  gimage::Image<float> result(static_cast<long>(d.size()), 1, 3);
  for (size_t x = 0; x < d.size(); x++)
  {
    result[0][0][x] = d[x];
    result[1][0][x] = c[x];
    result[2][0][x] = 0.25f;
  }
  return result;
}

}

TEST(CheckLeftRightRemap, MostConfidentPixelOwnsTheRightColumn)
{
  // Left pixels 6 (d = 2) and 8 (d = 4) map onto the same right column.
  struct Case
  {
    float c6, c8;
    bool keep6, keep8;
  } cases[] = {
    {0.6f, 0.9f, false, true},
    {0.9f, 0.6f, true, false},
    {0.7f, 0.7f, false, true},  // equal confidence: the later pixel
  };

  for (const Case& c : cases)
  {
    std::vector<float> d(10, inf), conf(10, 0.0f);
    d[6] = 2.0f;
    conf[6] = c.c6;
    d[8] = 4.0f;
    conf[8] = c.c8;
    gimage::Image<float> result = rowResult(d, conf);
    qzstereo::checkLeftRightRemap(result, 5);
    EXPECT_EQ(c.keep6, !isInvalid(result, 6, 0)) << c.c6 << "/" << c.c8;
    EXPECT_EQ(c.keep8, !isInvalid(result, 8, 0)) << c.c6 << "/" << c.c8;
    if (c.keep6)
    {
      EXPECT_EQ(c.c6, result[1][0][6]);
      EXPECT_EQ(0.25f, result[2][0][6]);
    }
  }
}

TEST(CheckLeftRightRemap, CloseDisparitiesOnOneColumnBothSurvive)
{
  std::vector<float> d(10, inf), conf(10, 0.0f);
  d[6] = 2.0f;
  conf[6] = 0.9f;
  d[7] = 3.4f;  // rounds to 3: the same right column, 1.4 apart
  conf[7] = 0.5f;
  gimage::Image<float> result = rowResult(d, conf);
  qzstereo::checkLeftRightRemap(result, 5);
  EXPECT_FALSE(isInvalid(result, 6, 0));
  EXPECT_FALSE(isInvalid(result, 7, 0));
}

TEST(CheckLeftRightRemap, PixelsThatCannotBeProjectedAreInvalidated)
{
  const float nan = std::nanf("");
  // x:          0     1     2      3      4    5     6     7
  std::vector<float> d = {0.5f, 9.0f, -1.0f, nan, inf, 3.0f, 3.0f, 3.0f};
  std::vector<float> c(d.size(), 0.8f);
  gimage::Image<float> result = rowResult(d, c);
  qzstereo::checkLeftRightRemap(result, 2);
  // x = 1 with d = 9 > m + x = 3; negative, NaN and infinite disparities.
  for (long x : {1L, 2L, 3L, 4L})
  {
    EXPECT_TRUE(isInvalid(result, x, 0)) << x;
  }
  for (long x : {0L, 5L, 6L, 7L})
  {
    EXPECT_FALSE(isInvalid(result, x, 0)) << x;
  }

  // A negative maximum disparity counts as 0.
  gimage::Image<float> other = rowResult({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  qzstereo::checkLeftRightRemap(other, -7);
  EXPECT_FALSE(isInvalid(other, 0, 0));
  EXPECT_FALSE(isInvalid(other, 1, 0));
  EXPECT_FALSE(isInvalid(other, 2, 0));
}

TEST(CheckLeftRightRemap, GapClosingCoversTheColumnLeftOfADisparityStep)
{
  // Disparity 3 up to x = 4, then 2: right column 7 is not seen by the
  // step, so it gets the mean 2.5 with the mean confidence 1. The weak pixel
  // x = 2 (d = 0, confidence 0.1) maps there and no longer agrees.
  std::vector<float> d = {3, 3, 0, 3, 3, 2, 2, 2, 2, 2};
  std::vector<float> c(10, 1.0f);
  c[2] = 0.1f;
  gimage::Image<float> result = rowResult(d, c);
  qzstereo::checkLeftRightRemap(result, 5);
  EXPECT_TRUE(isInvalid(result, 2, 0));
  for (long x : {0L, 1L, 3L, 4L, 5L, 6L, 7L, 8L, 9L})
  {
    EXPECT_FALSE(isInvalid(result, x, 0)) << x;
  }

  // A step of two disparities is not closed: the weak pixel keeps its column.
  std::vector<float> flat = {3, 3, 0, 3, 3, 1, 1, 1, 1, 1};
  gimage::Image<float> control = rowResult(flat, c);
  qzstereo::checkLeftRightRemap(control, 5);
  EXPECT_FALSE(isInvalid(control, 2, 0));

  // The closed column's confidence is the mean of the step's two pixels
  // (1 and 0.2): it wins over a pixel of 0.4.
  std::vector<float> mixed(10, 1.0f);
  mixed[2] = 0.4f;
  mixed[5] = 0.2f;
  gimage::Image<float> mean = rowResult(d, mixed);
  qzstereo::checkLeftRightRemap(mean, 5);
  EXPECT_TRUE(isInvalid(mean, 2, 0));
  EXPECT_FALSE(isInvalid(mean, 5, 0));

  // A step of exactly 1.5 (3.5 to 2) is not closed either.
  std::vector<float> edge = {3.5f, 3.5f, 0, 3.5f, 3.5f, 2, 2, 2, 2, 2};
  gimage::Image<float> limit = rowResult(edge, c);
  qzstereo::checkLeftRightRemap(limit, 5);
  EXPECT_FALSE(isInvalid(limit, 2, 0));
  EXPECT_FALSE(isInvalid(limit, 4, 0));
}

TEST(RemoveDisparityOutliers, NeedsSimilarHorizontalAndVerticalNeighbours)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> rows;      // digits: disparity, '.': invalid
    std::vector<std::string> expected;  // '#' valid, '.' invalid
  } cases[] = {
    {"lone pixel", {".....", "..5..", "....."}, {".....", ".....", "....."}},
    {"constant area", {"555", "555", "555"}, {"###", "###", "###"}},
    {"line of one pixel height", {".....", "55555", "....."}, {".....", ".....", "....."}},
    {"threshold is inclusive", {"56", "65"}, {"##", "##"}},
    {"difference above threshold", {"57", "75"}, {"..", ".."}},
    // (2, 1) has no similar vertical neighbour and goes first; (3, 1) then
    // lost its only similar horizontal neighbour.
    {"earlier invalidation counts", {".....", "..55.", "...5.", "...5."},
     {".....", ".....", ".....", "....."}},
    // With a vertical partner (2, 1) and (3, 1) survive; pixels tested later
    // do not change them.
    {"same with a vertical partner", {"..5..", "..55.", "...5.", "...5."},
     {".....", "..##.", ".....", "....."}},
    {"one row", {"5555"}, {"...."}},
    {"one column", {"5", "5", "5"}, {".", ".", "."}},
  };

  for (const Case& c : cases)
  {
    const long w = static_cast<long>(c.rows[0].size());
    const long h = static_cast<long>(c.rows.size());
    gimage::Image<float> result = makeResult(w, h, [&](long x, long y)
    {
      const char v = c.rows[y][x];
      return v == '.' ? 0.0f : static_cast<float>(v - '0');
    });
    for (long y = 0; y < h; y++)
    {
      for (long x = 0; x < w; x++)
      {
        if (c.rows[y][x] == '.')
        {
          qzstereo::invalidateMatch(result, x, y);
        }
      }
    }
    qzstereo::removeDisparityOutliers(result, 1.0f);

    SCOPED_TRACE(c.name);
    for (long y = 0; y < h; y++)
    {
      for (long x = 0; x < w; x++)
      {
        EXPECT_EQ(c.expected[y][x] == '.', isInvalid(result, x, y)) << x << "," << y;
      }
    }
  }
}
