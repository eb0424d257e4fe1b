/*
 * Checks the edge chain functions on small hand-made chains whose results can be worked out on
 * paper. Helpers build a chain either from coordinates or from orientations, and read the x values
 * back so that a result can be compared as a plain list. The geometric tests cover the line fit,
 * its error and the crossing of two fitted lines. The splitting tests cover corners, closed
 * contours, minimum lengths and NaN orientations.
 */
#include <qzimage/edges/edgechain.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

typedef std::vector<qzimage::EdgePoint> Chain;

const double halfPi = 1.5707963267948966;

Chain pointsOf(const std::vector<std::pair<float, float>>& xy)
{
  Chain chain;
  for (const auto& p : xy)
  {
    chain.push_back({p.first, p.second, 1.0f, 0.0f});
  }
  return chain;
}

// Stores each point's index as its x, so that xsOf() later shows which input points a piece holds
// and in which order.
Chain orientationsOf(const std::vector<float>& o)
{
  Chain chain;
  for (size_t i = 0; i < o.size(); i++)
  {
    chain.push_back({static_cast<float>(i), 0.0f, 1.0f, o[i]});
  }
  return chain;
}

std::vector<float> xsOf(const Chain& chain)
{
  std::vector<float> x;
  for (const auto& p : chain)
  {
    x.push_back(p.x);
  }
  return x;
}

}

TEST(EdgeChain, ReverseChain)
{
  // Lengths 0 to 3 cover the empty chain as well as even and odd lengths; an odd chain has a
  // middle point that must stay in place.
  for (int n = 0; n <= 3; n++)
  {
    std::vector<float> o(n);
    Chain chain = orientationsOf(o);
    qzimage::reverseChain(chain);
    std::vector<float> expected;
    for (int i = n - 1; i >= 0; i--)
    {
      expected.push_back(static_cast<float>(i));
    }
    EXPECT_EQ(expected, xsOf(chain)) << n;
  }
}

TEST(EdgeChain, LineFitError)
{
  struct Case
  {
    std::vector<std::pair<float, float>> points;
    float error;
  };
  // The expected error is the smaller eigenvalue of the scatter matrix divided by n - 1, that is,
  // the variance across the line. For (0,0), (1,0), (2,1) the sums are Sxx = 2, Syy = 2/3 and Sxy
  // = 1, the smaller eigenvalue is 0.13148, and half of it is 0.06574. In the cross-shaped case
  // both eigenvalues are 2, which gives 2/3.
  const Case cases[] = {
    {{{0, 0}, {5, 3}}, 0.0f},
    {{{0, 0}, {1, 1}, {2, 2}}, 0.0f},
    {{{0, 0}, {1, 0}, {2, 1}}, 0.065741f},
    {{{3, 4}, {3, 4}, {3, 4}, {3, 4}}, 0.0f},            // coincident
    {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}, 2.0f / 3.0f},  // no preferred direction
  };
  for (const Case& c : cases)
  {
    const Chain chain = pointsOf(c.points);
    EXPECT_NEAR(c.error, qzimage::getLineFitError(chain, 0, static_cast<int>(chain.size()) - 1), 1e-6f);
  }

  // Only the interval counts.
  const Chain chain = pointsOf({{9, 9}, {0, 0}, {1, 0}, {2, 0}, {-4, 7}});
  EXPECT_FLOAT_EQ(0.0f, qzimage::getLineFitError(chain, 1, 3));
}

TEST(EdgeChain, FitChainLine)
{
  struct Case
  {
    std::vector<std::pair<float, float>> points;
    float cx;
    float cy;
    double angle;
    double distance;
  };
  // A line is expected as x * cos(angle) + y * sin(angle) = distance, measured from (cx, cy). For
  // x = 3 the angle is pi, so the distance is 3 * cos(pi) = -3 and carries a sign. A single point
  // gives 0 for both values, which the start value of -1 proves to be written.
  const Case cases[] = {
    {{{0, 0}, {2, 0}}, 1, 0, halfPi, 0},
    {{{3, 0}, {3, 1}, {3, 2}}, 0, 0, 2 * halfPi, -3},
    {{{5, 5}}, 0, 0, 0, 0},
    {{{0, 2}, {4, 2}, {8, 2}}, 0, 0, halfPi, 2},
  };
  for (const Case& c : cases)
  {
    const Chain chain = pointsOf(c.points);
    double angle = -1;
    double distance = -1;
    qzimage::fitChainLine(chain, angle, distance, 0, static_cast<int>(chain.size()) - 1, c.cx, c.cy);
    EXPECT_NEAR(c.angle, angle, 1e-9);
    EXPECT_NEAR(c.distance, distance, 1e-9);
  }

  const Chain same = pointsOf({{1, 1}, {1, 1}});
  double angle = 0;
  double distance = 0;
  qzimage::fitChainLine(same, angle, distance, 0, 1, 0, 0);
  // Two coincident points have no direction, and this shows as a non-finite angle instead of an
  // exception, so a caller has to test for it.
  EXPECT_FALSE(std::isfinite(angle));
}

TEST(EdgeChain, ChainCorner)
{
  // A horizontal stretch on y = 2 and a vertical one on x = 10 that do not
  // reach their crossing.
  const Chain a = pointsOf({{0, 2}, {1, 2}, {2, 2}, {3, 2}});
  const Chain b = pointsOf({{10, 5}, {10, 6}, {10, 7}, {10, 8}});
  double x = 0;
  double y = 0;
  qzimage::getChainCorner(x, y, a, 0, 3, b, 0, 3);
  EXPECT_NEAR(10.0, x, 1e-6);
  EXPECT_NEAR(2.0, y, 1e-6);

  // A chain paired with itself gives parallel lines without a single crossing; at least one
  // coordinate must then be non-finite.
  qzimage::getChainCorner(x, y, a, 0, 3, a, 0, 3);
  EXPECT_FALSE(std::isfinite(x) && std::isfinite(y));
}

TEST(EdgeChain, SplitChainsAtCorners)
{
  const float h = 0.0f;
  const float v = 1.5707963f;
  struct Case
  {
    const char* name;
    std::vector<float> orientations;
    int minLength;
    std::vector<std::vector<float>> pieces;  // x of the points of each piece
  };
  // In the corner cases the cut lies between points 3 and 4. The trailing piece of six points is
  // dropped at a minimum length of 6 and kept at 5, whereas the uncut chain of ten is kept at 10.
  // In the closed contour the last piece continues into the first, so 7, 8, 9 come before 0, 1, 2.
  // Orientations 1.5 and -1.5 differ by 3.0, which is just 0.14 away from pi, so they count as
  // nearly equal.
  const Case cases[] = {
    {"straight", std::vector<float>(10, h), 10, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
    {"corner, long pieces", {h, h, h, h, v, v, v, v, v, v}, 6, {}},
    {"corner", {h, h, h, h, v, v, v, v, v, v}, 5, {{4, 5, 6, 7, 8, 9}}},
    {"closed contour", {h, h, h, v, v, v, v, h, h, h}, 3, {{7, 8, 9, 0, 1, 2}, {3, 4, 5, 6}}},
    {"wrap around pi", {1.5f, -1.5f, 1.5f, -1.5f}, 4, {{0, 1, 2, 3}}},
    {"empty", {}, 1, {}},
  };

  for (const Case& c : cases)
  {
    std::vector<Chain> pieces;
    qzimage::splitChainsAtCorners(orientationsOf(c.orientations), pieces, 0.35f, c.minLength);
    std::vector<std::vector<float>> xs;
    for (const Chain& p : pieces)
    {
      xs.push_back(xsOf(p));
    }
    EXPECT_EQ(c.pieces, xs) << c.name;
  }
}

TEST(EdgeChain, SplitAppendsAndRejectsBadAngles)
{
  // The list starts with one empty chain, which must survive, as pieces are added behind what the
  // caller already has.
  std::vector<Chain> pieces(1);
  const Chain chain = orientationsOf(std::vector<float>(5, 0.2f));
  qzimage::splitChainsAtCorners(chain, pieces, 0.35f, 2);
  ASSERT_EQ(2u, pieces.size());
  EXPECT_TRUE(pieces[0].empty());
  EXPECT_EQ(5u, pieces[1].size());

  const float bad[] = {0.0f, -0.1f, std::numeric_limits<float>::quiet_NaN()};
  for (float angle : bad)
  {
    EXPECT_THROW(qzimage::splitChainsAtCorners(chain, pieces, angle, 2), gutil::InvalidArgumentException) << angle;
  }
}

TEST(EdgeChain, SplitEndsOnNaNOrientations)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Chain> pieces;
  qzimage::splitChainsAtCorners(orientationsOf({nan, 0, 0, 0, nan, 0, 0, 0, 0}), pieces, 0.35f, 1);
  std::vector<std::vector<float>> xs;
  for (const Chain& p : pieces)
  {
    xs.push_back(xsOf(p));
  }
  // Each point tested against a NaN reference starts a piece.
  const std::vector<std::vector<float>> expected = {{0}, {1}, {2, 3}, {4, 5}, {6, 7, 8}};
  // Point 0 also stays apart from 6, 7, 8: with a NaN orientation at the start, the two ends are
  // not joined as in the closed contour case.
  EXPECT_EQ(expected, xs);
}
