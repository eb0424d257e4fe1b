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

// One row of YCbCr groups of groupBytes bytes into the planes (or the grey
// plane), with the byte offsets of the four Y values and of each pixel's
// Cb and Cr within the group.
void convertYCbCrRows(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t P,
                      bool monochrome, size_t groupBytes, const size_t yAt[4], const size_t cbAt[4],
                      const size_t crAt[4])
{
  target.setSize(static_cast<long>(W), static_cast<long>(H), monochrome ? 1 : 3);
  const size_t stride = (W / 4) * groupBytes + P;
  for (size_t row = 0; row < H; ++row) {
    const uint8_t* group = data + row * stride;
    if (monochrome) {
      unsigned char* grey = target[0][row];
      for (size_t x = 0; x < W; x += 4, group += groupBytes)
        for (size_t k = 0; k < 4; ++k)
          grey[x + k] = group[yAt[k]];
      continue;
    }
    unsigned char* r = target[0][row];
    unsigned char* g = target[1][row];
    unsigned char* b = target[2][row];
    for (size_t x = 0; x < W; x += 4, group += groupBytes) {
      uint8_t y[4], cb[4], cr[4], rgb[12];
      for (size_t k = 0; k < 4; ++k) {
        y[k] = group[yAt[k]];
        cb[k] = group[cbAt[k]];
        cr[k] = group[crAt[k]];
      }
      convertYCbCrGroupToRgb(rgb, y, cb, cr);
      for (size_t k = 0; k < 4; ++k) {
        r[x + k] = rgb[3 * k];
        g[x + k] = rgb[3 * k + 1];
        b[x + k] = rgb[3 * k + 2];
      }
    }
  }
}

} // namespace

void convertYCbCrGroupToRgb(uint8_t out[12], const uint8_t y[4], const uint8_t cb[4], const uint8_t cr[4])
{
  for (int k = 0; k < 4; ++k) {
    const int c = cb[k] - 128;
    const int e = cr[k] - 128;
    // The values before the shifts are never negative.
    const int r = ((90 * e + 16416) >> 6) - 256;
    const int g = ((-22 * c - 46 * e + 16416) >> 6) - 256;
    const int b = ((113 * c + 16416) >> 6) - 256;
    out[3 * k] = clamp8(y[k] + r);
    out[3 * k + 1] = clamp8(y[k] + g);
    out[3 * k + 2] = clamp8(y[k] + b);
  }
}

void convertRGB8ToRGB(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t P,
                      bool monochrome)
{
  target.setSize(static_cast<long>(W), static_cast<long>(H), monochrome ? 1 : 3);
  const size_t stride = 3 * W + P;
  for (size_t row = 0; row < H; ++row) {
    const uint8_t* s = data + row * stride;
    if (monochrome) {
      unsigned char* grey = target[0][row];
      for (size_t x = 0; x < W; ++x, s += 3)
        grey[x] = greyOf(s[0], s[1], s[2]);
      continue;
    }
    unsigned char* r = target[0][row];
    unsigned char* g = target[1][row];
    unsigned char* b = target[2][row];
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
  // Y0 Y1 Cb Y2 Y3 Cr
  static const size_t yAt[4] = {0, 1, 3, 4};
  static const size_t cbAt[4] = {2, 2, 2, 2};
  static const size_t crAt[4] = {5, 5, 5, 5};
  convertYCbCrRows(target, data, W, H, P, monochrome, 6, yAt, cbAt, crAt);
}

void convertYCbCr422ToRGB(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t P,
                          bool monochrome)
{
  requireWholeGroups(W, "convertYCbCr422ToRGB()");
  // Y0 Cb0 Y1 Cr0 Y2 Cb1 Y3 Cr1
  static const size_t yAt[4] = {0, 2, 4, 6};
  static const size_t cbAt[4] = {1, 1, 5, 5};
  static const size_t crAt[4] = {3, 3, 7, 7};
  convertYCbCrRows(target, data, W, H, P, monochrome, 8, yAt, cbAt, crAt);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
