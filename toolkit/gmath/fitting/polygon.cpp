/*
 * Tests points against a closed polygon held as a plain point list, moves and scales it, and
 * splits it into edges for filling. No state is kept besides the list, so points may be changed
 * between calls. The containment test and the edge extraction walk the same ring, pairing each
 * point with its predecessor.
 */
#include <gmath/fitting/polygon.h>

#include <algorithm>

PolygonEdge::PolygonEdge(long x0, long y0, long x1, long y1)
{
  if (y1 < y0)
  {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }

  ystart=y0;
  yend=y1;
  xstart=x0;
  xend=x1;
  x=x0;
}

void PolygonEdge::computeX(long y)
{
  if (yend == ystart)
  {
    x=xstart;
    return;
  }

  // Truncation acts on the offset from xstart, so the column rounds towards xstart: the edge (3,
  // 0) to (0, 2) gives 3+(-3)/2=2 on row 1.
  x=xstart+((xend-xstart)*(y-ystart))/(yend-ystart);
}

namespace
{

long meanTruncated(const Polygon &p, long PolygonPoint::*c)
{
  if (p.empty())
  {
    return 0;
  }

  long sum=0;
  for (const PolygonPoint &q : p) sum+=q.*c;

  // Without the cast the division would be unsigned and break negative sums.
  return sum/static_cast<long>(p.size());
}

}

long Polygon::getCenterX() const
{
  return meanTruncated(*this, &PolygonPoint::x);
}

long Polygon::getCenterY() const
{
  return meanTruncated(*this, &PolygonPoint::y);
}

bool Polygon::isInside(long x, long y) const
{
  const size_t n=size();

  if (n < 3)
  {
    return false;
  }

  bool inside=false;

  for (size_t i=0, j=n-1; i<n; j=i++)
  {
    const PolygonPoint &a=(*this)[i];
    const PolygonPoint &b=(*this)[j];

    // Half-open rows count a vertex between two stacked edges once and skip horizontal edges, so
    // the divisor below is never 0.
    if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
    {
      const long xc=a.x+((b.x-a.x)*(y-a.y))/(b.y-a.y);

      if (x < xc)
      {
        inside=!inside;
      }
    }
  }

  return inside;
}

void Polygon::translate(long dx, long dy)
{
  for (PolygonPoint &q : *this)
  {
    q.x+=dx;
    q.y+=dy;
  }
}

void Polygon::scale(double factor)
{
  for (PolygonPoint &q : *this)
  {
    q.x=static_cast<long>(q.x*factor);
    q.y=static_cast<long>(q.y*factor);
  }
}

void Polygon::scaleAroundCenter(double factor)
{
  if (empty())
  {
    return;
  }

  double cx=0, cy=0;

  for (const PolygonPoint &q : *this)
  {
    cx+=q.x;
    cy+=q.y;
  }

  cx/=size();
  cy/=size();

  for (PolygonPoint &q : *this)
  {
    // The fractional mean matters: x values 0 and 3 doubled about 1.5 give -1.5 and 4.5, stored as
    // -1 and 4.
    q.x=static_cast<long>((q.x-cx)*factor+cx);
    q.y=static_cast<long>((q.y-cy)*factor+cy);
  }
}

void Polygon::getEdges(std::vector<PolygonEdge> &list) const
{
  list.clear();

  const size_t n=size();

  // For an empty polygon n-1 wraps around, but the loop body does not run.
  for (size_t i=0, j=n-1; i<n; j=i++)
  {
    const PolygonPoint &a=(*this)[i];
    const PolygonPoint &b=(*this)[j];
    PolygonEdge e(a.x, a.y, b.x, b.y);

    if (e.ystart < e.yend)
    {
      list.push_back(e);
    }
  }

  std::sort(list.begin(), list.end(),
            [](const PolygonEdge &a, const PolygonEdge &b) { return a.ystart < b.ystart; });
}
