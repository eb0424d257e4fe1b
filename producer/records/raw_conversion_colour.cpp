// RGB8 and YCbCr to colour or grey.
#include <records/raw_conversion.h>

#include <stdexcept>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// Called before target is resized, so a refused width leaves the image as it was. The loops write
// four pixels per step: with a width of 6 the second step would write columns 4 to 7, two beyond
// the row.
void requireWholeGroups(size_t W, const char* routine)
{
  if (W % 4 != 0)
    throw std::invalid_argument(std::string("Image width must be a multiple of 4 in ") + routine);
}

// The rows of YCbCr groups of four pixels, groupBytes bytes each; colour
// through qzg's group conversion, grey from the Y values at yAt.
void convertYCbCrRows(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t P,
                      bool monochrome, size_t groupBytes, const size_t yAt[4],
                      void (*groupToRgb)(uint8_t[12], const uint8_t*, int))
{
  target.setSize(static_cast<long>(W), static_cast<long>(H), monochrome ? 1 : 3);
  // Must agree with rowBytes in the buffer check, which uses the same 6 and 8 bytes per group. A
  // width of 640 with 6-byte groups and 4 bytes of padding gives 160 * 6 + 4 = 964.
  const size_t stride = (W / 4) * groupBytes + P;
  for (size_t row = 0; row < H; ++row) {
    const uint8_t* __restrict s = data + row * stride;
    if (monochrome) {
      unsigned char* __restrict grey = target[0][row];
      // Grey needs no arithmetic: the Y bytes are copied unchanged and the colour bytes skipped.
      for (size_t x = 0; x < W; x += 4, s += groupBytes)
        for (size_t k = 0; k < 4; ++k)
          grey[x + k] = s[yAt[k]];
      continue;
    }
    unsigned char* __restrict r = target[0][row];
    unsigned char* __restrict g = target[1][row];
    unsigned char* __restrict b = target[2][row];
    for (size_t x = 0; x < W; x += 4) {
      uint8_t rgb[12];
      // Here s stays at the start of the row and the group is chosen by its first column x,
      // whereas the grey loop moves s itself.
      groupToRgb(rgb, s, static_cast<int>(x));
      // The 12 bytes are four R, G, B triples, so pixel k = 2 comes from bytes 6 to 8.
      for (size_t k = 0; k < 4; ++k) {
        r[x + k] = rgb[3 * k];
        g[x + k] = rgb[3 * k + 1];
        b[x + k] = rgb[3 * k + 2];
      }
    }
  }
}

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
  static const size_t yAt[4] = {0, 1, 3, 4}; // Y0 Y1 Cb Y2 Y3 Cr
  // The group size, the Y positions and the group routine describe the same layout and must be
  // changed together.
  convertYCbCrRows(target, data, W, H, P, monochrome, 6, yAt, qzg::convertYCbCr411GroupToRgb);
}

void convertYCbCr422ToRGB(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t P,
                          bool monochrome)
{
  requireWholeGroups(W, "convertYCbCr422ToRGB()");
  static const size_t yAt[4] = {0, 2, 4, 6}; // Y0 Cb0 Y1 Cr0 Y2 Cb1 Y3 Cr1
  convertYCbCrRows(target, data, W, H, P, monochrome, 8, yAt, qzg::convertYCbCr422GroupToRgb);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
