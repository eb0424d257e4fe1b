#include <qzstereo/disparity/disparity_labels.h>

#include <gutil/exception.h>
#include <qzimage/parallel/rowbands.h>
#include <qzimage/segmentation/labelforest.h>

#include <algorithm>
#include <cmath>

namespace qzstereo
{

namespace
{

// The allowed deviation of a pixel of intensity c from its neighbours,
// truncated; kept as a double so that huge or undefined strengths compare
// without an integer overflow. The product is divided last: dividing
// maxDiff^2 first rounds some thresholds of 16-bit values one lower.
inline double intensityLimit(int c, double square)
{
  return std::trunc(3.0 * std::sqrt(c * square / 255.0));
}

// The limits of all 8-bit intensities at once, as integers that compare
// with an 8-bit difference as the truncated limit does: a limit above 255
// or undefined is never exceeded.
class IntensityLimits
{
  public:

    explicit IntensityLimits(double square)
    {
      for (int c = 0; c < 256; c++)
      {
        const double limit = intensityLimit(c, square);
        limits[c] = limit >= 0.0 && limit <= 255.0 ? static_cast<int>(limit) : 255;
      }
    }

    int operator()(unsigned char c) const { return limits[c]; }

  private:

    int limits[256];
};

// 16-bit intensities: the limit of every pixel on its own.
class DirectLimits
{
  public:

    explicit DirectLimits(double s) : square(s)
    { }

    double operator()(unsigned short c) const { return intensityLimit(c, square); }

  private:

    double square;
};

// A pixel differs from a neighbour of its 3 x 3 window (clamped at the
// image borders) by more than its limit exactly when the window's largest
// or smallest value does.
template <class T, class Limits>
void labelIntensityRows(gimage::Image<unsigned int>& labels, const gimage::Image<T>& image, unsigned int smooth,
                        unsigned int edge, const Limits& limitOf, long first, long end)
{
  const long w = image.getWidth();
  const long h = image.getHeight();
  std::vector<T> columnMax(static_cast<size_t>(w)), columnMin(static_cast<size_t>(w));
  for (long y = first; y < end; y++)
  {
    const T* above = image[0][y > 0 ? y - 1 : 0];
    const T* row = image[0][y];
    const T* below = image[0][y + 1 < h ? y + 1 : h - 1];
    for (long x = 0; x < w; x++)
    {
      columnMax[x] = std::max(std::max(above[x], row[x]), below[x]);
      columnMin[x] = std::min(std::min(above[x], row[x]), below[x]);
    }

    unsigned int* out = labels[0][y];
    for (long x = 0; x < w; x++)
    {
      const long x0 = x > 0 ? x - 1 : 0;
      const long x1 = x + 1 < w ? x + 1 : w - 1;
      const int high = std::max(std::max(columnMax[x0], columnMax[x]), columnMax[x1]);
      const int low = std::min(std::min(columnMin[x0], columnMin[x]), columnMin[x1]);
      const int c = row[x];
      const auto limit = limitOf(row[x]);
      out[x] = high - c > limit || c - low > limit ? edge : smooth;
    }
  }
}

// Rows in bands on the worker threads; every pixel is independent.
template <class T, class Limits>
void labelIntensity(gimage::Image<unsigned int>& labels, const gimage::Image<T>& image, int smoothValue,
                    int edgeValue, const Limits& limits)
{
  labels.setSize(image.getWidth(), image.getHeight(), 1);
  const unsigned int smooth = static_cast<unsigned int>(smoothValue);
  const unsigned int edge = static_cast<unsigned int>(edgeValue);
  qzimage::forEachRowBand(image.getHeight(), qzimage::minBandRows(image.getWidth()), [&](long first, long end) {
    labelIntensityRows(labels, image, smooth, edge, limits, first, end);
  });
}

}

void resolveLabels(gimage::Image<unsigned int>& labels, std::vector<unsigned int>& sizes)
{
  sizes.clear();

  const long w = labels.getWidth();
  const long h = labels.getHeight();
  const unsigned long long count = static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h);
  if (count == 0)
  {
    return;
  }

  if (count >= excludedLabel)
  {
    throw gutil::InvalidArgumentException("resolveLabels(): Image has too many pixels for 32 bit labels");
  }

  unsigned int* p = labels[0][0];
  const unsigned int n = static_cast<unsigned int>(count);
  const unsigned int uw = static_cast<unsigned int>(w);

  // Every label other than 0 stands for an excluded pixel.
  for (unsigned int i = 0; i < n; i++)
  {
    if (p[i] != 0)
    {
      p[i] = excludedLabel;
    }
  }

  // Links always point to a smaller index, so that the root of a region is
  // its first pixel in raster order. Pixel 0, if not excluded, is its own
  // root already.
  for (unsigned int i = 1; i < uw; i++)
  {
    if (p[i] == 0)
    {
      p[i] = p[i - 1] == excludedLabel ? i : qzimage::findLabelRoot(p, i - 1);
    }
  }

  for (long y = 1; y < h; y++)
  {
    unsigned int i = static_cast<unsigned int>(y) * uw;
    if (p[i] == 0)
    {
      p[i] = p[i - uw] == excludedLabel ? i : qzimage::findLabelRoot(p, i - uw);
    }

    for (long x = 1; x < w; x++)
    {
      i++;
      if (p[i] != 0)
      {
        continue;
      }

      unsigned int t = p[i - uw] == excludedLabel ? i : qzimage::findLabelRoot(p, i - uw);
      if (p[i - 1] != excludedLabel)
      {
        t = qzimage::joinLabelRoots(p, i, t, qzimage::findLabelRoot(p, i - 1));
      }
      p[i] = t;
    }
  }

  // Region numbers in raster order of the roots; every link target is
  // numbered before the pixels that point to it.
  for (unsigned int i = 0; i < n; i++)
  {
    if (p[i] == excludedLabel)
    {
      continue;
    }

    if (p[i] == i)
    {
      p[i] = static_cast<unsigned int>(sizes.size());
      sizes.push_back(1);
    }
    else
    {
      p[i] = p[p[i]];
      sizes[p[i]]++;
    }
  }
}

void labelSimilarIntensity(gimage::Image<unsigned int>& labels, const gimage::Image<unsigned char>& image,
                           int smoothValue, int edgeValue, double maxDiff)
{
  labelIntensity(labels, image, smoothValue, edgeValue, IntensityLimits(maxDiff * maxDiff));
}

void labelSimilarIntensity(gimage::Image<unsigned int>& labels, const gimage::Image<unsigned short>& image,
                           int smoothValue, int edgeValue, double maxDiff)
{
  labelIntensity(labels, image, smoothValue, edgeValue, DirectLimits(maxDiff * maxDiff));
}

void labelInvalidAreas(gimage::Image<unsigned int>& labels, std::vector<unsigned int>& sizes,
                       const gimage::Image<float>& result)
{
  const long w = result.getWidth();
  const long h = result.getHeight();
  labels.setSize(w, h, 1);

  for (long y = 0; y < h; y++)
  {
    const float* d = result[disparityPlane][y];
    unsigned int* l = labels[0][y];
    for (long x = 0; x < w; x++)
    {
      l[x] = isValidDisparity(d[x]) ? excludedLabel : 0;
    }
  }

  resolveLabels(labels, sizes);
}

std::vector<unsigned char> getBorderTouchFlags(const gimage::Image<unsigned int>& labels, unsigned int count)
{
  std::vector<unsigned char> flags(count, 0);

  const long w = labels.getWidth();
  const long h = labels.getHeight();
  if (w == 0 || h == 0)
  {
    return flags;
  }

  auto mark = [&](long x, long y, unsigned char bit)
  {
    const unsigned int l = labels[0][y][x];
    if (l < count)
    {
      flags[l] |= bit;
    }
  };

  for (long x = 0; x < w; x++)
  {
    mark(x, 0, touchesTop);
    mark(x, h - 1, touchesBottom);
  }

  for (long y = 0; y < h; y++)
  {
    mark(0, y, touchesLeft);
    mark(w - 1, y, touchesRight);
  }

  return flags;
}

bool touchesSeveralBorders(unsigned char flags)
{
  return (flags & (flags - 1)) != 0;
}

}
