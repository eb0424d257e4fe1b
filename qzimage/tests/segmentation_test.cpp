/*
 * Checks the division of images into connected regions of similar values and the removal of
 * regions that are too small. SimpleSegmentation first labels a chosen plane; its labels and sizes
 * then drive invalidateSmallSegments() and computeMeanValues(), so segment() has to come first.
 * The host functions of the GPU variant are tested against it. They number regions differently, so
 * the comparison is made on sets of pixels.
 */
#include <qzimage/segmentation/segmentation.h>
#include <qzimage/segmentation/segmentation_gpu.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace
{

const float inf = std::numeric_limits<float>::infinity();

template <class T>
gimage::Image<T> imageOf(long width, long height, const std::vector<T>& values, int depth = 1)
{
  // Values are given row by row and plane after plane. There must not be more of them than width *
  // height * depth.
  gimage::Image<T> image(width, height, depth);
  for (size_t i = 0; i < values.size(); i++)
  {
    (&image[0][0][0])[i] = values[i];
  }
  return image;
}

std::vector<unsigned int> labelsOf(const qzimage::Segmentation& s)
{
  const gimage::Image<unsigned int>& l = s.getLabels();
  const long n = l.getWidth() * l.getHeight();
  // An empty image has no first pixel whose address could be taken.
  return n > 0 ? std::vector<unsigned int>(&l[0][0][0], &l[0][0][0] + n) : std::vector<unsigned int>();
}

TEST(Segmentation, FloatPartitions)
{
  // Labels count up without gaps in the order in which regions are first met. Only direct
  // neighbours are compared, not diagonal ones, so 5, 6, 7 form one region although the ends
  // differ by 2. In the U shape the two upper arms meet in the second row and must end with one
  // label. Infinite neighbours join, although their difference is NaN, whereas a NaN pixel stays
  // alone.
  const struct
  {
    const char* name;
    long width, height;
    std::vector<float> values;
    std::vector<unsigned int> labels;
    std::vector<unsigned int> sizes;
  } cases[] = {
    {"equal values", 3, 2, {4, 4, 4, 4, 4, 4}, {0, 0, 0, 0, 0, 0}, {6}},
    {"one pixel", 1, 1, {2}, {0}, {1}},
    {"diagonal touch", 2, 2, {1, 9, 9, 1}, {0, 1, 2, 3}, {1, 1, 1, 1}},
    {"chain of small steps", 3, 1, {5, 6, 7}, {0, 0, 0}, {3}},
    {"step above maxDiff", 2, 1, {5, 6.5f}, {0, 1}, {1, 1}},
    {"U shape joins below", 3, 2, {1, 9, 1, 1, 1, 1}, {0, 1, 0, 0, 0, 0}, {5, 1}},
    {"infinite block and NaN", 3, 2, {inf, inf, 3, inf, NAN, NAN}, {0, 0, 1, 0, 2, 3}, {3, 1, 1, 1}},
  };
  // One object serves all cases, so each call must replace the labels and sizes of the one before.
  qzimage::SimpleSegmentation s;
  for (const auto& c : cases)
  {
    s.segment(imageOf(c.width, c.height, c.values), 1.0f, 0);
    EXPECT_EQ(c.labels, labelsOf(s)) << c.name;
    EXPECT_EQ(c.sizes, s.getSizes()) << c.name;
  }
}

TEST(Segmentation, IntegerImagesAndPlanes)
{
  qzimage::SimpleSegmentation s;
  // A difference equal to the limit still joins.
  s.segment(imageOf<unsigned char>(2, 1, {250, 255}), 5, 0);
  EXPECT_EQ((std::vector<unsigned int>{2}), s.getSizes());
  // The difference must be formed in a wider type: 0 - 255 in 8 bits would wrap to 1 and join the
  // pixels.
  s.segment(imageOf<unsigned char>(2, 1, {0, 255}), 254, 0);
  EXPECT_EQ((std::vector<unsigned int>{1, 1}), s.getSizes());
  // The last argument picks the plane. Plane 1 holds 7, 7 and gives one region, while plane 0 with
  // 1000, 0 would give two.
  s.segment(imageOf<unsigned short>(2, 1, {1000, 0, 7, 7}, 2), 1, 1);
  EXPECT_EQ((std::vector<unsigned int>{2}), s.getSizes());
  EXPECT_THROW(s.segment(imageOf<unsigned short>(2, 1, {1, 2}), 1, 1), gutil::InvalidArgumentException);
}

TEST(Segmentation, EmptyImageGivesNoLabels)
{
  qzimage::SimpleSegmentation s;
  // Leaves labels and sizes behind, which the empty image must then clear.
  s.segment(imageOf<float>(3, 1, {1, 2, 3}), 0.0f, 0);
  s.segment(gimage::Image<float>(0, 5, 1), 1.0f, 0);
  EXPECT_TRUE(s.getSizes().empty());
  EXPECT_EQ(0, s.getLabels().getWidth());
}

TEST(Segmentation, InvalidateSmallSegmentsOfMatchResult)
{
  // A 2-pixel island (value 5) and a 3-pixel island (value 9) in a field of 1.
  const long w = 6, h = 3;
  std::vector<float> d = {1, 5, 5, 1, 9, 1,
                          1, 1, 1, 1, 9, 1,
                          1, 1, 1, 1, 9, 1};
  std::vector<float> all = d;
  all.insert(all.end(), d.size(), 0.75f);
  all.insert(all.end(), d.size(), 0.5f);
  qzimage::SimpleSegmentation s;
  const gimage::Image<float> original = imageOf(w, h, all, 3);
  s.segment(original, 1.0f, 0);

  // No region has fewer than one pixel, so both limits must leave each bit as it was.
  for (unsigned int minSize : {0u, 1u})
  {
    gimage::Image<float> result = original;
    s.invalidateSmallSegments(result, minSize);
    EXPECT_EQ(0, std::memcmp(&original[0][0][0], &result[0][0][0], sizeof(float) * all.size()));
  }

  gimage::Image<float> result = original;
  // The limit is exclusive: the island of 2 pixels goes, the one of 3 stays. A removed pixel
  // becomes infinite in plane 0 and 0 in the two other planes.
  s.invalidateSmallSegments(result, 3);
  for (long x = 0; x < w; x++)
  {
    const bool island = x == 1 || x == 2;
    EXPECT_EQ(island ? inf : d[x], result[0][0][x]);
    EXPECT_EQ(island ? 0.0f : 0.75f, result[1][0][x]);
    EXPECT_EQ(island ? 0.0f : 0.5f, result[2][0][x]);
  }
  EXPECT_EQ(9.0f, result[0][2][4]);

  gimage::Image<unsigned char> wrongSize(5, 3, 3);
  EXPECT_THROW(s.invalidateSmallSegments(wrongSize, 3, 0), gutil::InvalidArgumentException);
  // Without a plane index the image is taken as a result with three planes, so two are refused.
  gimage::Image<float> twoPlanes(w, h, 2);
  EXPECT_THROW(s.invalidateSmallSegments(twoPlanes, 3), gutil::InvalidArgumentException);
}

TEST(Segmentation, InvalidatePlaneAndMeanValues)
{
  qzimage::SimpleSegmentation s;
  gimage::Image<unsigned char> image = imageOf<unsigned char>(4, 1, {1, 2, 50, 60, 10, 20, 30, 40}, 2);
  s.segment(image, 1, 0);
  // Pixels 0 and 1 form the only region with more than one pixel. Its labels come from plane 0,
  // yet both planes are averaged: 1.5 is cut to 1, and 10 and 20 give 15.
  s.computeMeanValues(image);
  EXPECT_EQ((std::vector<unsigned char>{1, 1, 50, 60, 15, 15, 30, 40}),
            std::vector<unsigned char>(&image[0][0][0], &image[0][0][0] + 8));
  // With a plane index just that plane is named, and the single pixels there become 0.
  s.invalidateSmallSegments(image, 2, 1);
  EXPECT_EQ((std::vector<unsigned char>{15, 15, 0, 0}), std::vector<unsigned char>(&image[1][0][0], &image[1][0][0] + 4));
}

TEST(Segmentation, MeanOfLargeBrightRegionDoesNotWrap)
{
  const long w = 400, h = 200;  // 80000 pixels of 65535: the sum needs more than 32 bits
  gimage::Image<unsigned short> image(w, h, 1);
  std::fill(&image[0][0][0], &image[0][0][0] + w * h, 65535);
  qzimage::SimpleSegmentation s;
  s.segment(image, 0, 0);
  s.computeMeanValues(image);
  EXPECT_EQ(65535, image[0][0][0]);
  EXPECT_EQ(65535, image[0][h - 1][w - 1]);
}

TEST(Segmentation, AssignmentCopiesLabelsAndSizes)
{
  qzimage::SimpleSegmentation a, b;
  a.segment(imageOf<float>(3, 1, {1, 1, 7}), 0.5f, 0);
  b.segment(imageOf<float>(1, 1, {1}), 0.5f, 0);
  // Assigning through the base class copies the labels and sizes alone, and here it replaces those
  // of an image of another size.
  qzimage::Segmentation& base = b;
  base = a;
  EXPECT_EQ(labelsOf(a), labelsOf(b));
  EXPECT_EQ(a.getSizes(), b.getSizes());
}

// Regions as sets of pixel indices, independent of label numbers.
std::map<unsigned int, std::vector<unsigned int>> regionsOf(const std::vector<unsigned int>& labels)
{
  std::map<unsigned int, std::vector<unsigned int>> r;
  for (unsigned int i = 0; i < labels.size(); i++)
  {
    // Indices are added in ascending order, so front() is the first pixel of a region.
    r[labels[i]].push_back(i);
  }
  return r;
}

TEST(SegmentationGpuModel, LabelsAreFirstPixelIndicesOfTheCpuRegions)
{
  std::mt19937 random(3);
  std::uniform_int_distribution<int> value(0, 5);
  const int w = 37, h = 23;
  std::vector<float> d(w * h);
  for (float& v : d)
  {
    const int r = value(random);
    // Steps of 0.8 against a limit of 1 join neighbouring levels, but not levels two steps apart,
    // which gives regions of irregular shape.
    v = r == 5 ? inf : static_cast<float>(r) * 0.8f;
  }
  qzimage::SimpleSegmentation s;
  s.segment(imageOf<float>(w, h, d), 1.0f, 0);

  std::vector<unsigned int> labels(w * h);
  qzimage::segmentHost(labels.data(), d.data(), w, h, 1.0f);
  for (unsigned int i = 0; i < labels.size(); i++)
  {
    // Together the two checks say that a label is the index of a pixel in the region which carries
    // its own label, and that no pixel has a smaller index than its label.
    ASSERT_LE(labels[i], i);
    ASSERT_EQ(labels[i], labels[labels[i]]);
  }
  const auto model = regionsOf(labels);
  const auto cpu = regionsOf(labelsOf(s));
  // Equal counts rule out extra regions in the model, which the loop over the CPU regions would
  // not notice.
  ASSERT_EQ(cpu.size(), model.size());
  for (const auto& region : cpu)
  {
    EXPECT_EQ(region.second, model.at(region.second.front()));
  }
}

TEST(SegmentationGpuModel, SizesAndInvalidation)
{
  // 10 x 2: a region from (3, 0) to (5, 0), the rest one region.
  std::vector<float> d(20, 1.0f);
  d[3] = d[4] = d[5] = 8.0f;
  std::vector<unsigned int> labels(20), sizes(20);
  qzimage::segmentHost(labels.data(), d.data(), 10, 2, 1.0f);
  EXPECT_EQ(3u, labels[4]);
  // Sizes are indexed by label. Labels are pixel indices here, so the array needs as many entries
  // as there are pixels.
  qzimage::getSegmentSizeHost(sizes.data(), sizes.size(), labels.data(), 10, 2);
  EXPECT_EQ(3u, sizes[3]);
  EXPECT_EQ(17u, sizes[0]);

  std::vector<float> confidence(20, 0.5f);
  // The limit of 4 is above the 3 pixels of the small region and below the 17 of the rest. One
  // plane is passed as null, so it has to be optional.
  qzimage::invalidateSmallSegmentsHost(d.data(), confidence.data(), nullptr, labels.data(), 10, 2, sizes.data(),
                                       sizes.size(), 4);
  EXPECT_EQ(inf, d[3]);
  EXPECT_EQ(0.0f, confidence[5]);
  EXPECT_EQ(1.0f, d[0]);
  EXPECT_EQ(0.5f, confidence[0]);
}

}
