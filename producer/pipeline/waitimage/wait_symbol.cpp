#include <pipeline/waitimage/wait_symbol.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// One arrow, in 1/1000 of the symbol scale (x to the right, y downwards):
// a band along a quarter circle from the left of the centre, where it ends
// in a point, to above the centre, where it ends in an arrowhead.
const long arrow[21][2] = {
  {-88, -400},  {-132, -400}, {-169, -389}, {-195, -372}, {-372, -195}, {-389, -169}, {-400, -132},
  {-400, -13},  {-395, -9},   {-393, -7},   {-386, -7},   {-382, -9},   {-143, -248}, {-125, -260},
  {-111, -267}, {-93, -273},  {-68, -267},  {13, -277},   {18, -280},   {20, -284},   {20, -293},
};

constexpr unsigned char background = 50;
constexpr unsigned char foreground = 128;
constexpr double pi = 3.14159265358979323846;

} // namespace

bool compareBySortKey(const PolygonEdge& a, const PolygonEdge& b)
{
  return a.x < b.x;
}

void fillPolygon(gimage::Image<unsigned char>& image, const Polygon& polygon, int planes, unsigned char value)
{
  std::vector<PolygonEdge> pending;
  polygon.getEdges(pending);
  if (pending.empty())
    return;

  const long width = image.getWidth();
  const long height = image.getHeight();
  planes = std::min(planes, std::min(3, image.getDepth()));

  // An edge covers the rows from its upper y up to, but not including, its
  // lower y; the edges are sorted by their upper y.
  std::vector<PolygonEdge> active;
  size_t next = 0;
  for (long y = std::max(pending[0].ystart, 0L); y < height && (next < pending.size() || !active.empty()); ++y) {
    while (next < pending.size() && pending[next].ystart <= y)
      active.push_back(pending[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [y](const PolygonEdge& e) { return e.yend <= y; }),
                 active.end());
    for (PolygonEdge& e : active)
      e.computeX(y);
    std::sort(active.begin(), active.end(), compareBySortKey);

    for (size_t i = 0; i + 1 < active.size(); i += 2) {
      const long x0 = std::max(active[i].x, 0L);
      const long x1 = std::min(active[i + 1].x, width - 1);
      if (x0 > x1)
        continue;
      for (int p = 0; p < planes; ++p)
        std::memset(&image[p][y][x0], value, static_cast<size_t>(x1 - x0 + 1));
    }
  }
}

void drawWaitImage(gimage::Image<unsigned char>& image, int width, int height, int planes, uint64_t timestamp)
{
  image.setSize(width, height, planes);
  if (width <= 0 || height <= 0 || planes <= 0)
    return;
  std::memset(&image[0][0][0], background, static_cast<size_t>(width) * height * planes);

  const double scale = std::min(height / 1000.0 * 0.8, width / 1000.0 * 0.8);
  const double base = static_cast<double>(timestamp % 3141592654ull) / 1e9;
  for (int k = 0; k < 4; ++k) {
    const double angle = base + k * pi / 2;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Polygon polygon;
    for (const long* v : arrow) {
      const long x = static_cast<long>((v[0] * c - v[1] * s) * scale + 0.5);
      const long y = static_cast<long>((v[0] * s + v[1] * c) * scale + 0.5);
      polygon.push_back(PolygonPoint{x, y});
    }
    polygon.translate(width / 2, height / 2);
    fillPolygon(image, polygon, planes, foreground);
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
