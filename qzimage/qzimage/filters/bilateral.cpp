#include <qzimage/filters/bilateral.h>
#include <qzimage/filters/gauss.h>

#include <cmath>
#include <vector>

namespace qzimage
{

namespace
{

// A pixel value as an integer, truncated toward zero; kept in a double so
// that values outside the integer range stay defined.
template <class T>
double integerValue(T v)
{
  return std::trunc(static_cast<double>(v));
}

inline void storeBilateral(unsigned char& p, double v)
{
  p = static_cast<unsigned char>(static_cast<long long>(v));
}

inline void storeBilateral(unsigned short& p, double v)
{
  p = static_cast<unsigned short>(static_cast<long long>(v));
}

inline void storeBilateral(float& p, double v)
{
  p = static_cast<float>(v);
}

template <class T>
void filterImage(gimage::Image<T>& image, float sigmaSpace, float sigmaRange)
{
  const std::vector<float> e = getGaussExponentials(sigmaSpace);
  const std::vector<double> w(e.begin(), e.end());
  const long radius = static_cast<long>(w.size()) / 2;

  if (!(sigmaRange > 0.5f))
  {
    sigmaRange = 0.5f;
  }
  const float q = sigmaRange * sigmaRange;

  const gimage::Image<T> copy(image);
  const long width = image.getWidth();
  const long height = image.getHeight();

  for (int d = 0; d < image.getDepth(); d++)
  {
    for (long y = 0; y < height; y++)
    {
      for (long x = 0; x < width; x++)
      {
        // The range variance grows with the magnitude of the centre value,
        // so a negative float image is filtered as its mirror image.
        const double c = integerValue(copy[d][y][x]);
        const float den = (q + q) * static_cast<float>(std::fabs(c));

        // Without a range variance only equal values would count, and a
        // pixel counts as equal to itself: it keeps its value.
        if (den == 0.0f)
        {
          image[d][y][x] = copy[d][y][x];
          continue;
        }

        double s = 0;
        double t = 0;
        for (long v = y - radius; v <= y + radius; v++)
        {
          if (v < 0 || v >= height)
          {
            continue;
          }
          for (long u = x - radius; u <= x + radius; u++)
          {
            if (u < 0 || u >= width)
            {
              continue;
            }
            const double p = integerValue(copy[d][v][u]);
            const float n = static_cast<float>((c - p) * (p - c));
            const float r = std::exp(n / den);
            const double weight = static_cast<double>(r) * (w[v - y + radius] * w[u - x + radius]);
            s = s + p * weight;
            t = t + weight;
          }
        }
        storeBilateral(image[d][y][x], s / t);
      }
    }
  }
}

}

void bilateralFilter(gimage::Image<unsigned char>& image, float sigmaSpace, float sigmaRange)
{
  filterImage(image, sigmaSpace, sigmaRange);
}

void bilateralFilter(gimage::Image<unsigned short>& image, float sigmaSpace, float sigmaRange)
{
  filterImage(image, sigmaSpace, sigmaRange);
}

void bilateralFilter(gimage::Image<float>& image, float sigmaSpace, float sigmaRange)
{
  filterImage(image, sigmaSpace, sigmaRange);
}

}
