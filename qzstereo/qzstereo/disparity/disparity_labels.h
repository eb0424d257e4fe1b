// Region labels for disparity post-processing: 4-connected regions of the
// pixels marked 0 in a label image, regions of similar intensity, invalid
// areas of a match result with their border samples and the image borders
// they touch.
#pragma once

#include <qzstereo/match/matchresult.h>

#include <gimage/image.h>

#include <vector>

namespace qzstereo
{

// Label of a pixel that takes no part in the labelling (all bits set).
constexpr unsigned int excludedLabel = 0xFFFFFFFFu;

// Connects the pixels labelled 0 into 4-connected regions and numbers them
// 0 ... n - 1 in raster order of their first pixel; sizes receives the pixel
// count of every region. Excluded pixels keep their label. Images of
// 2^32 - 1 pixels or more throw gutil::InvalidArgumentException.
void resolveLabels(gimage::Image<unsigned int>& labels, std::vector<unsigned int>& sizes);

// Sizes labels to the image (one plane) and writes edgeValue into every pixel
// with a neighbour of the 3 x 3 window that differs from it by more than
// trunc(3 * sqrt(c * maxDiff^2 / 255)), c being the pixel's intensity, and
// smoothValue into every other pixel.
void labelSimilarIntensity(gimage::Image<unsigned int>& labels, const gimage::Image<unsigned char>& image,
                           int smoothValue, int edgeValue, double maxDiff);
void labelSimilarIntensity(gimage::Image<unsigned int>& labels, const gimage::Image<unsigned short>& image,
                           int smoothValue, int edgeValue, double maxDiff);

// Labels the 4-connected areas of invalid disparities of a match result:
// valid pixels get excludedLabel, invalid ones the index of their area.
void labelInvalidAreas(gimage::Image<unsigned int>& labels, std::vector<unsigned int>& sizes,
                       const gimage::Image<float>& result);

// Image borders an area touches, one bit each.
constexpr unsigned char touchesTop = 1;
constexpr unsigned char touchesBottom = 2;
constexpr unsigned char touchesLeft = 4;
constexpr unsigned char touchesRight = 8;

// Border bits of each of the count areas of the label image.
std::vector<unsigned char> getBorderTouchFlags(const gimage::Image<unsigned int>& labels, unsigned int count);

// True when the flags name two or more image borders.
bool touchesSeveralBorders(unsigned char flags);

// Calls f(area, x, y) for every border pair of row y (1 ... height - 1): for
// x = 1 ... width - 1 the pixel (x, y) is paired with the one above it and
// then with the one to its left; when exactly one of the two is valid
// (excludedLabel) and the other carries an area index below count, (x, y) is
// the valid pixel and area the other's label.
template <class F>
void forEachBorderPair(const gimage::Image<unsigned int>& labels, unsigned int count, long y, F&& f)
{
  const long width = labels.getWidth();
  const unsigned int* row = labels[0][y];
  const unsigned int* above = labels[0][y - 1];

  auto pair = [&](unsigned int a, long ax, long ay, unsigned int b, long bx, long by)
  {
    if (a == excludedLabel && b != excludedLabel)
    {
      if (b < count)
      {
        f(b, ax, ay);
      }
    }
    else if (b == excludedLabel && a != excludedLabel)
    {
      if (a < count)
      {
        f(a, bx, by);
      }
    }
  };

  for (long x = 1; x < width; x++)
  {
    pair(row[x], x, y, above[x], x, y - 1);
    pair(row[x], x, y, row[x - 1], x - 1, y);
  }
}

}
