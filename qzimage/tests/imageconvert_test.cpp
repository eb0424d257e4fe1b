/*
 * Pins down the pixel conversions between 8-bit, 16-bit and float images, with the rounding,
 * clamping and shifting at their borders, first for single values and then for whole images.
 */
#include <qzimage/pixels/imageconvert.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A fraction of one half goes up, so 0.5 gives 1 and 254.5 gives 255. NaN ends at 255, not at 0.
TEST(ImageConvert, FloatTo8RoundsHalfUpAndClamps)
{
  const struct
  {
    float value;
    int expected;
  } cases[] = {{-3.2f, 0}, {0.49f, 0}, {0.5f, 1}, {254.5f, 255}, {300.0f, 255}, {NAN, 255}, {-INFINITY, 0},
               {INFINITY, 255}, {127.49f, 127}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.expected, qzimage::convertFloatTo8(c.value)) << c.value;
  }
}

// 511 >> 1 is 255 and still fits, while 512 >> 1 is 256 and needs a second shift.
TEST(ImageConvert, ShiftTo8IsTheSmallestThatFits)
{
  const struct
  {
    unsigned int maximum;
    int shift;
  } cases[] = {{0, 0}, {255, 0}, {256, 1}, {511, 1}, {512, 2}, {65535, 8}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.shift, qzimage::getShiftTo8(c.maximum)) << c.maximum;
  }
}

TEST(ImageConvert, HostConversions)
{
  std::vector<unsigned short> v16 = {0, 256, 300, 511};
  std::vector<unsigned char> v8(4, 7);
  // The maximum 511 selects the shift 1, which is returned; 300 becomes 150.
  EXPECT_EQ(1, qzimage::convertImage16To8(v8.data(), v16.data(), 2, 2));
  EXPECT_EQ((std::vector<unsigned char>{0, 128, 150, 255}), v8);

  std::vector<unsigned char> untouched(3, 9);
  // One side below 2 is enough for rejection, and the output must stay as it was.
  const int tooSmall[][2] = {{1, 3}, {3, 1}, {0, 5}, {-2, -2}};
  for (const auto& s : tooSmall)
  {
    EXPECT_THROW(qzimage::convertImage16To8(untouched.data(), v16.data(), s[0], s[1]), gutil::InvalidArgumentException)
      << s[0] << "x" << s[1];
  }
  EXPECT_EQ((std::vector<unsigned char>(3, 9)), untouched);

  std::vector<unsigned char> planes = {1, 2, 3, 4, 5, 6};
  std::vector<float> f(6);
  qzimage::convertImage8ToFloat(f.data(), planes.data(), 1, 2, 3);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4, 5, 6}), f);

  std::vector<unsigned short> wide(6);
  qzimage::convertImage8To16(wide.data(), planes.data(), 3, 2);
  EXPECT_EQ((std::vector<unsigned short>{1, 2, 3, 4, 5, 6}), wide);

  f = {-1.0f, 0.5f, 2.49f, 1000.0f, NAN, 3.5f};
  qzimage::convertImageFloatTo8(planes.data(), f.data(), 3, 1, 2);
  EXPECT_EQ((std::vector<unsigned char>{0, 1, 2, 255, 255, 4}), planes);
}
