// The match result: a float image of three planes for the left image.
//   plane 0  disparity in pixels; left (x, y) matches right (x - d, y)
//   plane 1  confidence, 0 ... 1
//   plane 2  expected disparity error in pixels
// A pixel is valid exactly when its disparity is finite; an invalidated
// pixel reads (+infinity, 0, 0).
#pragma once

#include <gimage/image.h>

#include <limits>

namespace qzstereo
{

constexpr int disparityPlane = 0;
constexpr int confidencePlane = 1;
constexpr int errorPlane = 2;

inline bool isValidDisparity(float d)
{
  return d >= -std::numeric_limits<float>::max() && d <= std::numeric_limits<float>::max();
}

// Marks pixel (x, y) as without a match.
inline void invalidateMatch(gimage::Image<float>& result, long x, long y)
{
  result[disparityPlane][y][x] = std::numeric_limits<float>::infinity();
  result[confidencePlane][y][x] = 0.0f;
  result[errorPlane][y][x] = 0.0f;
}

// Sizes the result for width x height pixels (a wrapper of another size
// throws std::runtime_error) and sets every value of all planes to
// +infinity, the result of a match over no disparities.
inline void setEmptyMatch(gimage::Image<float>& result, long width, long height)
{
  result.setSize(width, height, 3);
  result.clear();
}

}
