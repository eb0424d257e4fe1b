/*
 * Checks the Bayer converters against a slow reference model built from the filter pattern alone.
 * Random mosaics with fixed seeds go through a converter, and each output pixel is compared with
 * the value that bilinear() or middleOfFour() computes from the same bytes. Both read through
 * Mosaic::at, which mirrors coordinates at the borders, so edges need no special cases in the
 * model. Small hand-computed mosaics, a uniform one and refused sizes complete the checks.
 */
#include <records/raw_conversion.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace GenTLCore::qz_depth_engine;

namespace {

const uint64_t kBayerFormats[] = {qzg::BayerRG8, qzg::BayerGR8, qzg::BayerGB8,
                                  qzg::BayerBG8};

// Colour of the filter at (x, y): 0 red, 1 green, 2 blue, from the 2 x 2
// cell of the pattern written out as text.
int filterAt(uint64_t format, long x, long y)
{
  const char* cell = format == qzg::BayerRG8   ? "RGGB"
                     : format == qzg::BayerGR8 ? "GRBG"
                     : format == qzg::BayerGB8 ? "GBRG"
                                                       : "BGGR";
  // The lowest bits of y and x pick the row and column of the cell. For "GRBG", (1, 0) gives index
  // 1, an R, so 0 is returned.
  const char c = cell[(y & 1) * 2 + (x & 1)];
  return c == 'R' ? 0 : (c == 'G' ? 1 : 2);
}

// Reflects about the edge pixel without repeating it: -1 becomes 1 and n becomes n - 2. The parity
// stays the same, so the mirrored pixel lies under the same filter colour. Holds for one step
// outside and n of at least 2.
long mirror(long i, long n) { return i < 0 ? -i : (i >= n ? 2 * n - 2 - i : i); }

struct Mosaic
{
  long W, H, P;
  std::vector<uint8_t> bytes;
  // Rows are W + P bytes apart. The padding is random too, so a converter that used it as pixels
  // would tend to differ from the model.
  unsigned at(long x, long y) const { return bytes[mirror(y, H) * (W + P) + mirror(x, W)]; }
};

Mosaic randomMosaic(long W, long H, long P, unsigned seed)
{
  Mosaic m{W, H, P, std::vector<uint8_t>(static_cast<size_t>((W + P) * H))};
  std::mt19937 rng(seed);
  for (auto& b : m.bytes)
    b = static_cast<uint8_t>(rng());
  return m;
}

// Both means round halves up, and four values are rounded once. Nesting mean2 would differ: 0, 1,
// 0, 0 gives 0 with mean4, but mean2(mean2(0, 1), mean2(0, 0)) gives 1.
unsigned mean2(unsigned a, unsigned b) { return (a + b + 1) >> 1; }
unsigned mean4(unsigned a, unsigned b, unsigned c, unsigned d) { return (a + b + c + d + 2) >> 2; }

// Bilinear colour of (x, y), written directly from the filter layout.
void bilinear(unsigned rgb[3], const Mosaic& m, uint64_t format, long x, long y)
{
  const int site = filterAt(format, x, y);
  rgb[site] = m.at(x, y);
  // A green site has one missing colour to its left and right and the other above and below, so
  // each is a mean of two. Which is which depends on the row, hence the lookup by filterAt.
  if (site == 1) {
    rgb[filterAt(format, x + 1, y)] = mean2(m.at(x - 1, y), m.at(x + 1, y));
    rgb[filterAt(format, x, y + 1)] = mean2(m.at(x, y - 1), m.at(x, y + 1));
  } else {
    rgb[1] = mean4(m.at(x, y - 1), m.at(x, y + 1), m.at(x - 1, y), m.at(x + 1, y));
    // At a red or blue site the opposite colour lies on the diagonals; 2 - site turns red (0) into
    // blue (2) and back.
    rgb[2 - site] = mean4(m.at(x - 1, y - 1), m.at(x + 1, y - 1), m.at(x - 1, y + 1), m.at(x + 1, y + 1));
  }
}

unsigned middleOfFour(const Mosaic& m, long x, long y)
{
  // Sorting drops the smallest and largest green, which limits the effect of an outlier: 10, 20,
  // 30, 200 gives (20 + 30 + 1) >> 1 = 25.
  unsigned v[4] = {m.at(x, y - 1), m.at(x, y + 1), m.at(x - 1, y), m.at(x + 1, y)};
  std::sort(v, v + 4);
  return (v[1] + v[2] + 1) >> 1;
}

} // namespace

TEST(BayerConversion, FullSizeInterpolationMatchesTheFilterLayout)
{
  // Width, height and padding: the smallest cell, odd and even sizes, with and without padding.
  const long sizes[][3] = {{2, 2, 0}, {3, 3, 1}, {5, 4, 0}, {8, 6, 3}, {7, 9, 2}};
  unsigned seed = 1;
  for (uint64_t format : kBayerFormats) {
    for (const auto& s : sizes) {
      const Mosaic m = randomMosaic(s[0], s[1], s[2], seed++);
      gimage::Image<unsigned char> out;
      convertBayerToRGB(out, m.bytes.data(), format, m.W, m.H, m.P);
      ASSERT_EQ(out.getWidth(), m.W);
      ASSERT_EQ(out.getHeight(), m.H);
      ASSERT_EQ(out.getDepth(), 3);
      for (long y = 0; y < m.H; ++y)
        for (long x = 0; x < m.W; ++x) {
          unsigned rgb[3];
          bilinear(rgb, m, format, x, y);
          for (int p = 0; p < 3; ++p)
            ASSERT_EQ(out[p][y][x], rgb[p]) << std::hex << format << std::dec << " " << m.W << "x" << m.H
                                            << " at " << x << "," << y << " plane " << p;
        }
    }
  }
}

TEST(BayerConversion, LastRowGreenTakesItsOtherColourFromAbove)
{
  // BayerRG8, 2 x 2: the last row is G B; its green at (0, 1) takes red from
  // row 0 alone (row 2 mirrors row 0).
  const uint8_t data[] = {10, 20, 30, 40};
  gimage::Image<unsigned char> out;
  convertBayerToRGB(out, data, qzg::BayerRG8, 2, 2, 0);
  EXPECT_EQ(out[0][1][0], 10);               // (10 + 10 + 1) >> 1
  EXPECT_EQ(out[1][1][0], 30);               // own green
  EXPECT_EQ(out[2][1][0], 40);               // (40 + 40 + 1) >> 1 from the right, mirrored
}

TEST(BayerConversion, GreyTakesTheMiddleGreens)
{
  unsigned seed = 100;
  for (uint64_t format : kBayerFormats) {
    const Mosaic m = randomMosaic(6, 4, 1, seed++);
    gimage::Image<unsigned char> out;
    convertBayer2Monochrome(out, m.bytes.data(), format, 6, 4, 1);
    ASSERT_EQ(out.getDepth(), 1);
    for (long y = 0; y < 4; ++y)
      for (long x = 0; x < 6; ++x) {
        // Green sites keep their own value; only red and blue sites are estimated from the greens
        // around them.
        const unsigned expected = filterAt(format, x, y) == 1 ? m.at(x, y) : middleOfFour(m, x, y);
        ASSERT_EQ(out[0][y][x], expected) << std::hex << format << std::dec << " at " << x << "," << y;
      }
  }
  // A corner site uses its two neighbours: (a + b + 1) >> 1.
  const uint8_t rg[] = {0, 7, 8, 0};
  gimage::Image<unsigned char> out;
  convertBayer2Monochrome(out, rg, qzg::BayerRG8, 2, 2, 0);
  // Mirroring reads 7 and 8 twice each, so the middle two of 7, 7, 8, 8 give (7 + 8 + 1) >> 1 = 8.
  EXPECT_EQ(out[0][0][0], 8);
}

TEST(BayerConversion, HalfSizeTakesOnePixelPerCell)
{
  // Cell a b / c d = 10 20 / 31 40.
  const uint8_t cell[] = {10, 20, 31, 40};
  struct Case
  {
    uint64_t format;
    unsigned r, g, b;
  };
  // Red and blue are taken as they are and the two greens are averaged: for BayerRG8 (20 + 31 + 1)
  // >> 1 = 26, for BayerGR8 (10 + 40 + 1) >> 1 = 25.
  const Case cases[] = {{qzg::BayerRG8, 10, 26, 40},
                        {qzg::BayerGR8, 20, 25, 31},
                        {qzg::BayerGB8, 31, 25, 20},
                        {qzg::BayerBG8, 40, 26, 10}};
  for (const Case& c : cases) {
    gimage::Image<unsigned char> out;
    convertBayer2RGBHalf(out, cell, c.format, 2, 2, 0);
    ASSERT_EQ(out.getWidth(), 1);
    ASSERT_EQ(out.getDepth(), 3);
    EXPECT_EQ(out[0][0][0], c.r) << std::hex << c.format;
    EXPECT_EQ(out[1][0][0], c.g) << std::hex << c.format;
    EXPECT_EQ(out[2][0][0], c.b) << std::hex << c.format;
  }
}

TEST(BayerConversion, UniformMosaicStaysUniform)
{
  const long W = 6, H = 5;
  std::vector<uint8_t> data(static_cast<size_t>(W * H), 77);
  for (uint64_t format : kBayerFormats) {
    gimage::Image<unsigned char> full, half, grey;
    convertBayerToRGB(full, data.data(), format, W, H, 0);
    // These two converters need even sizes, so the fifth row is left out; the full-size one takes
    // it.
    convertBayer2RGBHalf(half, data.data(), format, W, H - 1, 0);
    convertBayer2Monochrome(grey, data.data(), format, W, H - 1, 0);
    for (auto* image : {&full, &half, &grey})
      for (int p = 0; p < image->getDepth(); ++p)
        for (long y = 0; y < image->getHeight(); ++y)
          for (long x = 0; x < image->getWidth(); ++x)
            ASSERT_EQ((*image)[p][y][x], 77);
  }
}

TEST(BayerConversion, OddSizesWhereCellsNeedEvenOnes)
{
  std::vector<uint8_t> data(1281 * 4);
  gimage::Image<unsigned char> out;
  try {
    convertBayer2RGBHalf(out, data.data(), qzg::BayerRG8, 1281, 4, 0);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Image size must be even in convertBayer2RGBHalf(): 1281 4");
  }
  try {
    convertBayer2Monochrome(out, data.data(), qzg::BayerGR8, 4, 3, 0);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Image size must be even in convertBayer2Monochrome(): 4 3");
  }
  try {
    // Zero is even, so this size is refused with the message for images that are too small.
    convertBayer2Monochrome(out, data.data(), qzg::BayerGR8, 0, 2, 0);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Image too small convertBayer2Monochrome(): 0 2");
  }
}
