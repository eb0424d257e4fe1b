#include "disparity_test_util.h"

#include <qzstereo/disparity/disparity_labels.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace disparitytest;
using qzstereo::excludedLabel;

namespace
{

// Label image from rows of '.' (to be labelled) and '#' (excluded).
gimage::Image<unsigned int> labelsFrom(const std::vector<std::string>& rows)
{
  gimage::Image<unsigned int> labels(static_cast<long>(rows[0].size()), static_cast<long>(rows.size()), 1);
  for (size_t y = 0; y < rows.size(); y++)
  {
    for (size_t x = 0; x < rows[y].size(); x++)
    {
      labels[0][y][x] = rows[y][x] == '#' ? excludedLabel : 0;
    }
  }
  return labels;
}

}

TEST(ResolveLabels, NumbersFourConnectedRegionsInRasterOrder)
{
  struct Case
  {
    std::vector<std::string> rows;
    std::vector<unsigned int> sizes;
    std::vector<std::string> expected;  // region numbers, '#' excluded
  } cases[] = {
    {{"...", "..."}, {6}, {"000", "000"}},
    {{"#", "#"}, {}, {"#", "#"}},
    {{"."}, {1}, {"0"}},
    // Diagonal contact does not connect.
    {{".#", "#."}, {1, 1}, {"0#", "#1"}},
    // U shape: both arms join below, with the label of the first pixel.
    {{".#.", ".#.", "..."}, {7}, {"0#0", "0#0", "000"}},
    // Region numbers follow the first pixel of each region.
    {{"#.#.", "..#.", "##.."}, {3, 4}, {"#0#1", "00#1", "##11"}},
    // Two separate runs in row 0 joined from the right.
    {{".#.#.", "....."}, {8}, {"0#0#0", "00000"}},
  };

  for (const Case& c : cases)
  {
    gimage::Image<unsigned int> labels = labelsFrom(c.rows);
    std::vector<unsigned int> sizes = {99};
    qzstereo::resolveLabels(labels, sizes);
    EXPECT_EQ(c.sizes, sizes);
    for (size_t y = 0; y < c.expected.size(); y++)
    {
      for (size_t x = 0; x < c.expected[y].size(); x++)
      {
        const char e = c.expected[y][x];
        const unsigned int want = e == '#' ? excludedLabel : static_cast<unsigned int>(e - '0');
        EXPECT_EQ(want, labels[0][y][x]) << "pixel " << x << "," << y << " of case " << c.rows[0];
      }
    }
  }
}

TEST(ResolveLabels, EmptyImageGivesNoRegions)
{
  gimage::Image<unsigned int> labels;
  std::vector<unsigned int> sizes = {1, 2};
  qzstereo::resolveLabels(labels, sizes);
  EXPECT_TRUE(sizes.empty());
}

TEST(LabelSimilarIntensity, ThresholdGrowsWithTheSquareRootOfTheIntensity)
{
  // centre value, neighbour value, maxDiff, edge expected at the centre
  const std::tuple<int, int, double, bool> cases[] = {
    {0, 1, 5.0, true},       // threshold 0 at intensity 0
    {0, 0, 5.0, false},
    {255, 249, 2.0, false},  // trunc(3 * 2) = 6
    {255, 248, 2.0, true},
    {100, 105, 3.0, false},  // trunc(3 * sqrt(100 * 9 / 255)) = 5
    {100, 106, 3.0, true},
    {100, 94, 3.0, true},
  };

  for (const auto& c : cases)
  {
    gimage::Image<unsigned char> image(3, 3, 1);
    gimage::Image<unsigned short> image16(3, 3, 1);
    for (long y = 0; y < 3; y++)
    {
      for (long x = 0; x < 3; x++)
      {
        image[0][y][x] = static_cast<unsigned char>(std::get<0>(c));
        image16[0][y][x] = static_cast<unsigned short>(std::get<0>(c));
      }
    }
    image[0][2][2] = static_cast<unsigned char>(std::get<1>(c));
    image16[0][2][2] = static_cast<unsigned short>(std::get<1>(c));

    gimage::Image<unsigned int> labels, labels16;
    qzstereo::labelSimilarIntensity(labels, image, 0, -1, std::get<2>(c));
    qzstereo::labelSimilarIntensity(labels16, image16, 0, -1, std::get<2>(c));
    const unsigned int expected = std::get<3>(c) ? excludedLabel : 0;
    EXPECT_EQ(expected, labels[0][1][1]) << std::get<0>(c) << " vs " << std::get<1>(c);
    EXPECT_EQ(expected, labels16[0][1][1]);
    // A pixel without the odd neighbour in its window stays smooth.
    EXPECT_EQ(0u, labels[0][0][0]);
  }
}

TEST(LabelSimilarIntensity, SixteenBitValuesUseTheSameFormula)
{
  // trunc(3 * sqrt(1000 * 4 / 255)) = 11
  gimage::Image<unsigned short> image(2, 1, 1);
  image[0][0][0] = 1000;
  image[0][0][1] = 1011;
  gimage::Image<unsigned int> labels;
  qzstereo::labelSimilarIntensity(labels, image, 7, 9, 2.0);
  EXPECT_EQ(7u, labels[0][0][0]);
  image[0][0][1] = 1012;
  qzstereo::labelSimilarIntensity(labels, image, 7, 9, 2.0);
  EXPECT_EQ(9u, labels[0][0][0]);

  // (25500 * 2.9^2) / 255 is 841 exactly in double precision: threshold 87.
  // Taking 2.9^2 / 255 first gives 840.99... and the threshold 86.
  image[0][0][0] = 25500;
  image[0][0][1] = 25500 + 87;
  qzstereo::labelSimilarIntensity(labels, image, 7, 9, 2.9);
  EXPECT_EQ(7u, labels[0][0][0]);
  image[0][0][1] = 25500 + 88;
  qzstereo::labelSimilarIntensity(labels, image, 7, 9, 2.9);
  EXPECT_EQ(9u, labels[0][0][0]);
}

TEST(InvalidAreas, BorderPairsAndBorderTouch)
{
  // Valid pixels are 'v'; areas: A in the top-left corner, B in the middle,
  // C at the right border.
  //   . . v v v
  //   . v v . v
  //   v v v . .
  //   v v v v v
  gimage::Image<float> result = constantResult(5, 4, 1.0f);
  invalidate(result, 0, 0, 1, 0);
  invalidate(result, 0, 1, 0, 1);
  invalidate(result, 3, 1, 3, 2);
  invalidate(result, 4, 2, 4, 2);

  gimage::Image<unsigned int> labels;
  std::vector<unsigned int> sizes;
  qzstereo::labelInvalidAreas(labels, sizes, result);
  ASSERT_EQ((std::vector<unsigned int>{3, 3}), sizes);
  EXPECT_EQ(excludedLabel, labels[0][0][2]);
  EXPECT_EQ(1u, labels[0][2][4]);

  const std::vector<unsigned char> flags = qzstereo::getBorderTouchFlags(labels, 2);
  EXPECT_EQ(qzstereo::touchesTop | qzstereo::touchesLeft, flags[0]);
  EXPECT_EQ(qzstereo::touchesRight, flags[1]);
  EXPECT_TRUE(qzstereo::touchesSeveralBorders(flags[0]));
  EXPECT_FALSE(qzstereo::touchesSeveralBorders(flags[1]));
  EXPECT_FALSE(qzstereo::touchesSeveralBorders(0));

  std::vector<std::tuple<unsigned int, long, long>> pairs;
  for (long y = 1; y < 4; y++)
  {
    qzstereo::forEachBorderPair(labels, 2, y, [&](unsigned int s, long x, long py) { pairs.emplace_back(s, x, py); });
  }

  // Raster order, the pixel above before the one to the left; (1, 1)
  // borders area 0 twice and contributes twice. Pairs within row 0 and
  // column 0 do not count.
  const std::vector<std::tuple<unsigned int, long, long>> expected = {
    {0, 1, 1}, {0, 1, 1}, {1, 3, 0}, {1, 2, 1}, {1, 4, 1}, {1, 2, 2}, {1, 4, 1}, {1, 3, 3}, {1, 4, 3}};
  EXPECT_EQ(expected, pairs);
}

namespace
{

struct IntensityCase
{
  long width, height;
  bool sixteen;
  double maxDiff;
  unsigned long long expected;
};

// Stripes of rising intensity with noise on them.
template <class T>
gimage::Image<T> stripes(long w, long h, int step, int noise, unsigned int seed)
{
  std::mt19937 random(seed);
  gimage::Image<T> image(w, h, 1);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      image[0][y][x] = static_cast<T>((x / 7) * step + static_cast<int>(random() % noise));
    }
  }
  return image;
}

unsigned long long intensityLabelHash(const IntensityCase& c)
{
  const unsigned int seed = static_cast<unsigned int>(c.width * 3 + c.height);
  gimage::Image<unsigned int> labels;
  if (c.sixteen)
  {
    qzstereo::labelSimilarIntensity(labels, stripes<unsigned short>(c.width, c.height, 600, 900, seed), 0, -1,
                                    c.maxDiff);
  }
  else
  {
    qzstereo::labelSimilarIntensity(labels, stripes<unsigned char>(c.width, c.height, 13, 40, seed), 0, -1,
                                    c.maxDiff);
  }
  unsigned long long h = 1469598103934665603ull;
  for (long y = 0; y < c.height; y++)
  {
    for (long x = 0; x < c.width; x++)
    {
      h = (h ^ labels[0][y][x]) * 1099511628211ull;
    }
  }
  return h;
}

}

// Hashes of the labels of noisy 8- and 16-bit images over sizes and maximum
// differences, taken from the labelling that compared every neighbour of
// every pixel on the calling thread; the labelling in row bands must give
// the same on any number of worker threads.
TEST(LabelSimilarIntensity, LabelsStayBitIdentical)
{
  const IntensityCase cases[] = {
    {1, 1, false, 6.0, 0x44bd2bd473ccf799ull},
    {1, 17, false, 6.0, 0xdae546bd48d96877ull},
    {23, 1, false, 6.0, 0xa00dd66d0efa8797ull},
    {61, 37, false, 6.0, 0x1304ffb380b597a8ull},
    {61, 37, false, 0.0, 0x8bf65a53decf82e4ull},
    {61, 37, false, 40.0, 0xe2fb596738cd90e2ull},
    {61, 37, false, 1e300, 0x1e2eba1601ea20d9ull},
    {61, 37, false, -3.0, 0x8bf65a53decf82e4ull},
    {200, 90, false, 2.5, 0x6e392de2ab5f4492ull},
    {61, 37, true, 6.0, 0x8bf65a53decf82e4ull},
    {61, 37, true, 300.0, 0x199c21b181985c42ull},
    {200, 90, true, 1e-3, 0x635628d1282fbcf3ull},
  };
  std::string mismatches;
  for (int threads : {1, 3, 8})
  {
    WorkerThreads keep(threads);
    for (const IntensityCase& c : cases)
    {
      const unsigned long long h = intensityLabelHash(c);
      if (h != c.expected)
      {
        char line[120];
        std::snprintf(line, sizeof(line), "    {%ld, %ld, %s, %g, 0x%016llxull},  // %d threads\n", c.width,
                      c.height, c.sixteen ? "true" : "false", c.maxDiff, h, threads);
        mismatches += line;
      }
    }
  }
  EXPECT_TRUE(mismatches.empty()) << "labels that differ:\n" << mismatches;
}
