/*
 * Splits one image plane into 4-connected regions of similar value, then invalidates small regions
 * or averages over them. segmentImage() checks its input and passes raw plane pointers to
 * labelRegions(), which uses the label image itself as its union-find forest before turning it
 * into compact labels and counting sizes. The Segmentation methods work from these stored labels
 * and sizes, so segment() has to run first; the image they change may be another one of the same
 * width and height.
 */
#include <qzimage/segmentation/segmentation.h>
#include <qzimage/segmentation/labelforest.h>
#include <qzimage/segmentation/segmentationpixel.h>

#include <gutil/exception.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace qzimage
{

namespace
{

// Union-find over the plane (links always point to the smaller index),
// then relabelling in raster order of each region's first pixel.
template <class T, class D>
void labelRegions(unsigned int* p, std::vector<unsigned int>& sizes, const T* v, long width, long height, D maxDiff)
{
  // Row 0 and, further down, column 0 are handled apart: i - w would leave the plane, and i - 1
  // would reach the end of the previous row.
  p[0] = 0;
  for (long x = 1; x < width; x++)
  {
    const unsigned int i = static_cast<unsigned int>(x);
    p[i] = isSimilarValue(D(v[i]), D(v[i - 1]), maxDiff) ? findLabelRoot(p, i - 1) : i;
  }

  const unsigned int w = static_cast<unsigned int>(width);
  for (long y = 1; y < height; y++)
  {
    unsigned int i = static_cast<unsigned int>(y) * w;
    p[i] = isSimilarValue(D(v[i]), D(v[i - w]), maxDiff) ? findLabelRoot(p, i - w) : i;

    for (long x = 1; x < width; x++)
    {
      i++;
      const D a = D(v[i]);
      // p[i] is not written yet, so t == i means that no region is found so far. With maxDiff 0
      // and the rows 5 9 5 and 5 5 5, pixel 5 finds root 2 above and root 0 on the left; the join
      // sets p[2] to 0 and pixel 5 gets 0.
      unsigned int t = isSimilarValue(a, D(v[i - w]), maxDiff) ? findLabelRoot(p, i - w) : i;
      if (isSimilarValue(a, D(v[i - 1]), maxDiff))
      {
        t = joinLabelRoots(p, i, t, findLabelRoot(p, i - 1));
      }
      p[i] = t;
    }
  }

  const unsigned int n = static_cast<unsigned int>(width * height);
  p[0] = 0;
  sizes.push_back(1);
  // Rising order is essential: a link leads to a smaller index, whose entry already holds its
  // final label. The example above arrives as 0 1 0 0 0 0 and gives the sizes 5 and 1.
  for (unsigned int i = 1; i < n; i++)
  {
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

template <class T, class D>
void segmentImage(gimage::Image<unsigned int>& labels, std::vector<unsigned int>& sizes,
                  const gimage::Image<T>& image, D maxDiff, int plane)
{
  const long width = image.getWidth();
  const long height = image.getHeight();
  if (plane < 0 || plane >= image.getDepth())
  {
    throw gutil::InvalidArgumentException("Plane " + std::to_string(plane) + " is not in an image of " +
                                          std::to_string(image.getDepth()) + " planes");
  }
  // Dividing avoids an overflowing product, and the limit keeps pixel indices within unsigned int.
  // At width 65536 the quotient is 65535, so height 65536 is refused.
  if (width > 0 && height > std::numeric_limits<unsigned int>::max() / width)
  {
    throw gutil::InvalidArgumentException("Image of " + std::to_string(width) + "x" + std::to_string(height) +
                                          " pixels is too large for segmentation");
  }

  // Both checks come first, so a refused image leaves the previous labels and sizes in place.
  labels.setSize(width, height, 1);
  sizes.clear();
  // labelRegions() writes and counts pixel 0 unconditionally, so it needs at least one pixel.
  if (width <= 0 || height <= 0)
  {
    return;
  }

  labelRegions(&labels[0][0][0], sizes, &image[plane][0][0], width, height, maxDiff);
}

// Guards the pairing of labels and pixels by position: width and height must match exactly, while
// planes is a minimum.
template <class T>
void checkSize(const gimage::Image<unsigned int>& labels, const gimage::Image<T>& image, int planes)
{
  if (image.getWidth() != labels.getWidth() || image.getHeight() != labels.getHeight() ||
      image.getDepth() < planes)
  {
    throw gutil::InvalidArgumentException(
      "Image of " + std::to_string(image.getWidth()) + "x" + std::to_string(image.getHeight()) + "x" +
      std::to_string(image.getDepth()) + " does not fit the segmentation of " +
      std::to_string(labels.getWidth()) + "x" + std::to_string(labels.getHeight()));
  }
}

template <class T>
void invalidatePlane(const gimage::Image<unsigned int>& labels, const std::vector<unsigned int>& sizes,
                     gimage::Image<T>& image, unsigned int minSize, int plane)
{
  checkSize(labels, image, 1);
  if (plane < 0 || plane >= image.getDepth())
  {
    throw gutil::InvalidArgumentException("Plane " + std::to_string(plane) + " is not in the image");
  }

  const T invalid = gimage::PixelTraits<T>::invalid();
  for (long y = 0; y < image.getHeight(); y++)
  {
    const unsigned int* l = labels[0][y];
    T* row = image[plane][y];
    for (long x = 0; x < image.getWidth(); x++)
    {
      // A region of exactly minSize pixels stays, and a minSize of 0 or 1 changes nothing.
      if (sizes[l[x]] < minSize)
      {
        row[x] = invalid;
      }
    }
  }
}

// Means per region; integer planes are summed in 64 bits, so that large
// bright regions do not wrap.
template <class T, class Sum>
void meanValues(const gimage::Image<unsigned int>& labels, const std::vector<unsigned int>& sizes,
                gimage::Image<T>& image)
{
  checkSize(labels, image, 1);
  const long n = image.getWidth() * image.getHeight();
  if (n <= 0)
  {
    return;
  }

  const unsigned int* l = &labels[0][0][0];
  std::vector<Sum> sum(sizes.size());
  for (int d = 0; d < image.getDepth(); d++)
  {
    T* v = &image[d][0][0];
    std::fill(sum.begin(), sum.end(), Sum(0));
    // The sums must be complete before the last loop, because the means overwrite their own input.
    // Integer pixels 10, 11 and 11 add up to 32 and become 32 / 3 = 10.
    for (long i = 0; i < n; i++)
    {
      sum[l[i]] += v[i];
    }
    for (size_t k = 0; k < sum.size(); k++)
    {
      if (sizes[k] != 0)
      {
        sum[k] = sum[k] / static_cast<Sum>(sizes[k]);
      }
    }
    for (long i = 0; i < n; i++)
    {
      v[i] = static_cast<T>(sum[l[i]]);
    }
  }
}

}

Segmentation::Segmentation() = default;

Segmentation::~Segmentation() = default;

Segmentation& Segmentation::operator=(const Segmentation& other)
{
  if (this != &other)
  {
    labels = other.labels;
    sizes = other.sizes;
  }
  return *this;
}

void Segmentation::invalidateSmallSegments(gimage::Image<float>& result, unsigned int minSize) const
{
  // Three planes are required before anything is written, so a result that does not fit stays
  // unchanged.
  checkSize(labels, result, 3);
  const float infinity = std::numeric_limits<float>::infinity();
  for (long y = 0; y < result.getHeight(); y++)
  {
    const unsigned int* l = labels[0][y];
    float* disparity = result[0][y];
    float* confidence = result[1][y];
    float* error = result[2][y];
    for (long x = 0; x < result.getWidth(); x++)
    {
      if (sizes[l[x]] < minSize)
      {
        disparity[x] = infinity;
        confidence[x] = 0.0f;
        error[x] = 0.0f;
      }
    }
  }
}

void Segmentation::invalidateSmallSegments(gimage::Image<unsigned char>& image, unsigned int minSize, int plane) const
{
  invalidatePlane(labels, sizes, image, minSize, plane);
}

void Segmentation::invalidateSmallSegments(gimage::Image<unsigned short>& image, unsigned int minSize,
                                           int plane) const
{
  invalidatePlane(labels, sizes, image, minSize, plane);
}

void Segmentation::invalidateSmallSegments(gimage::Image<float>& image, unsigned int minSize, int plane) const
{
  invalidatePlane(labels, sizes, image, minSize, plane);
}

void Segmentation::computeMeanValues(gimage::Image<unsigned char>& image) const
{
  meanValues<unsigned char, std::uint64_t>(labels, sizes, image);
}

void Segmentation::computeMeanValues(gimage::Image<unsigned short>& image) const
{
  // 65538 pixels of value 65535 already add up to 4295032830, more than 32 bits hold.
  meanValues<unsigned short, std::uint64_t>(labels, sizes, image);
}

void Segmentation::computeMeanValues(gimage::Image<float>& image) const
{
  meanValues<float, float>(labels, sizes, image);
}

SimpleSegmentation::SimpleSegmentation()
{
  sizes.reserve(100);
}

SimpleSegmentation::~SimpleSegmentation() = default;

void SimpleSegmentation::segment(const gimage::Image<float>& image, float maxDiff, int plane)
{
  segmentImage(labels, sizes, image, maxDiff, plane);
}

void SimpleSegmentation::segment(const gimage::Image<unsigned char>& image, unsigned char maxDiff, int plane)
{
  // With int the bounds may leave the pixel range: value 3 and maxDiff 5 give the lower bound -2.
  segmentImage(labels, sizes, image, static_cast<int>(maxDiff), plane);
}

void SimpleSegmentation::segment(const gimage::Image<unsigned short>& image, unsigned short maxDiff, int plane)
{
  segmentImage(labels, sizes, image, static_cast<int>(maxDiff), plane);
}

}
