// Per-pixel arithmetic of the Canny detector, shared by the CPU path and the
// GPU kernels.
#pragma once

#include <qzimage/gpu/hostdevice.h>

#include <math.h>

namespace qzimage
{

// Strength of the pixels on the image border, which are never maxima.
constexpr float cannyBorderStrength = 3.4028235e38f;

// Direction sector of an orientation: 0 near vertical (also NaN), 1 rising
// diagonal (-3pi/8 ... -pi/8), 2 near horizontal, 3 falling diagonal.
QZ_HOST_DEVICE inline int getCannySector(float o)
{
  if (o >= -1.1780972f && o < -0.3926991f)
  {
    return 1;
  }
  if (o >= -0.3926991f && o < 0.3926991f)
  {
    return 2;
  }
  if (o >= 0.3926991f && o < 1.1780972f)
  {
    return 3;
  }
  return 0;
}

// Neighbours across the edge in a sector: a on the negative side, b on the
// positive side, and the unit step from a to b.
struct CannyNeighbours
{
  int ax;
  int ay;
  int bx;
  int by;
  int dx;
  int dy;
};

QZ_HOST_DEVICE inline CannyNeighbours getCannyNeighbours(int sector)
{
  switch (sector)
  {
    case 1: return CannyNeighbours{1, -1, -1, 1, -1, 1};
    case 2: return CannyNeighbours{-1, 0, 1, 0, 1, 0};
    case 3: return CannyNeighbours{-1, -1, 1, 1, 1, 1};
    default: return CannyNeighbours{0, -1, 0, 1, 0, 1};
  }
}

// Whether strength s is a local maximum across the edge; at(dx, dy) gives
// the strength of a neighbour. Of two equal strengths the one towards the
// strictly compared neighbour (to the right, or below) is kept.
template <class At>
QZ_HOST_DEVICE inline bool isCannyMaximum(float s, float o, At at)
{
  const int sector = getCannySector(o);
  const CannyNeighbours n = getCannyNeighbours(sector);
  if (sector == 1)
  {
    return s > at(n.ax, n.ay) && s >= at(n.bx, n.by);
  }
  return s > at(n.bx, n.by) && s >= at(n.ax, n.ay);
}

// Approximation of the arctangent of gy / gx in [-pi/2, pi/2], in double
// precision as the CPU computes it.
inline float getCannyOrientation(double gx, double gy)
{
  if (gx == 0)
  {
    return 1.5707964f;
  }
  const double r = gy / gx;
  auto a = [](double u) { return 0.97239 * u - 0.19195 * u * u * u; };
  if (r < -1)
  {
    return static_cast<float>(-1.5707963267949 - a(1 / r));
  }
  if (r < 1)
  {
    return static_cast<float>(a(r));
  }
  return static_cast<float>(1.5707963267949 - a(1 / r));
}

// The same in single precision with fused multiply-adds, as the GPU
// computes it.
QZ_HOST_DEVICE inline float getCannyOrientationSingle(float gx, float gy)
{
  if (gx == 0.0f)
  {
    return 1.5707964f;
  }
  const float r = gy / gx;
  if (r < -1.0f || r >= 1.0f)
  {
    const float u = 1.0f / r;
    const float a = u * fmaf(-0.19195f, u * u, 0.97239f);
    return (r < -1.0f ? -1.5707964f : 1.5707964f) - a;
  }
  return r * fmaf(-0.19195f, r * r, 0.97239f);
}

// Strength and orientation of an interior pixel in single precision, as
// the GPU computes them; at(dx, dy) gives a pixel of the smoothed image.
template <class At>
QZ_HOST_DEVICE inline void getCannyGradientSingle(float& strength, float& orientation, At at)
{
  const float gx = at(-1, 0) - at(1, 0);
  const float gy = at(0, -1) - at(0, 1);
  strength = sqrtf(fmaf(gx, gx, gy * gy));
  orientation = getCannyOrientationSingle(gx, gy);
}

}
