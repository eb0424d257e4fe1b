// Bilinear demosaicing of the four 8-bit Bayer layouts over three mirrored
// row buffers (each source row is copied once).
#include "pixel_formats.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qzg {
namespace detail {
namespace {

// Copies a source row into its buffer with the mirrored borders.
void loadRow(uint8_t* buffer, const uint8_t* row, size_t width)
{
  std::copy(row, row + width, buffer + 1);
  buffer[0] = row[1];
  buffer[width + 1] = row[width - 2];
}

} // namespace

void demosaicBayer(uint8_t* rgb, uint8_t* mono, const uint8_t* source, uint64_t pixelformat, size_t width,
                   size_t height, size_t stride)
{
  // The first row holds red sites for GR and RG; its first pixel is green for GR and GB.
  if (width < 2 || height < 2 || width > (SIZE_MAX - 2) / 3)
    return;
  const bool firstRowRed = pixelformat == BayerGR8 || pixelformat == BayerRG8;
  const bool firstPixelGreen = pixelformat == BayerGR8 || pixelformat == BayerGB8;
  const size_t w2 = width + 2;
  std::vector<uint8_t> buffers(3 * w2);
  uint8_t* above = buffers.data();
  uint8_t* at = above + w2;
  uint8_t* below = at + w2;
  loadRow(above, source + stride, width); // row -1 mirrors row 1
  loadRow(at, source, width);
  loadRow(below, source + stride, width);

  for (size_t y = 0; y < height; ++y) {
    if (y > 0) {
      // Move down one row: the buffer of the row above is reused.
      uint8_t* freed = above;
      above = at;
      at = below;
      below = freed;
      const size_t next = y + 1 < height ? y + 1 : height - 2;
      loadRow(below, source + next * stride, width);
    }
    const bool redRow = firstRowRed == (y % 2 == 0);
    const bool greenFirst = firstPixelGreen == (y % 2 == 0);
    for (size_t x = 0; x < width; ++x) {
      const size_t c = x + 1;
      const int own = at[c];
      const int horizontal = (at[c - 1] + at[c + 1] + 1) >> 1;
      const int vertical = (above[c] + below[c] + 1) >> 1;
      int r, g, b;
      if (greenFirst == (x % 2 == 0)) {
        g = own;
        r = redRow ? horizontal : vertical;
        b = redRow ? vertical : horizontal;
      } else {
        const int cross = (above[c] + below[c] + at[c - 1] + at[c + 1] + 2) >> 2;
        const int diagonal = (above[c - 1] + above[c + 1] + below[c - 1] + below[c + 1] + 2) >> 2;
        g = cross;
        r = redRow ? own : diagonal;
        b = redRow ? diagonal : own;
      }
      if (rgb) {
        uint8_t* out = rgb + 3 * (y * width + x);
        out[0] = static_cast<uint8_t>(r);
        out[1] = static_cast<uint8_t>(g);
        out[2] = static_cast<uint8_t>(b);
      }
      if (mono)
        mono[y * width + x] = luminance(r, g, b);
    }
  }
}

} // namespace detail
} // namespace qzg
