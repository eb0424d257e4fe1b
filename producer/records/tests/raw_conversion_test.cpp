#include <records/raw_image_pair.h>

#include <gtest/gtest.h>

#include <vector>

using namespace GenTLCore::qz_depth_engine;

namespace {

// A buffer part over bytes whose rows are W pixels of the format plus P bytes.
RawBufferPart partOf(const std::vector<uint8_t>& bytes, uint64_t format, uint64_t W, uint64_t H, uint64_t P = 0)
{
  RawBufferPart part;
  part.base = bytes.data();
  part.size = bytes.size();
  part.width = W;
  part.height = H;
  part.xPadding = P;
  part.pixelFormat = format;
  return part;
}

// Mono8 rows whose pixels hold their row number; padding bytes hold 255.
std::vector<uint8_t> rowNumbers(long W, long H, long P)
{
  std::vector<uint8_t> bytes;
  for (long y = 0; y < H; ++y) {
    bytes.insert(bytes.end(), static_cast<size_t>(W), static_cast<uint8_t>(y));
    bytes.insert(bytes.end(), static_cast<size_t>(P), 255);
  }
  return bytes;
}

} // namespace

TEST(RawConversion, CombinedBufferHoldsLeftAboveRight)
{
  const auto bytes = rowNumbers(4, 9, 2);
  RawImagePair pair(std::make_shared<ImagePool<unsigned char>>());
  const RawBufferPart part = partOf(bytes, qzg::Mono8, 4, 9, 2);
  ASSERT_TRUE(pair.setLeftFromBuffer(part, true, false, 1));
  ASSERT_TRUE(pair.setRightFromBuffer(part, true, false, 1));
  ASSERT_EQ(pair.left->getHeight(), 4);
  ASSERT_EQ(pair.right->getHeight(), 4);
  EXPECT_EQ(pair.left->getDepth(), 1); // Mono8 stays grey even when colour is allowed
  for (long y = 0; y < 4; ++y)
    for (long x = 0; x < 4; ++x) {
      EXPECT_EQ((*pair.left)[0][y][x], y);
      EXPECT_EQ((*pair.right)[0][y][x], y + 4); // row 8 belongs to neither
    }

  // YCbCr422: the lower image starts 4 rows of the format's own stride down.
  std::vector<uint8_t> ycbcr;
  for (int y = 0; y < 8; ++y) {
    for (int i = 0; i < 8; ++i)
      ycbcr.push_back(i % 2 == 0 ? static_cast<uint8_t>(10 * y) : 128);
    ycbcr.push_back(0); // padding
  }
  ASSERT_TRUE(pair.setRightFromBuffer(partOf(ycbcr, qzg::YCbCr422_8, 4, 8, 1), true, true, 1));
  EXPECT_EQ((*pair.right)[0][0][0], 40);
  EXPECT_EQ((*pair.right)[0][3][3], 70);
}

TEST(RawConversion, BufferTooSmallForItsRowsIsRefused)
{
  // The fault: sizes came from the buffer's description only, never from the
  // bytes it holds.
  const auto bytes = rowNumbers(4, 4, 1);
  gimage::Image<unsigned char> target(3, 3, 1);
  struct Case
  {
    uint64_t format, W, H, P;
    bool combined, top;
  };
  const Case cases[] = {
      {qzg::Mono8, 4, 5, 1, false, true},      // one row more than there is
      {qzg::Mono8, 6, 4, 0, false, true},      // rows longer than stored
      {qzg::Mono8, 4, 10, 1, true, true},      // combined: the upper half alone is too long
      {qzg::RGB8, 4, 4, 1, false, true},       // three bytes a pixel
      {qzg::BayerRG8, 4, 6, 1, true, false},   // the lower image runs past the end
      {qzg::Mono8, ~0ull / 2, 3, 0, false, true}, // sizes that overflow
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(convertBufferToImage(target, partOf(bytes, c.format, c.W, c.H, c.P), c.combined, c.top, false, 1))
        << c.format << " " << c.W << "x" << c.H;
    EXPECT_EQ(target.getWidth(), 3);
  }
  // The last row needs no padding behind it.
  EXPECT_TRUE(convertBufferToImage(target, partOf(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1),
                                                  qzg::Mono8, 4, 4, 1),
                                   false, true, false, 1));
  RawBufferPart empty;
  empty.pixelFormat = qzg::Mono8;
  EXPECT_FALSE(convertBufferToImage(target, empty, false, true, false, 1));
}

TEST(RawConversion, UnknownFormatsAndUnusableSizesAreRefused)
{
  std::vector<uint8_t> bytes(64, 9);
  gimage::Image<unsigned char> target(2, 2, 1);
  target[0][0][0] = 5;
  EXPECT_FALSE(convertBufferToImage(target, partOf(bytes, 0x01100007, 4, 4), false, true, false, 1)); // Mono16
  EXPECT_FALSE(convertBufferToImage(target, partOf(bytes, qzg::YCbCr411_8, 6, 2), false, true, false, 1));
  EXPECT_FALSE(convertBufferToImage(target, partOf(bytes, qzg::BayerGB8, 1, 4), false, true, false, 1));
  EXPECT_EQ(target.getWidth(), 2);
  EXPECT_EQ(target[0][0][0], 5);
}

TEST(RawConversion, ImagesWithoutPixelsAreRefused)
{
  // The fault: a width of 0 made an image without rows, which the converters
  // then wrote into.
  std::vector<uint8_t> bytes(256, 9);
  const uint64_t formats[] = {qzg::Mono8,  qzg::BayerRG8,   qzg::BayerGB8,
                              qzg::RGB8,   qzg::YCbCr411_8, qzg::YCbCr422_8};
  struct Size
  {
    uint64_t W, H;
    bool combined;
  };
  const Size sizes[] = {{0, 4, false}, {4, 0, false}, {0, 0, false}, {0, 8, true}, {4, 1, true}};
  for (uint64_t format : formats)
    for (const Size& s : sizes)
      for (bool monochrome : {false, true})
        for (int downscale : {1, 2, 3}) {
          gimage::Image<unsigned char> target(2, 2, 1);
          target[0][0][0] = 5;
          EXPECT_FALSE(convertBufferToImage(target, partOf(bytes, format, s.W, s.H, 1), s.combined, false, monochrome,
                                            downscale))
              << format << " " << s.W << "x" << s.H << " combined " << s.combined << " grey " << monochrome << " by "
              << downscale;
          EXPECT_EQ(target.getWidth(), 2);
          EXPECT_EQ(target[0][0][0], 5);
        }
}

TEST(RawConversion, RGB8ToColourAndGrey)
{
  const std::vector<uint8_t> bytes = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, /*padding*/ 1, 2};
  gimage::Image<unsigned char> out;
  ASSERT_TRUE(convertBufferToImage(out, partOf(bytes, qzg::RGB8, 4, 1, 2), false, true, true, 1));
  ASSERT_EQ(out.getDepth(), 1);
  const int grey[] = {255, 76, 150, 29};
  for (int x = 0; x < 4; ++x)
    EXPECT_EQ(out[0][0][x], grey[x]);
  ASSERT_TRUE(convertBufferToImage(out, partOf(bytes, qzg::RGB8, 4, 1, 2), false, true, false, 1));
  ASSERT_EQ(out.getDepth(), 3);
  EXPECT_EQ(out[0][0][1], 255);
  EXPECT_EQ(out[1][0][2], 255);
  EXPECT_EQ(out[2][0][3], 255);
  EXPECT_EQ(out[2][0][1], 0);
}

TEST(RawConversion, YCbCrGroups)
{
  // Y = 100, 110, 120, 130 with Cb 128, Cr 255 (411) and Cb 128/128, Cr 255/128 (422).
  const std::vector<uint8_t> ycc411 = {100, 110, 128, 120, 130, 255};
  const std::vector<uint8_t> ycc422 = {100, 128, 110, 255, 120, 128, 130, 128};
  gimage::Image<unsigned char> out;
  ASSERT_TRUE(convertBufferToImage(out, partOf(ycc411, qzg::YCbCr411_8, 4, 1), false, true, false, 1));
  EXPECT_EQ(out[0][0][0], 255); // 100 + 179, clamped
  EXPECT_EQ(out[1][0][0], 9);
  EXPECT_EQ(out[2][0][0], 100);
  EXPECT_EQ(out[1][0][3], 39);
  ASSERT_TRUE(convertBufferToImage(out, partOf(ycc422, qzg::YCbCr422_8, 4, 1), false, true, false, 1));
  EXPECT_EQ(out[0][0][1], 255);
  EXPECT_EQ(out[1][0][1], 19);
  for (int p = 0; p < 3; ++p) { // neutral chroma: R = G = B = Y
    EXPECT_EQ(out[p][0][2], 120);
    EXPECT_EQ(out[p][0][3], 130);
  }
  ASSERT_TRUE(convertBufferToImage(out, partOf(ycc411, qzg::YCbCr411_8, 4, 1), false, true, true, 1));
  ASSERT_EQ(out.getDepth(), 1);
  const int y[] = {100, 110, 120, 130};
  for (int x = 0; x < 4; ++x)
    EXPECT_EQ(out[0][0][x], y[x]);
}

TEST(RawConversion, DownscaleFactors)
{
  // Bayer colour by 3: full size, then 3 x 3 block means (sizes rounded up).
  std::vector<uint8_t> bayer(1280 * 960, 50);
  gimage::Image<unsigned char> out;
  ASSERT_TRUE(convertBufferToImage(out, partOf(bayer, qzg::BayerRG8, 1280, 960), false, true, false, 3));
  EXPECT_EQ(out.getWidth(), 427);
  EXPECT_EQ(out.getHeight(), 320);
  EXPECT_EQ(out.getDepth(), 3);
  EXPECT_EQ(out[1][319][426], 50);
  // Bayer colour by 2 works on the cells; grey Bayer by 2 reduces the full-size grey image.
  ASSERT_TRUE(convertBufferToImage(out, partOf(bayer, qzg::BayerRG8, 1280, 960), false, true, false, 2));
  EXPECT_EQ(out.getWidth(), 640);
  EXPECT_EQ(out.getDepth(), 3);
  ASSERT_TRUE(convertBufferToImage(out, partOf(bayer, qzg::BayerRG8, 1280, 960), false, true, true, 2));
  EXPECT_EQ(out.getWidth(), 640);
  EXPECT_EQ(out.getDepth(), 1);
  try {
    convertBufferToImage(out, partOf(bayer, qzg::BayerRG8, 1281, 700), false, true, false, 2);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Image size must be even in convertBayer2RGBHalf(): 1281 700");
  }
  // Mono8 block means; 0 and negative factors mean none.
  const std::vector<uint8_t> mono = {0, 2, 4, 7, 1, 3, 5, 9};
  ASSERT_TRUE(convertBufferToImage(out, partOf(mono, qzg::Mono8, 4, 2), false, true, false, 2));
  ASSERT_EQ(out.getWidth(), 2);
  EXPECT_EQ(out[0][0][0], 2); // (0 + 2 + 1 + 3 + 2) / 4
  EXPECT_EQ(out[0][0][1], 6); // (4 + 7 + 5 + 9 + 2) / 4
  for (int factor : {0, -2, 1}) {
    ASSERT_TRUE(convertBufferToImage(out, partOf(mono, qzg::Mono8, 4, 2), false, true, false, factor));
    EXPECT_EQ(out.getWidth(), 4);
  }
}
