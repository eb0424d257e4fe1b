// Filling of invalid areas of a match result with planes fitted to the
// valid disparities on their borders.
#pragma once

#include <gimage/image.h>

namespace qzstereo
{

// Fills, in place, every invalid area that has at most maxSize pixels
// (compared as unsigned numbers, so that a negative maxSize admits every
// size), touches at most one image border, and whose border disparities
// define a least-squares plane that is not steeper than a normal z component
// of 0.7 and that every border disparity meets within 3 * factor times its
// error. Filled pixels get the plane's disparity, confidence 0.5 and the
// root mean square of residual and error over the border as error.
void interpolatePlanar(gimage::Image<float>& disparity, double factor, int maxSize);

// Most hypotheses that interpolatePlanarRansac draws for one area, whatever
// the inlier ratio asks for.
constexpr int maxRansacIterations = 10000;

// Fills, in place, every invalid area of minSize ... maxSize pixels with a
// plane found by random sample consensus over its border disparities: a
// border disparity is an inlier when it meets the plane within 3 * factor
// times its error, inlierRatio is the expected share of inliers and maxTilt
// (radians) the largest angle between the plane's normal and the z axis.
// The plane refitted to the inliers of the best hypothesis fills the area
// with confidence 0.5. The hypotheses are drawn with std::rand, which is
// not seeded here; the function uses it from the calling thread.
void interpolatePlanarRansac(gimage::Image<float>& disparity, unsigned int minSize, unsigned int maxSize,
                             double factor, double inlierRatio, double maxTilt);

}
