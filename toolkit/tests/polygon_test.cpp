/*
 * Checks integer polygon geometry: single edges evaluated per row, the inside test, centre and
 * scaling, and the edge list taken from a polygon. Coordinates are whole numbers, so many
 * expectations pin down how fractions are cut and which border belongs to the area.
 */
#include <gmath/fitting/polygon.h>

#include <gtest/gtest.h>

namespace
{

Polygon makePolygon(std::initializer_list<PolygonPoint> points)
{
  Polygon p;
  for (const PolygonPoint &q : points) p.push_back(q);
  return p;
}

TEST(PolygonEdge, OrdersEndPointsAndComputesColumns)
{
  // The end points are given with the larger row first and must be swapped. At row 6 the column is
  // 1 + (5-1)*(6-2)/(10-2) = 3.
  PolygonEdge e(5, 10, 1, 2);
  EXPECT_EQ(2, e.ystart);
  EXPECT_EQ(10, e.yend);
  EXPECT_EQ(1, e.xstart);
  EXPECT_EQ(5, e.xend);
  EXPECT_EQ(1, e.x);
  e.computeX(6);
  EXPECT_EQ(3, e.x);

  // The edges have slope 1 or -1. Rows 6 and -3 lie beyond the end points and are extrapolated,
  // not clamped.
  struct Case { long x1; long y; long expected; } cases[]={
    {3, 1, 1}, {3, 2, 2}, {-3, 1, -1}, {-3, 2, -2}, {3, 6, 6}, {3, -3, -3}
  };

  for (const Case &c : cases)
  {
    PolygonEdge d(0, 0, c.x1, 3);
    d.computeX(c.y);
    EXPECT_EQ(c.expected, d.x) << "x1 " << c.x1 << " row " << c.y;
  }
}

TEST(PolygonEdge, HorizontalEdgeGivesStartColumn)
{
  PolygonEdge e(7, 4, 2, 4);
  EXPECT_EQ(4, e.ystart);
  EXPECT_EQ(4, e.yend);
  EXPECT_EQ(7, e.xstart);
  // A horizontal edge has no column per row, so the start column is returned for whatever row is
  // asked.
  e.computeX(9);
  EXPECT_EQ(7, e.x);
}

TEST(Polygon, IsInsideFollowsHalfOpenRule)
{
  // Column 0 and row 0 belong to the square, column 10 and row 10 don't. Squares side by side
  // therefore don't share border points.
  const Polygon r=makePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});

  struct Case { long x, y; bool inside; } cases[]={
    {0, 5, true}, {5, 0, true}, {5, 5, true}, {10, 5, false}, {5, 10, false},
    {-1, 5, false}, {5, -1, false}, {9, 9, true}
  };

  for (const Case &c : cases)
  {
    EXPECT_EQ(c.inside, r.isInside(c.x, c.y)) << c.x << ", " << c.y;
  }

  // The two edges of a two-point polygon coincide and enclose nothing.
  EXPECT_FALSE(makePolygon({{0, 0}, {10, 10}}).isInside(1, 5));
  EXPECT_FALSE(Polygon().isInside(0, 0));

  // bow tie: the two triangles are inside, the area above and below the
  // crossing is outside
  const Polygon bow=makePolygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  EXPECT_TRUE(bow.isInside(2, 5));
  EXPECT_TRUE(bow.isInside(8, 5));
  EXPECT_FALSE(bow.isInside(5, 1));
}

TEST(Polygon, CentreAndScaling)
{
  // Fractions are cut towards zero: the mean 2/3 gives 0 and -1.5 gives -1. An empty polygon gives
  // 0 instead of a division by its size.
  EXPECT_EQ(0, makePolygon({{0, 0}, {1, 0}, {1, 0}}).getCenterX());
  EXPECT_EQ(-1, makePolygon({{-1, 4}, {-2, 5}}).getCenterX());
  EXPECT_EQ(4, makePolygon({{-1, 4}, {-2, 5}}).getCenterY());
  EXPECT_EQ(0, Polygon().getCenterX());

  Polygon p=makePolygon({{3, -3}});
  // Scaling cuts towards zero as well: 1.5 becomes 1 and -1.5 becomes -1.
  p.scale(0.5);
  EXPECT_EQ(1, p[0].x);
  EXPECT_EQ(-1, p[0].y);

  p.translate(4, -2);
  EXPECT_EQ(5, p[0].x);
  EXPECT_EQ(-3, p[0].y);

  Polygon sq=makePolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  // Around the centre (1, 1), a coordinate 0 moves to (0-1)*2+1 = -1 and 2 moves to 3.
  sq.scaleAroundCenter(2);
  const PolygonPoint expected[]={{-1, -1}, {3, -1}, {3, 3}, {-1, 3}};

  for (int i=0; i<4; i++)
  {
    EXPECT_EQ(expected[i].x, sq[i].x);
    EXPECT_EQ(expected[i].y, sq[i].y);
  }

  Polygon empty;
  empty.scaleAroundCenter(2);
  EXPECT_TRUE(empty.empty());
}

TEST(Polygon, EdgesAreNonHorizontalAndSorted)
{
  // The list starts with three entries and is reused below, so getEdges has to replace the old
  // content, also when there is no edge to report.
  std::vector<PolygonEdge> list(3, PolygonEdge(0, 0, 0, 0));

  makePolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}).getEdges(list);
  ASSERT_EQ(2u, list.size());

  for (const PolygonEdge &e : list)
  {
    EXPECT_EQ(0, e.ystart);
    EXPECT_EQ(2, e.yend);
    EXPECT_EQ(e.xstart, e.xend);
  }

  // The edge from the last point back to the first is included. The order follows ystart: two
  // edges start at row 1, the closing one at row 5.
  makePolygon({{0, 5}, {4, 1}, {8, 9}}).getEdges(list);
  ASSERT_EQ(3u, list.size());
  EXPECT_EQ(1, list[0].ystart);
  EXPECT_EQ(1, list[1].ystart);
  EXPECT_EQ(5, list[2].ystart);

  makePolygon({{1, 1}}).getEdges(list);
  EXPECT_TRUE(list.empty());

  makePolygon({{1, 1}, {3, 4}}).getEdges(list);
  EXPECT_EQ(2u, list.size());
}

}
