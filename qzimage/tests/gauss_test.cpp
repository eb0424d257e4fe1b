/*
 * Compares the Gaussian and bilateral filters with results worked out pixel by pixel. Small
 * integer tables are turned into images and back, so that expected and actual values print as
 * rows. The Gaussian runs as the CPU filter, as a host model of the GPU kernels and, where a GPU
 * is usable, on the device itself; the model keeps the GPU numbers under test on machines without
 * one. Many expected values depend on integer truncation and on the treatment of borders, so a
 * change in rounding or summation order shows up here.
 */
#include <qzimage/filters/bilateral.h>
#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/filters/gauss.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/gpu/gpustream.h>

#include <gutil/exception.h>
#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

typedef std::vector<std::vector<int>> Rows;

// Needs at least one row, since the width is taken from rows[0], and no row may be longer than the
// first.
template <class T>
gimage::Image<T> imageOf(const Rows& rows)
{
  gimage::Image<T> image(static_cast<long>(rows[0].size()), static_cast<long>(rows.size()), 1);
  for (size_t y = 0; y < rows.size(); y++)
  {
    for (size_t x = 0; x < rows[y].size(); x++)
    {
      image[0][y][x] = static_cast<T>(rows[y][x]);
    }
  }
  return image;
}

// Fractions are cut off by the conversion to int, so float images are compared by their integer
// parts here.
template <class T>
Rows rowsOf(const gimage::Image<T>& image, int plane = 0)
{
  Rows rows(image.getHeight(), std::vector<int>(image.getWidth()));
  for (long y = 0; y < image.getHeight(); y++)
  {
    for (long x = 0; x < image.getWidth(); x++)
    {
      rows[y][x] = static_cast<int>(image[plane][y][x]);
    }
  }
  return rows;
}

template <class T>
gimage::Image<T> flat(long w, long h, int value)
{
  return imageOf<T>(Rows(h, std::vector<int>(w, value)));
}

// What the GPU kernels compute, through their host reference.
template <class T>
gimage::Image<T> gpuModel(gimage::Image<T> image, float sigma)
{
  // The scratch buffer holds one plane, and the filter runs on the first plane of the by-value
  // copy, which leaves the caller's image unchanged.
  std::vector<T> tmp(image.getWidth() * image.getHeight());
  qzimage::gaussFilterHost(&image[0][0][0], static_cast<int>(image.getWidth()), static_cast<int>(image.getHeight()),
                           sigma, tmp.data());
  return image;
}

template <class T>
gimage::Image<T> cpu(gimage::Image<T> image, float sigma)
{
  qzimage::gaussFilter(image, sigma);
  return image;
}

// The GPU filter on a copy of image, when a GPU is usable.
template <class T>
gimage::Image<T> gpu(gimage::Image<T> image, float sigma)
{
  // Upload, filter and download are queued on the same stream and therefore run in this order.
  // Pending runtime errors are checked before the image is returned, so that a failed step throws
  // instead of appearing as wrong pixels.
  const std::size_t n = image.getWidth() * image.getHeight();
  qzimage::GpuStream stream(0);
  qzimage::DeviceBuffer data(n * sizeof(T), "test");
  qzimage::DeviceBuffer tmp(n * sizeof(T), "test");
  qzimage::copyToDevice(data.get(), &image[0][0][0], n * sizeof(T), stream.get());
  qzimage::gaussFilterGPU(data.as<T>(), static_cast<int>(image.getWidth()), static_cast<int>(image.getHeight()),
                          sigma, tmp.as<T>(), stream.get());
  qzimage::copyToHost(&image[0][0][0], data.get(), n * sizeof(T), stream.get());
  qzimage::checkGPUError("test", __LINE__);
  return image;
}

}

TEST(GaussFilter, KernelWeights)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case
  {
    float sigma;
    std::vector<float> weights;
  };
  // Sigmas of 0, -1 and NaN give the same weights as 0.5, which acts as the lower limit. There the
  // outer tap is exp(-2) = 0.135335 before normalisation, and 1 / (1 + 2 * 0.135335) = 0.786986 is
  // the centre.
  const Case cases[] = {
    {0.5f, {0.106506974f, 0.786985993f, 0.106506974f}},
    {0.0f, {0.106506974f, 0.786985993f, 0.106506974f}},
    {-1.0f, {0.106506974f, 0.786985993f, 0.106506974f}},
    {nan, {0.106506974f, 0.786985993f, 0.106506974f}},
    {0.6f, {0.166378513f, 0.667242944f, 0.166378513f}},
    {1.0f, {0.0544886887f, 0.244201362f, 0.402619958f, 0.244201362f, 0.0544886887f}},
  };
  for (const Case& c : cases)
  {
    const std::vector<float> w = qzimage::getGaussKernelWeights(c.sigma);
    ASSERT_EQ(c.weights.size(), w.size()) << c.sigma;
    for (size_t i = 0; i < w.size(); i++)
    {
      EXPECT_NEAR(c.weights[i], w[i], 2e-9f) << c.sigma << " tap " << i;
    }
  }

  // The listed widths fit 2 * floor(2.5 * sigma) + 1: sigma 1.4 gives 2 * 3 + 1 = 7 and sigma 2.0
  // gives 2 * 5 + 1 = 11.
  const float sigmas[] = {0.5f, 0.6f, 0.8f, 1.0f, 1.4f, 2.0f, 3.0f};
  const int widths[] = {3, 3, 5, 5, 7, 11, 15};
  for (int i = 0; i < 7; i++)
  {
    float s = sigmas[i];
    EXPECT_EQ(widths[i], qzimage::getGaussWidth(s)) << sigmas[i];
  }
}

TEST(GaussFilter, HugeSigmaIsRejected)
{
  gimage::Image<unsigned char> image = flat<unsigned char>(4, 4, 10);
  EXPECT_THROW(qzimage::gaussFilter(image, 1e9f), gutil::InvalidArgumentException);
  EXPECT_THROW(qzimage::gaussFilter(image, std::numeric_limits<float>::infinity()), gutil::InvalidArgumentException);
  // The rejected calls must leave the image as it was.
  EXPECT_EQ(10, image[0][3][3]);
}

TEST(GaussFilter, KnownImages)
{
  struct Case
  {
    const char* name;
    Rows input;
    float sigma;
    Rows cpu;
    Rows gpu;
  };
  const Rows impulse = {{0, 0, 0, 0, 0, 0, 0},
                        {0, 0, 0, 0, 0, 0, 0},
                        {0, 0, 0, 255, 0, 0, 0},
                        {0, 0, 0, 0, 0, 0, 0},
                        {0, 0, 0, 0, 0, 0, 0}};
  // Both passes truncate to integers. Beside the centre, 255 * 0.2442 = 62.27 becomes 62 and 62 *
  // 0.4026 = 24.96 becomes 24, where a single truncation at the end would give 25. One row up the
  // centre column has 26: one of its five taps lies outside the image, and the rest is
  // renormalised, 102 * 0.2442 / 0.9455 = 26.3.
  const Rows impulseResult = {{0, 1, 4, 7, 4, 1, 0},
                              {0, 3, 16, 26, 16, 3, 0},
                              {0, 5, 24, 41, 24, 5, 0},
                              {0, 3, 16, 26, 16, 3, 0},
                              {0, 1, 4, 7, 4, 1, 0}};
  const Rows flat100 = Rows(4, std::vector<int>(6, 100));
  // The three float weights for sigma 0.5 add up to slightly less than 1, so each pass over a full
  // window turns 100 into 99.99999 and truncates it. Interior pixels lose 1 twice and end at 98,
  // edge pixels lose it once. In the corners both passes divide by the sum of the taps inside the
  // image and keep 100.
  const Rows flat100Result = {{100, 99, 99, 99, 99, 100},
                              {99, 98, 98, 98, 98, 99},
                              {99, 98, 98, 98, 98, 99},
                              {100, 99, 99, 99, 99, 100}};
  const Rows flat27 = Rows(5, std::vector<int>(5, 27));
  const Rows flat27Cpu = {{27, 26, 26, 26, 27},
                          {26, 25, 25, 25, 26},
                          {26, 25, 25, 25, 26},
                          {26, 25, 25, 25, 26},
                          {27, 26, 26, 26, 27}};
  // Here CPU and GPU differ: the CPU goes from 27 to 26 to 25, while with fused multiply-adds the
  // second pass keeps 26.
  const Rows flat27Gpu = {{27, 26, 26, 26, 27},
                          {26, 26, 26, 26, 26},
                          {26, 26, 26, 26, 26},
                          {26, 26, 26, 26, 26},
                          {27, 26, 26, 26, 27}};
  const Rows row = {{0, 0, 0, 255, 0, 0, 0}};
  const Rows rowResult = {{0, 14, 62, 101, 62, 14, 0}};

  const Case cases[] = {
    {"flat 100, sigma 0.5", flat100, 0.5f, flat100Result, flat100Result},
    {"flat 27", flat27, 0.5f, flat27Cpu, flat27Gpu},
    {"impulse", impulse, 1.0f, impulseResult, impulseResult},
    {"row", row, 1.0f, rowResult, rowResult},
  };

  for (const Case& c : cases)
  {
    const gimage::Image<unsigned char> image = imageOf<unsigned char>(c.input);
    EXPECT_EQ(c.cpu, rowsOf(cpu(image, c.sigma))) << c.name;
    EXPECT_EQ(c.gpu, rowsOf(gpuModel(image, c.sigma))) << c.name;
    // The model above is always compared; the device has to give exactly the same rows.
    if (qzimage::checkGPU())
    {
      EXPECT_EQ(c.gpu, rowsOf(gpu(image, c.sigma))) << c.name;
    }
  }

  const Rows flat1000Result = {{1000, 999, 999, 999, 1000},
                               {999, 998, 998, 998, 999},
                               {999, 998, 998, 998, 999},
                               {999, 998, 998, 998, 999},
                               {1000, 999, 999, 999, 1000}};
  const gimage::Image<unsigned short> image16 = flat<unsigned short>(5, 5, 1000);
  EXPECT_EQ(flat1000Result, rowsOf(cpu(image16, 0.5f)));
  EXPECT_EQ(flat1000Result, rowsOf(gpuModel(image16, 0.5f)));
}

TEST(GaussFilter, ShortLinesAreRenormalisedMeans)
{
  // Two columns with a 5-tap kernel: each output is the weighted mean of
  // the two values that exist.
  const std::vector<float> w = qzimage::getGaussKernelWeights(1.0f);
  gimage::Image<float> image(2, 1, 1);
  image[0][0][0] = 10.0f;
  image[0][0][1] = 20.0f;
  qzimage::gaussFilter(image, 1.0f);
  // Tap 2 is the centre of the five. For the left pixel this leaves taps 2 and 3, about (0.4026 *
  // 10 + 0.2442 * 20) / 0.6468 = 13.8, and for the right one taps 1 and 2, about 16.2.
  EXPECT_FLOAT_EQ((w[2] * 10.0f + w[3] * 20.0f) / (w[2] + w[3]), image[0][0][0]);
  EXPECT_FLOAT_EQ((w[1] * 10.0f + w[2] * 20.0f) / (w[1] + w[2]), image[0][0][1]);

  // An image of zero width and a default-constructed one must pass through without a pixel being
  // touched.
  gimage::Image<unsigned char> empty(0, 5, 1);
  qzimage::gaussFilter(empty, 1.0f);
  gimage::Image<unsigned char> none;
  qzimage::gaussFilter(none, 2.0f);
  EXPECT_EQ(0, none.getWidth());
}

TEST(GaussFilter, FloatPlanesAndNaN)
{
  gimage::Image<float> image(9, 9, 2);
  for (long i = 0; i < 81; i++)
  {
    (&image[0][0][0])[i] = 1.5f;
    (&image[1][0][0])[i] = 2.25f;
  }
  image[0][4][4] = std::numeric_limits<float>::quiet_NaN();
  qzimage::gaussFilter(image, 0.5f);
  for (long y = 0; y < 9; y++)
  {
    for (long x = 0; x < 9; x++)
    {
      // Sigma 0.5 has three taps, so the NaN at (4, 4) reaches exactly the 3 x 3 pixels around it.
      // The second plane must stay free of it, which shows that planes are filtered independently.
      const bool window = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
      EXPECT_EQ(window, std::isnan(image[0][y][x])) << x << " " << y;
      EXPECT_NEAR(2.25f, image[1][y][x], 1e-5f);
    }
  }
}

TEST(GaussFilter, ThreadsGiveIdenticalResults)
{
  std::mt19937 random(11);
  std::uniform_int_distribution<int> value(0, 65535);
  gimage::Image<unsigned short> image(61, 47, 2);
  // Fills both planes as one block of 61 * 47 * 2 = 5734 values, which relies on the planes lying
  // directly behind each other in memory.
  for (long i = 0; i < 61 * 47 * 2; i++)
  {
    (&image[0][0][0])[i] = static_cast<unsigned short>(value(random));
  }

  gutil::Thread::setMaxThreads(1);
  const gimage::Image<unsigned short> one = cpu(image, 1.7f);
  gutil::Thread::setMaxThreads(8);
  const gimage::Image<unsigned short> eight = cpu(image, 1.7f);
  // The limit is set by a static call and would outlast this test, so the 8 is replaced before the
  // comparisons.
  gutil::Thread::setMaxThreads(0);
  EXPECT_EQ(rowsOf(one, 0), rowsOf(eight, 0));
  EXPECT_EQ(rowsOf(one, 1), rowsOf(eight, 1));

  // The GPU model differs only by the fused multiply-adds.
  gimage::Image<unsigned short> plane(61, 47, 1);
  std::copy(&image[0][0][0], &image[0][0][0] + 61 * 47, &plane[0][0][0]);
  const gimage::Image<unsigned short> model = gpuModel(plane, 1.7f);
  for (long i = 0; i < 61 * 47; i++)
  {
    // A sum that lands just on the other side of an integer is truncated to a neighbouring value,
    // hence the tolerance of 1. The unsigned shorts are promoted to int, so the difference can be
    // negative without wrapping.
    ASSERT_LE(std::abs((&model[0][0][0])[i] - (&one[0][0][0])[i]), 1);
  }
}

TEST(BilateralFilter, IsolatedBrightPixel)
{
  Rows rows(5, std::vector<int>(5, 10));
  rows[2][2] = 200;
  gimage::Image<unsigned char> image = imageOf<unsigned char>(rows);
  qzimage::bilateralFilter(image, 1.0f, 2.0f);
  // The neighbours are too different to mix with the bright pixel. Its weighted mean comes out
  // marginally below 200 and is truncated to 199.
  rows[2][2] = 199;
  EXPECT_EQ(rows, rowsOf(image));

  const std::vector<float> w = qzimage::getGaussExponentials(0.3f);
  ASSERT_EQ(3u, w.size());
  // These exponentials are not normalised, so the centre is 1. The outer value is exp(-2), that of
  // sigma 0.5, as 0.3 is raised to the same lower limit as in the Gaussian kernel; 0.3 itself
  // would give about 0.004.
  EXPECT_NEAR(0.135335f, w[0], 1e-6f);
  EXPECT_FLOAT_EQ(1.0f, w[1]);
  EXPECT_NEAR(0.135335f, w[2], 1e-6f);
}

// The range variance follows the magnitude of the centre value: a negative
// image gives the negated result of its mirror, never NaN.
TEST(BilateralFilter, NegativeFloatsAreFilteredAsTheirMirror)
{
  Rows rows(5, std::vector<int>(5, 10));
  rows[2][2] = 200;
  rows[0][4] = 13;
  rows[4][1] = 7;
  gimage::Image<float> positive = imageOf<float>(rows);
  gimage::Image<float> negative = imageOf<float>(rows);
  for (long y = 0; y < 5; y++)
  {
    for (long x = 0; x < 5; x++)
    {
      negative[0][y][x] = -negative[0][y][x] - 0.25f;  // truncates to the negated value
    }
  }
  qzimage::bilateralFilter(positive, 1.0f, 2.0f);
  qzimage::bilateralFilter(negative, 1.0f, 2.0f);
  for (long y = 0; y < 5; y++)
  {
    for (long x = 0; x < 5; x++)
    {
      ASSERT_TRUE(std::isfinite(negative[0][y][x])) << x << "," << y;
      // Changing a sign is exact in floating point, so the mirrored result is compared without a
      // tolerance.
      EXPECT_EQ(-positive[0][y][x], negative[0][y][x]) << x << "," << y;
    }
  }
  EXPECT_LT(negative[0][2][2], -199.0f);  // the isolated pixel keeps its value
}

TEST(BilateralFilter, ZeroPixelsKeepTheirValue)
{
  // A zero centre leaves no range variance: the pixel keeps its value
  // instead of becoming 0/0.
  gimage::Image<unsigned char> image = imageOf<unsigned char>({{0, 0, 9}, {0, 5, 9}, {0, 0, 9}});
  qzimage::bilateralFilter(image, 0.5f, 1.0f);
  const Rows result = rowsOf(image);
  EXPECT_EQ(0, result[0][0]);
  EXPECT_EQ(0, result[1][0]);
  EXPECT_EQ(0, result[2][1]);
  EXPECT_GE(result[1][1], 4);
  EXPECT_LE(result[1][1], 9);

  // The centre value is truncated before the variance is derived from it, so 0.25 and 0.75 count
  // as zero and must stay as they are, while 3.5 is filtered normally.
  gimage::Image<float> fimage(2, 2, 1);
  fimage[0][0][0] = 0.25f;
  fimage[0][0][1] = 0.75f;
  fimage[0][1][0] = 3.5f;
  fimage[0][1][1] = 3.0f;
  qzimage::bilateralFilter(fimage, 0.5f, 1.0f);
  EXPECT_FLOAT_EQ(0.25f, fimage[0][0][0]);
  EXPECT_FLOAT_EQ(0.75f, fimage[0][0][1]);
  EXPECT_TRUE(std::isfinite(fimage[0][1][0]));
}

TEST(BilateralFilter, SixteenBitExtremes)
{
  // Differences of 65535 must not overflow the squared difference.
  gimage::Image<unsigned short> image = imageOf<unsigned short>({{65535, 65535, 1}, {65535, 65535, 1}});
  qzimage::bilateralFilter(image, 1.0f, 10.0f);
  const Rows result = rowsOf(image);
  EXPECT_GE(result[0][0], 65534);
  EXPECT_LE(result[0][2], 1);

  gimage::Image<unsigned char> border = flat<unsigned char>(4, 3, 50);
  qzimage::bilateralFilter(border, 2.0f, 10.0f);
  for (const auto& r : rowsOf(border))
  {
    for (int v : r)
    {
      // The weighted mean of a flat image is 50, and truncation may lower it by 1, also where the
      // window crosses the border.
      EXPECT_GE(v, 49);
      EXPECT_LE(v, 50);
    }
  }
}
