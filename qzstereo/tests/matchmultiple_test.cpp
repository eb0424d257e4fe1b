// Matching over several cost objects, with a matcher that writes known
// results.
#include "sgmtesthelpers.h"

#include <qzstereo/match/matchresult.h>
#include <qzstereo/match/stereomatching.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace qzstereo;

namespace
{

const float inf = std::numeric_limits<float>::infinity();

struct MatchCall
{
  long width, height;
  int minDisparity, disparityCount, minSegmentSize, keepBuffers, smoothIterations;
};

// Every match writes disparity 3 + width / 100 (so levels are told apart),
// confidence 0.75, error 0.5, and leaves pixel (5, 7) of the widest
// match invalid; smoothing only counts.
class FakeMatcher : public StereoMatching
{
  public:

    void setLimits(unsigned long, unsigned long, bool) override { }
    int getMaximumDisparityRange(long, long) override { return 0; }
    void freeTmp() override { }

    void match(gimage::Image<float>& result, MatchingCost& cost, int minDisparity, int disparityCount, bool,
               int minSegmentSize, int keep, int smoothIterations) override
    {
      const long w = cost.getWidth(), h = cost.getHeight();
      calls.push_back({w, h, minDisparity, disparityCount, minSegmentSize, keep, smoothIterations});
      result.setSize(w, h, 3);
      for (long y = 0; y < h; y++)
      {
        for (long x = 0; x < w; x++)
        {
          result[0][y][x] = 3.0f + static_cast<float>(w / 100);
          result[1][y][x] = 0.75f;
          result[2][y][x] = 0.5f;
        }
      }
      if (w >= 600 && h > 7)
      {
        invalidateMatch(result, 5, 7);
        invalidateMatch(result, 100, 100);
      }
      for (const auto& p : holes)
      {
        if (p.first < w && p.second < h && w == holeWidth)
        {
          invalidateMatch(result, p.first, p.second);
        }
      }
    }

    void smoothDisparity(gimage::Image<float>&, int smoothIterations) override { smoothCalls.push_back(smoothIterations); }

    std::vector<MatchCall> calls;
    std::vector<int> smoothCalls;
    std::vector<std::pair<long, long>> holes;
    long holeWidth = -1;
};

TEST(MatchMultiple, CoarseResultFillsTheGaps)
{
  sgmtest::SizedCost full(640, 480), half(320, 240);
  MatchingCost* costs[] = {&full, &half};
  FakeMatcher m;
  m.holeWidth = 320;
  m.holes = {{50, 50}};  // the coarse result under (100, 100) is invalid too
  gimage::Image<float> r;
  m.matchMultiple(r, costs, 2, false, 5, 65, true, 21, 0, 18);

  ASSERT_EQ(m.calls.size(), 2u);
  EXPECT_EQ(m.calls[0].smoothIterations, 0);
  EXPECT_EQ(m.calls[1].minDisparity, 2);
  EXPECT_EQ(m.calls[1].disparityCount, 33);
  EXPECT_EQ(m.calls[1].minSegmentSize, 10);
  EXPECT_EQ(m.calls[1].keepBuffers, 1);
  EXPECT_EQ(m.calls[1].smoothIterations, 18);
  EXPECT_EQ(m.smoothCalls, std::vector<int>{18});

  // (5, 7) takes twice the coarse value at (2, 3), which is 3 + 3.
  EXPECT_FLOAT_EQ(r[0][7][5], 12.0f);
  EXPECT_FLOAT_EQ(r[1][7][5], 0.75f);
  EXPECT_FLOAT_EQ(r[2][7][5], 1.0f);
  EXPECT_EQ(r[0][100][100], inf);
  EXPECT_FLOAT_EQ(r[0][0][0], 9.0f);
}

TEST(MatchMultiple, SizesThatAreNoIntegerScale)
{
  struct Case
  {
    long w, h;
    bool matched;
    float filled;  // value of (5, 7); +inf: not filled
  };
  const Case cases[] = {
    {300, 240, false, inf}, {320, 241, false, inf}, {0, 0, false, inf}, {640, 480, true, 9.0f}, {214, 160, true, 15.0f},
  };
  for (const Case& c : cases)
  {
    sgmtest::SizedCost full(640, 480), other(c.w, c.h);
    MatchingCost* costs[] = {&full, &other};
    FakeMatcher m;
    gimage::Image<float> r;
    m.matchMultiple(r, costs, 2, false, 0, 64, true, 0, 0, 0);
    EXPECT_EQ(m.calls.size(), c.matched ? 2u : 1u) << c.w << "x" << c.h;
    if (std::isinf(c.filled))
    {
      EXPECT_EQ(r[0][7][5], inf);
    }
    else if (c.w == 640)
    {
      // Equal size: the second result is invalid at the same pixel.
      EXPECT_EQ(r[0][7][5], inf);
      EXPECT_EQ(m.calls[1].smoothIterations, 0);
    }
    else
    {
      EXPECT_FLOAT_EQ(r[0][7][5], c.filled);
    }
  }
}

TEST(MatchMultiple, CountsAndNoFill)
{
  sgmtest::SizedCost full(640, 480), half(320, 240);
  MatchingCost* costs[] = {&full, &half};
  FakeMatcher m;
  gimage::Image<float> r(3, 2, 3);
  m.matchMultiple(r, costs, 0, false, 0, 64, true, 0, 0, 5);
  EXPECT_EQ(r.getWidth(), 3);
  EXPECT_EQ(r[2][1][2], inf);
  EXPECT_TRUE(m.calls.empty());

  m.matchMultiple(r, costs, 1, false, 0, 64, true, 0, 0, 5);
  ASSERT_EQ(m.calls.size(), 1u);
  EXPECT_EQ(m.calls[0].smoothIterations, 5);
  EXPECT_TRUE(m.smoothCalls.empty());

  m.calls.clear();
  m.matchMultiple(r, costs, 2, true, 0, 64, true, 0, 0, 5);
  EXPECT_EQ(m.calls.size(), 2u);
  EXPECT_EQ(r[0][7][5], inf);
  EXPECT_EQ(m.smoothCalls, std::vector<int>{5});
}

TEST(MatchCombined, OccupancyDecidesWhatIsFilled)
{
  // Full result 40 wide, valid 10 everywhere but a run of gaps; level 1
  // result (20 wide) has 6 (12 at full size), level 2 (10 wide) has 2.75 (11).
  class LevelMatcher : public FakeMatcher
  {
    public:

      void match(gimage::Image<float>& result, MatchingCost& cost, int, int, bool, int, int, int) override
      {
        const long w = cost.getWidth(), h = cost.getHeight();
        result.setSize(w, h, 3);
        const float d = w == 40 ? 10.0f : (w == 20 ? 6.0f : 2.75f);
        for (long y = 0; y < h; y++)
        {
          for (long x = 0; x < w; x++)
          {
            result[0][y][x] = d;
            result[1][y][x] = 0.75f;
            result[2][y][x] = 0.5f;
          }
        }
        if (w == 40)
        {
          for (long x = 20; x < 26; x++)
          {
            invalidateMatch(result, x, 2);
          }
        }
      }
  };

  sgmtest::SizedCost cost(40, 8);
  {
    LevelMatcher m;
    gimage::Image<float> r;
    m.matchCombined(r, cost, 0, 64, true, 0, 0, 1);
    EXPECT_EQ(r[0][2][22], inf);
  }
  {
    // Level 1: the coarse 12 of columns 20 and 21 points at right columns 8
    // and 9, claimed by 10 (difference 2 >= 1), and is rejected; columns
    // 22 ... 25 point at free columns. The hole filling then closes 20 from
    // above and below, and 21 also from the freshly filled 20 and from 22.
    LevelMatcher m;
    gimage::Image<float> r;
    m.matchCombined(r, cost, 0, 64, true, 0, 0, 2);
    const float expected[6] = {10.0f, 10.5f, 12.0f, 12.0f, 12.0f, 12.0f};
    for (long x = 20; x < 26; x++)
    {
      EXPECT_FLOAT_EQ(r[0][2][x], expected[x - 20]) << x;
    }
    EXPECT_FLOAT_EQ(r[2][2][22], 1.0f);
  }
  {
    // Level 2: 11 differs from the claimed 10 and 12 by less than 2.
    LevelMatcher m;
    gimage::Image<float> r;
    m.matchCombined(r, cost, 0, 64, true, 0, 0, 3);
    const float expected[6] = {11.0f, 11.0f, 12.0f, 12.0f, 12.0f, 12.0f};
    for (long x = 20; x < 26; x++)
    {
      EXPECT_FLOAT_EQ(r[0][2][x], expected[x - 20]) << x;
    }
    EXPECT_FLOAT_EQ(r[2][2][20], 2.0f);
  }
}

}
