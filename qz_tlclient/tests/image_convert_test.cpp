// Pixel format conversions: YCbCr, RGB, monochrome and Bayer images into RGB
// and luminance, and which formats are supported.
#include <qzg/image/pixel_formats.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Rgb = std::vector<uint8_t>;

Rgb pixel422(uint8_t y, uint8_t cb, uint8_t cr)
{
  const uint8_t row[4] = {y, cb, y, cr};
  uint8_t rgb[3];
  qzg::convertYCbCr422PixelToRgb(rgb, row, 0);
  return Rgb(rgb, rgb + 3);
}

TEST(YCbCr, PixelConversions)
{
  EXPECT_EQ(pixel422(128, 128, 128), (Rgb{128, 128, 128}));
  EXPECT_EQ(pixel422(0, 128, 255), (Rgb{179, 0, 0}));
  EXPECT_EQ(pixel422(255, 255, 128), (Rgb{255, 211, 255}));
}

TEST(YCbCr, GroupsAgreeWithPixels)
{
  // Two groups with different chroma each, so that a wrong group or byte shows.
  const uint8_t row411[12] = {10, 60, 90, 110, 160, 200, 30, 80, 150, 130, 180, 40};
  const uint8_t row422[16] = {10, 90, 60, 200, 110, 150, 160, 40, 30, 70, 80, 120, 130, 10, 180, 240};
  for (int i = 0; i < 8; ++i) {
    uint8_t group[12], pixel[3];
    qzg::convertYCbCr411GroupToRgb(group, row411, i);
    qzg::convertYCbCr411PixelToRgb(pixel, row411, i);
    EXPECT_EQ(Rgb(pixel, pixel + 3), Rgb(group + 3 * (i % 4), group + 3 * (i % 4) + 3)) << "411 " << i;
    qzg::convertYCbCr422GroupToRgb(group, row422, i);
    qzg::convertYCbCr422PixelToRgb(pixel, row422, i);
    EXPECT_EQ(Rgb(pixel, pixel + 3), Rgb(group + 3 * (i % 4), group + 3 * (i % 4) + 3)) << "422 " << i;
  }
}

TEST(ConvertImage, RgbAndMono)
{
  const uint8_t rgb8[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  uint8_t rgb[9], mono[3];
  ASSERT_TRUE(qzg::convertImage(rgb, mono, rgb8, qzg::RGB8, 3, 1, 0));
  EXPECT_EQ(Rgb(mono, mono + 3), (Rgb{76, 150, 29}));
  EXPECT_EQ(Rgb(rgb, rgb + 9), Rgb(rgb8, rgb8 + 9));

  // Rows with padding; mono formats repeat their byte.
  const uint8_t mono8[6] = {1, 2, 0xEE, 3, 4, 0xEE};
  uint8_t rgb4[12], mono4[4];
  for (uint64_t format : {qzg::Mono8, qzg::Confidence8, qzg::Error8}) {
    ASSERT_TRUE(qzg::convertImage(rgb4, mono4, mono8, format, 2, 2, 1));
    EXPECT_EQ(Rgb(mono4, mono4 + 4), (Rgb{1, 2, 3, 4}));
    EXPECT_EQ(Rgb(rgb4, rgb4 + 6), (Rgb{1, 1, 1, 2, 2, 2}));
  }
  EXPECT_FALSE(qzg::convertImage(rgb4, mono4, mono8, qzg::Coord3D_C16, 2, 2, 0));
  EXPECT_TRUE(qzg::convertImage(nullptr, nullptr, mono8, qzg::Mono8, 2, 0, 0));
}

TEST(ConvertImage, PackedRowsConvertWholeGroupsOnly)
{
  // Width 6: one group of four pixels in the row's six bytes; the two pixels
  // beyond have no bytes and come out black instead of being read past the row.
  const uint8_t row[6 + 2] = {10, 20, 128, 30, 40, 128, 0xAA, 0xAA};
  std::vector<uint8_t> rgb(3 * 6 + 3, 0x55), mono(6 + 1, 0x55);
  ASSERT_TRUE(qzg::convertImage(rgb.data(), mono.data(), row, qzg::YCbCr411_8, 6, 1, 2));
  EXPECT_EQ(Rgb(mono.begin(), mono.begin() + 6), (Rgb{10, 20, 30, 40, 0, 0}));
  EXPECT_EQ(mono[6], 0x55); // nothing written past the output row
  EXPECT_EQ(Rgb(rgb.begin(), rgb.begin() + 3), (Rgb{10, 10, 10}));
  EXPECT_EQ(Rgb(rgb.begin() + 12, rgb.begin() + 18), Rgb(6, 0));
  EXPECT_EQ(rgb[18], 0x55);

  const uint8_t row422[8] = {10, 128, 20, 128, 30, 128, 40, 128};
  ASSERT_TRUE(qzg::convertImage(nullptr, mono.data(), row422, qzg::YUV422_8, 4, 1, 0));
  EXPECT_EQ(Rgb(mono.begin(), mono.begin() + 4), (Rgb{10, 20, 30, 40}));
}

TEST(ConvertImage, Bayer)
{
  // BayerRG8 2 by 2: R G1 / G2 B, every neighbour mirrored.
  const uint8_t r = 200, g1 = 100, g2 = 50, b = 20;
  const uint8_t bayer[4] = {r, g1, g2, b};
  uint8_t rgb[12], mono[4];
  ASSERT_TRUE(qzg::convertImage(rgb, mono, bayer, qzg::BayerRG8, 2, 2, 0));
  EXPECT_EQ(Rgb(rgb, rgb + 3), (Rgb{r, (2 * g1 + 2 * g2 + 2) >> 2, b}));
  EXPECT_EQ(Rgb(rgb + 9, rgb + 12), (Rgb{r, (2 * g1 + 2 * g2 + 2) >> 2, b})); // the blue site
  EXPECT_EQ(Rgb(rgb + 3, rgb + 6), (Rgb{r, g1, b}));                       // green in the red row
  EXPECT_EQ(mono[0], qzg::detail::luminance(r, (2 * g1 + 2 * g2 + 2) >> 2, b));

  // The same pixels read as another layout move the colours.
  ASSERT_TRUE(qzg::convertImage(rgb, nullptr, bayer, qzg::BayerBG8, 2, 2, 0));
  EXPECT_EQ(Rgb(rgb, rgb + 3), (Rgb{b, (2 * g1 + 2 * g2 + 2) >> 2, r}));

  // A 4 by 3 image with padding: a green site inside has real neighbours.
  const uint8_t big[3 * 5] = {1, 2, 3, 4, 0, 5, 6, 7, 8, 0, 9, 10, 11, 12, 0};
  uint8_t out[3 * 12];
  ASSERT_TRUE(qzg::convertImage(out, nullptr, big, qzg::BayerGR8, 4, 3, 1));
  // (2,1) in a GR image: row 1 is a blue row starting with blue, so column 2 is blue.
  EXPECT_EQ(out[3 * (4 + 2) + 2], 7);
  EXPECT_EQ(out[3 * (4 + 2) + 0], (2 + 4 + 10 + 12 + 2) >> 2);

  // One row or one column cannot be interpolated.
  EXPECT_FALSE(qzg::convertImage(rgb, mono, bayer, qzg::BayerRG8, 1, 2, 0));
  EXPECT_FALSE(qzg::convertImage(rgb, mono, bayer, qzg::BayerRG8, 4, 1, 0));
}

TEST(ConvertImage, SupportedFormats)
{
  EXPECT_FALSE(qzg::isFormatSupported(qzg::Mono8, true));
  EXPECT_TRUE(qzg::isFormatSupported(qzg::Error8, false));
  EXPECT_TRUE(qzg::isFormatSupported(qzg::Confidence8, false));
  EXPECT_TRUE(qzg::isFormatSupported(qzg::YUV422_8, true));
  EXPECT_TRUE(qzg::isFormatSupported(qzg::BayerGB8, true));
  EXPECT_FALSE(qzg::isFormatSupported(qzg::Coord3D_C16, false));
}

} // namespace
