// Chains of sub-pixel edge points and the operations on them.
#pragma once

#include <vector>

namespace qzimage
{

// One edge point. Positions use the corner origin (the centre of pixel
// column c lies at c + 0.5); orientation is the gradient direction in
// radians in [-pi/2, pi/2], from the x axis towards the y axis (y down).
struct EdgePoint
{
  float x;
  float y;
  float strength;
  float orientation;
};

// Reverses the order of the points.
void reverseChain(std::vector<EdgePoint>& chain);

// Sum of the squared distances of the points start ... end to their best
// straight line, divided by their number minus one; 0 for fewer than three
// points and for coincident points.
float getLineFitError(const std::vector<EdgePoint>& chain, int start, int end);

// Best straight line through the points start ... end in Hesse form about
// (cx, cy): (x - cx) cos(angle) + (y - cy) sin(angle) = distance with
// angle in [0, pi]. Fewer than two points give angle 0 and distance 0;
// coincident points give a non-finite angle.
void fitChainLine(const std::vector<EdgePoint>& chain, double& angle, double& distance, int start, int end,
                  float cx, float cy);

// Crossing of the best lines of the two stretches; parallel lines give
// non-finite coordinates.
void getChainCorner(double& x, double& y, const std::vector<EdgePoint>& chainA, int startA, int endA,
                    const std::vector<EdgePoint>& chainB, int startB, int endB);

// Cuts the chain, taken as a closed contour, into pieces whose
// orientations change by less than maxAngleDiff (modulo pi) from one point
// to the point two places further, and appends the pieces of at least
// minLength points to pieces (the last piece of the walk needs more than
// minLength). Empty pieces are never appended. Throws
// gutil::InvalidArgumentException unless maxAngleDiff > 0. A point whose
// orientation is not a number starts a piece of its own.
void splitChainsAtCorners(const std::vector<EdgePoint>& chain, std::vector<std::vector<EdgePoint>>& pieces,
                          float maxAngleDiff, int minLength);

}
