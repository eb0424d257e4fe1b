/*
 * Checks edge detection from whole images down to the tracing step. Synthetic images with known
 * edges go through detect(), detectCPU() or detectGPU(), while hand-made strength and maxima
 * images go straight into traceEdges(), so that thresholds and subpixel positions can be tested
 * without the filters. gpuModel() chains the host versions of the kernels and ends in the same
 * traceEdges(). The high threshold is passed by reference: a negative value asks for an automatic
 * one, which comes back in the same variable. The thread limit is global, so a test that changes
 * it sets it back to 0.
 */
#include <qzimage/edges/cannydetector.h>
#include <qzimage/filters/gauss.h>
#include <qzimage/gpu/gpu.h>

#include <gutil/exception.h>
#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

// One inner vector per traced edge, with its points in tracing order.
typedef std::vector<std::vector<qzimage::EdgePoint>> Chains;

// In radians, that is 22.5 degrees: how far the orientation found at a vertical step may lie from
// 0.
const float pi8 = 0.3926991f;

// Vertical step between columns 9 and 10: 0 on the left, 100 on the right.
template <class T>
gimage::Image<T> stepImage()
{
  gimage::Image<T> image(20, 20, 1);
  for (long y = 0; y < 20; y++)
  {
    for (long x = 0; x < 20; x++)
    {
      image[0][y][x] = x < 10 ? 0 : 100;
    }
  }
  return image;
}

// A bright disc with soft noise, for comparisons of whole detections.
template <class T>
gimage::Image<T> discImage(long w, long h, int depth, unsigned int seed)
{
  // The fixed seed makes equal arguments give equal images, so the CPU and the GPU test see the
  // same disc.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(0, 3);
  gimage::Image<T> image(w, h, depth);
  for (int d = 0; d < depth; d++)
  {
    for (long y = 0; y < h; y++)
    {
      for (long x = 0; x < w; x++)
      {
        // The centre is off the pixel grid, so that mirrored pixels do not tie in strength. For 64
        // x 48 it is (31.7, 24.2) with radius 21.3, which keeps the whole circle inside the image.
        const double r = std::hypot(x - w / 2.0 + 0.3, y - h / 2.0 - 0.2);
        image[d][y][x] = static_cast<T>((r < w / 3.0 ? 180 : 40) + noise(random) + 10 * d);
      }
    }
  }
  return image;
}

// Compares chains and points in order, so the same edges in another order count as different.
// Strengths are not compared. A tolerance of 0 demands identical coordinates and orientations.
bool samePoints(const Chains& a, const Chains& b, float tolerance)
{
  if (a.size() != b.size())
  {
    return false;
  }
  for (size_t i = 0; i < a.size(); i++)
  {
    if (a[i].size() != b[i].size())
    {
      return false;
    }
    for (size_t j = 0; j < a[i].size(); j++)
    {
      if (std::fabs(a[i][j].x - b[i][j].x) > tolerance || std::fabs(a[i][j].y - b[i][j].y) > tolerance ||
          std::fabs(a[i][j].orientation - b[i][j].orientation) > tolerance)
      {
        return false;
      }
    }
  }
  return true;
}

// Strength-orientation and maxima images of w x h with everything 0.
struct TraceImages
{
  TraceImages(long w, long h) : so(w, h, 2), maxima(w, h, 1)
  {
    // Plane 0 holds the strengths and plane 1 the orientations; one fill covers both, as the
    // planes lie one after the other in memory.
    std::fill(&so[0][0][0], &so[0][0][0] + 2 * w * h, 0.0f);
    std::fill(&maxima[0][0][0], &maxima[0][0][0] + w * h, 0);
  }

  // Marks a pixel as a maximum and gives it a strength. Its orientation stays 0, the direction
  // across a vertical edge.
  void maximum(long x, long y, float strength)
  {
    so[0][y][x] = strength;
    maxima[0][y][x] = 1;
  }

  gimage::Image<float> so;
  gimage::Image<unsigned char> maxima;
};

// What the GPU path computes, through the host references of its kernels.
Chains gpuModel(const gimage::Image<unsigned char>& image, double sigma, int low, double& high)
{
  const int w = static_cast<int>(image.getWidth());
  const int h = static_cast<int>(image.getHeight());
  // The filter works in place, so it gets a copy. Only plane 0 is processed, which means the image
  // must already be grey.
  gimage::Image<unsigned char> grey(image);
  std::vector<unsigned char> tmp(w * h);
  qzimage::gaussFilterHost(&grey[0][0][0], w, h, static_cast<float>(sigma), tmp.data());
  gimage::Image<float> so(w, h, 2);
  qzimage::getCannySOHost(&so[0][0][0], &grey[0][0][0], w, h);
  gimage::Image<unsigned char> maxima(w, h, 1);
  qzimage::nonMaxSuppressionHost(&maxima[0][0][0], &so[0][0][0], w, h);
  Chains chains;
  // high is read and written here: -1 on entry returns as the automatic threshold.
  qzimage::CannyDetector::traceEdges(chains, maxima, so, low, high);
  return chains;
}

}

TEST(CannyDetector, SigmaHasALowerBound)
{
  // NaN needs a case of its own, because it compares false with everything and would slip through
  // a plain test for sigma < 0.5.
  const double values[][2] = {{0.2, 0.5}, {std::numeric_limits<double>::quiet_NaN(), 0.5}, {-3, 0.5}, {1.25, 1.25}};
  for (const auto& v : values)
  {
    qzimage::CannyDetector detector(v[0], 1, -1);
    EXPECT_EQ(v[1], detector.getSigma());
  }
}

TEST(CannyDetector, VerticalStep)
{
  const qzimage::CannyDetector detector(1.0, 1, -1);
  Chains chains;
  double threshold = 0;
  detector.detect(chains, stepImage<unsigned char>(), threshold);

  ASSERT_EQ(1u, chains.size());
  // The outermost pixels carry no edge points, so 20 rows leave 18. Columns 9 and 10 are equally
  // strong at the step, and the count also shows that just one of them is kept per row.
  ASSERT_EQ(18u, chains[0].size());
  for (size_t i = 0; i < 18; i++)
  {
    const qzimage::EdgePoint& p = chains[0][i];
    // Coordinates count from the pixel corner, so the centre of row 1, the first one traced, is at
    // 1.5.
    EXPECT_FLOAT_EQ(i + 1.5f, p.y);
    // The step itself lies at x = 10, the border between the two columns; half a pixel is allowed
    // to either side.
    EXPECT_GE(p.x, 9.5f);
    EXPECT_LE(p.x, 10.5f);
    EXPECT_GT(p.orientation, -pi8);
    EXPECT_LT(p.orientation, pi8);
  }
  EXPECT_GT(threshold, 1.0);

  // The same values in 16 bits, and as a colour image, give the same chains.
  Chains chains16;
  detector.detect(chains16, stepImage<unsigned short>());
  EXPECT_TRUE(samePoints(chains, chains16, 0.0f));

  const gimage::Image<unsigned char> grey = stepImage<unsigned char>();
  gimage::Image<unsigned char> colour(20, 20, 3);
  for (int d = 0; d < 3; d++)
  {
    // Three equal planes have to give back the grey values exactly, as the comparison below has no
    // tolerance.
    std::copy(&grey[0][0][0], &grey[0][0][0] + 400, &colour[d][0][0]);
  }
  Chains colourChains;
  detector.detect(colourChains, colour);
  EXPECT_TRUE(samePoints(chains, colourChains, 0.0f));

  // detect appends.
  detector.detect(chains, grey);
  ASSERT_EQ(2u, chains.size());
  EXPECT_TRUE(samePoints({chains[0]}, {chains[1]}, 0.0f));

  // A fixed threshold is returned as it is.
  qzimage::CannyDetector fixed(1.0, 1, 20);
  Chains more;
  fixed.detect(more, grey, threshold);
  EXPECT_EQ(20.0, threshold);
}

TEST(CannyDetector, AutomaticThreshold)
{
  struct Case
  {
    float largest;
    double low;
    double high;
    double result;
  };
  // The automatic threshold is a quarter of the largest strength, but not below low, and low
  // itself counts as at least 1. So 100 gives 25, while 2 gives 0.5, which is raised to 1, also
  // with low -5. The last case has high 0, which is a fixed threshold and not a request for an
  // automatic one.
  const Case cases[] = {{100, 1, -1, 25}, {2, 1, -1, 1}, {100, 0, -1, 25}, {2, -5, -1, 1}, {100, 1, 0, 0}};
  for (const Case& c : cases)
  {
    // No maximum is marked, so the threshold must come from the strengths alone.
    TraceImages t(7, 7);
    t.so[0][2][2] = c.largest;
    t.so[0][0][0] = 1e30f;  // the border does not count
    Chains chains;
    double high = c.high;
    qzimage::CannyDetector::traceEdges(chains, t.maxima, t.so, c.low, high);
    EXPECT_EQ(c.result, high) << c.largest << " " << c.low << " " << c.high;
  }
}

TEST(CannyDetector, TracingThresholds)
{
  // Two isolated maxima of strength 0.5: a fixed threshold 0 starts a chain
  // at each.
  {
    // Both strengths are below low, which is 1 here: low limits how a chain is continued, not
    // where it starts.
    TraceImages t(8, 8);
    t.maximum(2, 2, 0.5f);
    t.maximum(5, 5, 0.5f);
    Chains chains;
    double high = 0;
    qzimage::CannyDetector::traceEdges(chains, t.maxima, t.so, 1, high);
    ASSERT_EQ(2u, chains.size());
    EXPECT_EQ(1u, chains[0].size());
  }
  // A neighbour of strength 0.9 is not followed with low 0 (acts as 1),
  // one of strength 1.5 is.
  {
    TraceImages t(8, 8);
    // Only this pixel reaches high = 5 and can start a chain; the 1.5 on its left joins it as a
    // follower, which makes two points.
    t.maximum(3, 3, 10.0f);
    t.maximum(4, 3, 0.9f);
    t.maximum(2, 3, 1.5f);
    Chains chains;
    double high = 5;
    qzimage::CannyDetector::traceEdges(chains, t.maxima, t.so, 0, high);
    ASSERT_EQ(1u, chains.size());
    EXPECT_EQ(2u, chains[0].size());
  }
}

TEST(CannyDetector, SymmetricRidgeLiesAtPixelCentre)
{
  TraceImages t(7, 7);
  t.maximum(3, 3, 4.0f);
  // Equal strengths on both sides of the peak must give a subpixel shift of 0, so the point stays
  // at 3 + 0.5 and keeps the strength 4.
  t.so[0][3][2] = 2.0f;
  t.so[0][3][4] = 2.0f;
  Chains chains;
  double high = 1;
  qzimage::CannyDetector::traceEdges(chains, t.maxima, t.so, 1, high);
  ASSERT_EQ(1u, chains.size());
  ASSERT_EQ(1u, chains[0].size());
  EXPECT_FLOAT_EQ(3.5f, chains[0][0].x);
  EXPECT_FLOAT_EQ(3.5f, chains[0][0].y);
  EXPECT_FLOAT_EQ(4.0f, chains[0][0].strength);
}

TEST(CannyDetector, SmallAndInvalidImages)
{
  const qzimage::CannyDetector detector(1.0, 3, -1);
  // Images less than 3 pixels wide or high consist of border only. The dark corner set below gives
  // them a gradient, which still must not count, so the automatic threshold falls back to low,
  // here 3.
  const long sizes[][2] = {{0, 0}, {2, 2}, {2, 10}, {10, 2}};
  for (const auto& s : sizes)
  {
    gimage::Image<unsigned char> image(s[0], s[1], 1);
    // An empty image has no first element whose address could be taken.
    if (s[0] * s[1] > 0)
    {
      std::fill(&image[0][0][0], &image[0][0][0] + s[0] * s[1], 50);
      image[0][0][0] = 0;
    }
    Chains chains;
    double threshold = 0;
    detector.detect(chains, image, threshold);
    EXPECT_TRUE(chains.empty());
    EXPECT_EQ(3.0, threshold);
  }

  const gimage::Image<unsigned short> twoPlanes(5, 5, 2);
  Chains chains;
  EXPECT_THROW(detector.detect(chains, twoPlanes), gutil::InvalidArgumentException);
}

TEST(CannyDetector, ThreadsAndGpuModelAgree)
{
  const gimage::Image<unsigned char> image = discImage<unsigned char>(64, 48, 1, 5);

  Chains one;
  Chains many;
  double highOne = -1;
  double highMany = -1;
  gutil::Thread::setMaxThreads(1);
  qzimage::CannyDetector::detectCPU(one, image, 1.0, 1, highOne);
  gutil::Thread::setMaxThreads(8);
  qzimage::CannyDetector::detectCPU(many, image, 1.0, 1, highMany);
  // 0 lifts the limit again for the tests that follow.
  gutil::Thread::setMaxThreads(0);
  EXPECT_FALSE(one.empty());
  EXPECT_TRUE(samePoints(one, many, 0.0f));
  EXPECT_EQ(highOne, highMany);

  // The kernels compute in single precision: the same chains up to rounding.
  double highModel = -1;
  const Chains model = gpuModel(image, 1.0, 1, highModel);
  EXPECT_TRUE(samePoints(one, model, 1e-3f));
  EXPECT_NEAR(highOne, highModel, 1e-3);
}

// On a GPU the chains equal the host model's exactly. (Without one,
// detectGPU declines and detect() falls back to the CPU, which every other
// test of the detector relies on.)
TEST(CannyDetector, GpuEqualsItsModel)
{
  if (!qzimage::checkGPU())
  {
    GTEST_SKIP() << "no GPU";
  }
  const gimage::Image<unsigned char> image = discImage<unsigned char>(64, 48, 1, 5);
  double highModel = -1;
  const Chains model = gpuModel(image, 1.0, 1, highModel);
  Chains gpu;
  double high = -1;
  // detectGPU() returns false when it declines, and the chains would then say nothing about the
  // kernels.
  ASSERT_TRUE(qzimage::CannyDetector::detectGPU(gpu, image, 1.0, 1, high));
  EXPECT_TRUE(samePoints(model, gpu, 0.0f));
  EXPECT_NEAR(high, highModel, 1e-3);
}
