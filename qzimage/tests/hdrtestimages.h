// Images for the exposure fusion tests.
#pragma once

#include <gimage/image.h>

#include <cmath>
#include <cstdint>

namespace hdrtest
{

template <class T, class F>
gimage::Image<T> makeImage(long width, long height, int planes, F value)
{
  gimage::Image<T> image(width, height, planes);
  for (int p = 0; p < planes; p++)
  {
    for (long y = 0; y < height; y++)
    {
      for (long x = 0; x < width; x++)
      {
        image[p][y][x] = static_cast<T>(value(x, y, p));
      }
    }
  }
  return image;
}

template <class T>
gimage::Image<T> constantImage(long width, long height, int planes, double v)
{
  return makeImage<T>(width, height, planes, [v](long, long, int) { return v; });
}

// Radiance of a synthetic scene: smooth gradients, a bright window and
// fine texture, in 0 ... 4.
inline double sceneRadiance(long x, long y, int p)
{
  const double u = x / 37.0;
  const double v = y / 23.0;
  double r = 0.15 + 0.5 * (1.0 + std::sin(u) * std::cos(v)) + 0.02 * ((x * 7 + y * 13 + p * 5) % 11);
  if ((x / 16) % 3 == 1 && (y / 12) % 2 == 0)
  {
    r *= 6.0;
  }
  return r * (1.0 + 0.1 * p);
}

// One 8-bit exposure of the scene: radiance x exposure, clipped at 255.
inline gimage::Image<unsigned char> exposure(long width, long height, int planes, double exposureTime)
{
  return makeImage<unsigned char>(width, height, planes, [exposureTime](long x, long y, int p) {
    const double v = sceneRadiance(x, y, p) * exposureTime * 255.0;
    return v >= 255.0 ? 255.0 : std::floor(v);
  });
}

// Largest absolute difference of two images of equal size.
template <class T>
double maxDifference(const gimage::Image<T>& a, const gimage::Image<T>& b)
{
  double m = 0.0;
  for (int p = 0; p < a.getDepth(); p++)
  {
    for (long y = 0; y < a.getHeight(); y++)
    {
      for (long x = 0; x < a.getWidth(); x++)
      {
        m = std::fmax(m, std::fabs(static_cast<double>(a[p][y][x]) - static_cast<double>(b[p][y][x])));
      }
    }
  }
  return m;
}

template <class T>
bool sameImage(const gimage::Image<T>& a, const gimage::Image<T>& b)
{
  return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() && a.getDepth() == b.getDepth() &&
         maxDifference(a, b) == 0.0;
}

}
