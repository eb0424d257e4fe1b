#ifndef GMATH_POLYGON_H
#define GMATH_POLYGON_H

#include <vector>

/**
  One non-horizontal edge of a polygon, prepared for filling the polygon row
  by row. The end points are ordered so that ystart <= yend; x is the column
  of the edge on the row last given to computeX (xstart at first).
*/
class PolygonEdge
{
  public:

    long ystart, yend;
    long xstart, xend;
    long x;

    /** Edge from (x0, y0) to (x1, y1). The end points are swapped when
        y1 < y0. */
    PolygonEdge(long x0, long y0, long x1, long y1);

    /**
      Sets x to the column of the edge on row y, truncated toward zero. y may
      lie outside the rows of the edge (the line is extended). A horizontal
      edge has no single column; it gives xstart.
    */
    void computeX(long y);
};

/** Point of a polygon in integer pixel coordinates. */
struct PolygonPoint
{
  long x, y;
};

/**
  Closed polygon: the points in drawing order, the last joined to the first.
  The point list is used directly; nothing is validated.
*/
class Polygon : public std::vector<PolygonPoint>
{
  public:

    /** Mean x (y) of the points, truncated toward zero; 0 when empty. */
    long getCenterX() const;
    long getCenterY() const;

    /**
      Even-odd test of the point. A row counts for an edge when it lies in the
      half-open range of the edge's rows, so points on the edges of smaller x
      and y are inside and those on the edges of larger x and y are outside.
      Fewer than three points are never inside.
    */
    bool isInside(long x, long y) const;

    void translate(long dx, long dy);

    /** Multiplies every coordinate by factor, truncating toward zero. */
    void scale(double factor);

    /** Scales every point about the (not rounded) mean point. */
    void scaleAroundCenter(double factor);

    /** Replaces the list by the non-horizontal edges, sorted by ystart. */
    void getEdges(std::vector<PolygonEdge> &list) const;
};

#endif
