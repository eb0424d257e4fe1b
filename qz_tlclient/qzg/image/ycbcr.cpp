// Packed YCbCr pixels to RGB with the integer coefficients of the cameras'
// conversion (each term rounded half up after the division by 64).
#include "pixel_formats.h"

namespace qzg {
namespace {

uint8_t clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The chroma terms of one Cb, Cr pair.
struct Chroma
{
  int r, g, b;
  Chroma(int cb, int cr)
    : r(((90 * cr + 4896) >> 6) - 256), g(((25120 - 22 * cb - 46 * cr) >> 6) - 256), b(((113 * cb + 1952) >> 6) - 256)
  {
  }
  void apply(uint8_t* rgb, int y) const
  {
    rgb[0] = clamp(y + r);
    rgb[1] = clamp(y + g);
    rgb[2] = clamp(y + b);
  }
};

} // namespace

void convertYCbCr411PixelToRgb(uint8_t rgb[3], const uint8_t* row, int i)
{
  const uint8_t* group = row + (i / 4) * 6;
  static const int yByte[4] = {0, 1, 3, 4};
  Chroma(group[2], group[5]).apply(rgb, group[yByte[i % 4]]);
}

void convertYCbCr422PixelToRgb(uint8_t rgb[3], const uint8_t* row, int i)
{
  const uint8_t* pair = row + (i / 2) * 4;
  Chroma(pair[1], pair[3]).apply(rgb, row[2 * i]);
}

void convertYCbCr411GroupToRgb(uint8_t rgb[12], const uint8_t* row, int i)
{
  const uint8_t* group = row + (i / 4) * 6;
  const Chroma c(group[2], group[5]);
  c.apply(rgb, group[0]);
  c.apply(rgb + 3, group[1]);
  c.apply(rgb + 6, group[3]);
  c.apply(rgb + 9, group[4]);
}

void convertYCbCr422GroupToRgb(uint8_t rgb[12], const uint8_t* row, int i)
{
  const uint8_t* group = row + (i / 4) * 8;
  const Chroma first(group[1], group[3]);
  const Chroma second(group[5], group[7]);
  first.apply(rgb, group[0]);
  first.apply(rgb + 3, group[2]);
  second.apply(rgb + 6, group[4]);
  second.apply(rgb + 9, group[6]);
}

} // namespace qzg
