// The symbol of the wait images: four curved arrows that form a ring about
// the image centre, drawn as filled polygons.
#pragma once

#include <gimage/image.h>
#include <gmath/fitting/polygon.h>

#include <cstdint>

namespace GenTLCore {
namespace qz_depth_engine {

// The order of the active edges of a scan line: by their current x.
bool compareBySortKey(const PolygonEdge& a, const PolygonEdge& b);

// Fills the polygon by the even-odd rule with value in the first planes
// planes (at most 3) of image, clipped to the image.
void fillPolygon(gimage::Image<unsigned char>& image, const Polygon& polygon, int planes, unsigned char value);

// Gives image the size width x height with planes planes, the value 50
// everywhere and the symbol in 128, turned by the angle that the timestamp
// (ns) gives: one radian per second.
void drawWaitImage(gimage::Image<unsigned char>& image, int width, int height, int planes, uint64_t timestamp);

} // namespace qz_depth_engine
} // namespace GenTLCore
