// Whole images of the supported 8-bit formats into packed RGB and luminance.
#include "pixel_formats.h"

#include <cstring>

namespace qzg {
namespace {

// These formats all store one byte a pixel, so they share a stride of `width` and the plain copy
// in convertMono.
bool isMono(uint64_t f) { return f == Mono8 || f == Confidence8 || f == Error8; }
bool isBayer(uint64_t f) { return f == BayerGR8 || f == BayerRG8 || f == BayerGB8 || f == BayerBG8; }
bool is422(uint64_t f) { return f == YCbCr422_8 || f == YUV422_8; }

void convertMono(uint8_t* rgb, uint8_t* mono, const uint8_t* row, size_t width)
{
  if (rgb)
    for (size_t x = 0; x < width; ++x)
      rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = row[x];
  if (mono)
    std::memcpy(mono, row, width);
}

void convertRgb(uint8_t* rgb, uint8_t* mono, const uint8_t* row, size_t width)
{
  if (rgb)
    std::memcpy(rgb, row, 3 * width);
  if (mono)
    for (size_t x = 0; x < width; ++x)
      mono[x] = detail::luminance(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
}

// Whole groups only: the row holds no bytes for pixels past the last group.
void convertPacked(uint8_t* rgb, uint8_t* mono, const uint8_t* row, size_t width, bool packed422)
{
  // A width of 10 gives 8 here: two groups are converted and pixels 8 and 9 have no source bytes.
  const size_t whole = width / 4 * 4;
  // Offsets of the four luminance bytes in a group: Y0 Y1 Cb Y2 Y3 Cr has them at 0, 1, 3, 4,
  // while Y0 Cb Y1 Cr twice over has them at 0, 2, 4, 6.
  static const int y411[4] = {0, 1, 3, 4};
  static const int y422[4] = {0, 2, 4, 6};
  const int* yByte = packed422 ? y422 : y411;
  const size_t groupBytes = packed422 ? 8 : 6;
  for (size_t x = 0; x < whole; x += 4) {
    const uint8_t* group = row + x / 4 * groupBytes;
    // The group converters locate the group from the pixel index themselves, so they take the
    // start of the row and `x`, not `group`.
    if (rgb) {
      if (packed422)
        convertYCbCr422GroupToRgb(rgb + 3 * x, row, static_cast<int>(x));
      else
        convertYCbCr411GroupToRgb(rgb + 3 * x, row, static_cast<int>(x));
    }
    // Luminance is the stored Y byte as it stands; it is not computed from the converted RGB.
    if (mono)
      for (int j = 0; j < 4; ++j)
        mono[x + j] = group[yByte[j]];
  }
  if (rgb)
    std::memset(rgb + 3 * whole, 0, 3 * (width - whole));
  if (mono)
    std::memset(mono + whole, 0, width - whole);
}

} // namespace

bool isFormatSupported(uint64_t pixelformat, bool onlyColor)
{
  if (pixelformat == YCbCr411_8 || is422(pixelformat) || pixelformat == RGB8 || isBayer(pixelformat))
    return true;
  if (onlyColor)
    return false;
  // Clearing the top bit maps Error8 (0x81080001) onto Mono8 (0x01080001), so one comparison
  // accepts both.
  return (pixelformat & ~uint64_t{0x80000000}) == Mono8 || pixelformat == Confidence8;
}

bool convertImage(uint8_t* rgb, uint8_t* mono, const uint8_t* source, uint64_t pixelformat, size_t width,
                  size_t height, size_t xpadding)
{
  // This check must stay first: the branches below take whatever is neither mono, RGB8 nor Bayer
  // for packed YCbCr.
  if (!isFormatSupported(pixelformat, false))
    return false;
  if (height == 0)
    return true;
  if (isBayer(pixelformat)) {
    // The interpolation needs a neighbour on each side.
    if (width < 2 || height < 2)
      return false;
    detail::demosaicBayer(rgb, mono, source, pixelformat, width, height, width + xpadding);
    return true;
  }
  // Packed rows count whole groups only: width 10 in a 4:2:2 format with 4 bytes of padding gives
  // 2 * 8 + 4 = 20.
  size_t stride;
  if (isMono(pixelformat))
    stride = width;
  else if (pixelformat == RGB8)
    stride = 3 * width;
  else
    stride = width / 4 * (is422(pixelformat) ? 8 : 6);
  stride += xpadding;
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* row = source + y * stride;
    // A null output must stay null for each row; an offset added to it would look like a real
    // buffer to the row functions.
    uint8_t* rgbRow = rgb ? rgb + 3 * width * y : nullptr;
    uint8_t* monoRow = mono ? mono + width * y : nullptr;
    if (isMono(pixelformat))
      convertMono(rgbRow, monoRow, row, width);
    else if (pixelformat == RGB8)
      convertRgb(rgbRow, monoRow, row, width);
    else
      convertPacked(rgbRow, monoRow, row, width, is422(pixelformat));
  }
  return true;
}

} // namespace qzg
