// RGB8 and YCbCr to colour or grey.
#include <pipeline/records/raw_conversion.h>

#include <stdexcept>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

inline uint8_t clamp8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

void requireWholeGroups(size_t W, const char* routine)
{
  if (W % 4 != 0)
    throw std::invalid_argument(std::string("Image width must be a multiple of 4 in ") + routine);
}

// Offsets of R, G and B from Y for one chroma pair: c = Cb - 128 and
// e = Cr - 128; the values before the shifts are never negative.
struct Chroma
{
  int r, g, b;
  Chroma(int cb, int cr)
  {
    const int c = cb - 128, e = cr - 128;
    r = ((90 * e + 16416) >> 6) - 256;
    g = ((-22 * c - 46 * e + 16416) >> 6) - 256;
    b = ((113 * c + 16416) >> 6) - 256;
  }
};

// The rows of YCbCr groups of four pixels: Layout gives the group's size and
// the byte offsets of its Y values and of the chroma each pixel uses.
template <class Layout>
void convertYCbCrRows(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t P,
                      bool monochrome)
{
  target.setSize(static_cast<long>(W), static_cast<long>(H), monochrome ? 1 : 3);
  const size_t stride = (W / 4) * Layout::bytes + P;
  for (size_t row = 0; row < H; ++row) {
    const uint8_t* __restrict s = data + row * stride;
    if (monochrome) {
      unsigned char* __restrict grey = target[0][row];
      for (size_t x = 0; x < W; x += 4, s += Layout::bytes)
        for (size_t k = 0; k < 4; ++k)
          grey[x + k] = s[Layout::y[k]];
      continue;
    }
    unsigned char* __restrict r = target[0][row];
    unsigned char* __restrict g = target[1][row];
    unsigned char* __restrict b = target[2][row];
    for (size_t x = 0; x < W; x += 4, s += Layout::bytes) {
      // Pixels that share a chroma pair share its offsets.
      for (size_t first = 0; first < 4; first += Layout::pixelsPerChroma) {
        const Chroma chroma(s[Layout::cb[first]], s[Layout::cr[first]]);
        for (size_t k = first; k < first + Layout::pixelsPerChroma; ++k) {
          const int y = s[Layout::y[k]];
          r[x + k] = clamp8(y + chroma.r);
          g[x + k] = clamp8(y + chroma.g);
          b[x + k] = clamp8(y + chroma.b);
        }
      }
    }
  }
}

// Y0 Y1 Cb Y2 Y3 Cr
struct Layout411
{
  static constexpr size_t bytes = 6;
  static constexpr size_t pixelsPerChroma = 4;
  static constexpr size_t y[4] = {0, 1, 3, 4};
  static constexpr size_t cb[4] = {2, 2, 2, 2};
  static constexpr size_t cr[4] = {5, 5, 5, 5};
};

// Y0 Cb0 Y1 Cr0 Y2 Cb1 Y3 Cr1
struct Layout422
{
  static constexpr size_t bytes = 8;
  static constexpr size_t pixelsPerChroma = 2;
  static constexpr size_t y[4] = {0, 2, 4, 6};
  static constexpr size_t cb[4] = {1, 1, 5, 5};
  static constexpr size_t cr[4] = {3, 3, 7, 7};
};

} // namespace

void convertRGB8ToRGB(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t P,
                      bool monochrome)
{
  target.setSize(static_cast<long>(W), static_cast<long>(H), monochrome ? 1 : 3);
  const size_t stride = 3 * W + P;
  for (size_t row = 0; row < H; ++row) {
    const uint8_t* __restrict s = data + row * stride;
    if (monochrome) {
      unsigned char* __restrict grey = target[0][row];
      for (size_t x = 0; x < W; ++x, s += 3)
        grey[x] = greyOf(s[0], s[1], s[2]);
      continue;
    }
    unsigned char* __restrict r = target[0][row];
    unsigned char* __restrict g = target[1][row];
    unsigned char* __restrict b = target[2][row];
    for (size_t x = 0; x < W; ++x, s += 3) {
      r[x] = s[0];
      g[x] = s[1];
      b[x] = s[2];
    }
  }
}

void convertYCbCr411ToRGB(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t P,
                          bool monochrome)
{
  requireWholeGroups(W, "convertYCbCr411ToRGB()");
  convertYCbCrRows<Layout411>(target, data, W, H, P, monochrome);
}

void convertYCbCr422ToRGB(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t P,
                          bool monochrome)
{
  requireWholeGroups(W, "convertYCbCr422ToRGB()");
  convertYCbCrRows<Layout422>(target, data, W, H, P, monochrome);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
