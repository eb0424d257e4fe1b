#include <pipeline/exposure/brightness.h>

#include <gtest/gtest.h>

using GenTLCore::qz_depth_engine::computeBrightness;

namespace {

gimage::Image<unsigned char> filled(long w, long h, int planes, unsigned char v)
{
  gimage::Image<unsigned char> image(w, h, planes);
  std::fill(&image[0][0][0], &image[0][0][0] + w * h * planes, v);
  return image;
}

} // namespace

TEST(Brightness, RegionEndsAreIncluded)
{
  // 640 x 480 with 100 in columns 10 ... 109 and 250 in column 110 of rows
  // 20 ... 70, 0 elsewhere: the region (10, 20, 100, 50) covers exactly
  // those 101 x 51 pixels.
  gimage::Image<unsigned char> image = filled(640, 480, 1, 0);
  for (long y = 20; y <= 70; ++y) {
    for (long x = 10; x <= 109; ++x)
      image[0][y][x] = 100;
    image[0][y][110] = 250;
  }
  float mean = 0;
  computeBrightness(mean, image, 10, 20, 110, 70);
  EXPECT_FLOAT_EQ((100.0f * 100 + 250) / 101, mean);

  // Zero width or height: the whole image.
  computeBrightness(mean, image, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ((100.0f * 100 + 250) * 51 / (640 * 480), mean);
  computeBrightness(mean, image, 10, 20, 10, 70);
  EXPECT_FLOAT_EQ((100.0f * 100 + 250) * 51 / (640 * 480), mean);
  // A region beyond the image is cut at its border.
  computeBrightness(mean, image, 600, 400, 5000, 5000);
  EXPECT_FLOAT_EQ(0.0f, mean);
}

TEST(Brightness, PercentileAndPlane)
{
  // 999 pixels of 128 and one of 248: the 99.9 % value is 248.
  gimage::Image<unsigned char> image = filled(40, 25, 1, 128);
  image[0][24][39] = 248;
  float mean = 0;
  EXPECT_FLOAT_EQ(248.0f, computeBrightness(mean, image, 0, 0, 0, 0));
  EXPECT_FLOAT_EQ((999.0f * 128 + 248) / 1000, mean);

  // A ramp 0 ... 249 (4 pixels each): T = 999 lies in bin 249 at 3 of 4.
  gimage::Image<unsigned char> ramp(1000, 1, 1);
  for (long x = 0; x < 1000; ++x)
    ramp[0][0][x] = static_cast<unsigned char>(x / 4);
  EXPECT_FLOAT_EQ(249.75f, computeBrightness(mean, ramp, 0, 0, 0, 0));

  // Colour: the green plane counts.
  gimage::Image<unsigned char> colour = filled(8, 8, 3, 10);
  std::fill(&colour[1][0][0], &colour[1][0][0] + 64, 200);
  computeBrightness(mean, colour, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(200.0f, mean);

  // No pixels: nothing to divide by.
  gimage::Image<unsigned char> empty;
  mean = 5;
  EXPECT_EQ(0.0f, computeBrightness(mean, empty, 0, 0, 0, 0));
  EXPECT_EQ(0.0f, mean);
}
