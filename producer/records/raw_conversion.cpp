// Choosing the conversion of a buffer part by its pixel format.
#include <records/raw_conversion.h>

#include <algorithm>
#include <climits>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// Formats of one family share a row size and a group of routines. The four Bayer patterns need no
// families of their own, because the Bayer routines receive the pixel format as well.
enum class Family
{
  None,
  Mono,
  Bayer,
  RGB,
  YCbCr411,
  YCbCr422
};

Family familyOf(uint64_t format)
{
  switch (format) {
  case qzg::Mono8: return Family::Mono;
  case qzg::BayerGR8:
  case qzg::BayerRG8:
  case qzg::BayerGB8:
  case qzg::BayerBG8: return Family::Bayer;
  case qzg::RGB8: return Family::RGB;
  case qzg::YCbCr411_8: return Family::YCbCr411;
  case qzg::YCbCr422_8: return Family::YCbCr422;
  default: return Family::None;
  }
}

// Bytes of pixel data of one row (without its padding); false on overflow.
bool rowBytes(Family family, uint64_t W, uint64_t& bytes)
{
  switch (family) {
  case Family::Mono:
  case Family::Bayer: bytes = W; return true;
  case Family::RGB: return !__builtin_mul_overflow(W, uint64_t(3), &bytes);
  // Groups of 4 pixels take 6 bytes here and 8 in 4:2:2, so a width of 640 gives 960 or 1280
  // bytes. The division rounds down; convertBufferToImage refuses widths that are not a multiple
  // of 4 before it converts.
  case Family::YCbCr411: return !__builtin_mul_overflow(W / 4, uint64_t(6), &bytes);
  case Family::YCbCr422: return !__builtin_mul_overflow(W / 4, uint64_t(8), &bytes);
  case Family::None: break;
  }
  return false;
}

// Whether rows first ... first + rows - 1 lie within the part's bytes; the
// last row needs no padding behind it.
bool rowsInside(const RawBufferPart& part, uint64_t stride, uint64_t dataBytes, uint64_t first, uint64_t rows)
{
  // Without this, first + rows - 1 would wrap around for first = 0.
  if (rows == 0)
    return true;
  // Offset just behind the last pixel byte. Rows 0 to 2 with 4 data bytes and a stride of 6 end at
  // 2 * 6 + 4 = 16, not 18.
  uint64_t end = 0;
  if (__builtin_mul_overflow(first + rows - 1, stride, &end) || __builtin_add_overflow(end, dataBytes, &end))
    return false;
  return end <= part.size;
}

void copyMono8(gimage::Image<unsigned char>& target, const uint8_t* data, size_t W, size_t H, size_t stride)
{
  target.setSize(static_cast<long>(W), static_cast<long>(H), 1);
  // Row by row, because the source has padding between its rows that the target must not receive.
  for (size_t row = 0; row < H; ++row) {
    const uint8_t* s = data + row * stride;
    std::copy(s, s + W, target[0][row]);
  }
}

} // namespace

bool convertBufferToImage(gimage::Image<unsigned char>& target, const RawBufferPart& part, bool combined, bool top,
                          bool monochrome, int downscale)
{
  const Family family = familyOf(part.pixelFormat);
  if (family == Family::None || !part.base)
    return false;

  const uint64_t W = part.width;
  const uint64_t H = combined ? part.height / 2 : part.height;
  const uint64_t P = part.xPadding;
  // An image without pixels has no rows to convert into.
  if (W == 0 || H == 0)
    return false;
  uint64_t dataBytes = 0, stride = 0;
  if (!rowBytes(family, W, dataBytes) || __builtin_add_overflow(dataBytes, P, &stride))
    return false;
  // The whole image must fit in memory as an image of longs.
  if (W > static_cast<uint64_t>(LONG_MAX) / 4 || H > static_cast<uint64_t>(LONG_MAX) / 4)
    return false;
  // The lower image starts right below the upper one: a combined height of 965 gives H = 482, the
  // lower image is rows 482 to 963, and row 964 is unused.
  const uint64_t firstRow = combined && !top ? H : 0;
  if (!rowsInside(part, stride, dataBytes, firstRow, H))
    return false;

  // The cell conversion already halves the size, so this case must not be reduced again below.
  const bool half = family == Family::Bayer && !monochrome && downscale == 2;
  if ((family == Family::YCbCr411 || family == Family::YCbCr422) && W % 4 != 0)
    return false;
  if (family == Family::Bayer && !monochrome && !half && (W < 2 || H < 2))
    return false;

  // This product cannot overflow, since rowsInside has already checked a row offset at least as
  // large.
  const uint8_t* data = part.base + firstRow * stride;
  const bool reduce = downscale >= 2 && !half;
  gimage::Image<unsigned char> reduced;
  // Without a reduction the routines write straight into target; otherwise they fill a temporary
  // image that downscaleImage reads. All checks that return false come before this, which keeps
  // target untouched on refusal.
  gimage::Image<unsigned char>& out = reduce ? reduced : target;
  const size_t w = static_cast<size_t>(W), h = static_cast<size_t>(H), p = static_cast<size_t>(P);

  switch (family) {
  case Family::Mono: copyMono8(out, data, w, h, static_cast<size_t>(stride)); break;
  case Family::Bayer:
    if (monochrome)
      convertBayer2Monochrome(out, data, part.pixelFormat, w, h, p);
    else if (half)
      convertBayer2RGBHalf(out, data, part.pixelFormat, w, h, p);
    else
      convertBayerToRGB(out, data, part.pixelFormat, w, h, p);
    break;
  case Family::RGB: convertRGB8ToRGB(out, data, w, h, p, monochrome); break;
  case Family::YCbCr411: convertYCbCr411ToRGB(out, data, w, h, p, monochrome); break;
  case Family::YCbCr422: convertYCbCr422ToRGB(out, data, w, h, p, monochrome); break;
  case Family::None: return false;
  }

  if (reduce)
    gimage::downscaleImage(target, reduced, downscale);
  return true;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
