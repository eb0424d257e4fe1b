// Bayer mosaics to colour (half and full size) and to grey.
#include <records/raw_conversion.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <memory>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// Where the colours of a pattern lie: the first row holds red sites or blue
// sites, and begins with a green site or not; both alternate row by row.
struct BayerLayout
{
  bool redRowFirst;
  bool greenFirst;

  bool isRedRow(size_t y) const { return redRowFirst != ((y & 1) != 0); }
  bool isGreen(size_t x, size_t y) const { return (((x + y) & 1) == 0) == greenFirst; }
};

BayerLayout layoutOf(uint64_t format)
{
  switch (format) {
  case qzg::BayerRG8: return {true, false};
  case qzg::BayerGR8: return {true, true};
  case qzg::BayerGB8: return {false, true};
  case qzg::BayerBG8: return {false, false};
  default: throw std::invalid_argument("Not a Bayer pixel format");
  }
}

std::string sizeText(const char* text, size_t W, size_t H)
{
  std::ostringstream out;
  out << text << W << ' ' << H;
  return out.str();
}

// Three source rows around the current one, each extended by one mirrored
// value at both ends (column -1 reads column 1, column W reads column W - 2).
// Row -1 reads row 1 and row H reads row H - 2. Needs W and H of 2 or more.
class MirroredRows
{
public:
  MirroredRows(const uint8_t* data, size_t W, size_t H, size_t stride)
      : source(data), width(W), height(H), step(stride), buffers(new uint8_t[3 * (W + 2)])
  {
    load(0);
    load(1);
  }

  // Makes row y current (rows are visited in order from 0).
  void moveTo(size_t y)
  {
    if (y + 1 < height && y > 0)
      load(y + 1);
    const size_t upRow = y == 0 ? 1 : y - 1;
    const size_t downRow = y + 1 == height ? height - 2 : y + 1;
    up = slot(upRow) + 1;
    current = slot(y) + 1;
    down = slot(downRow) + 1;
  }

  // Index -1 ... W of the current, upper and lower row.
  const uint8_t* up = nullptr;
  const uint8_t* current = nullptr;
  const uint8_t* down = nullptr;

private:
  uint8_t* slot(size_t row) { return buffers.get() + (row % 3) * (width + 2); }

  void load(size_t row)
  {
    uint8_t* b = slot(row);
    const uint8_t* s = source + row * step;
    std::memcpy(b + 1, s, width);
    b[0] = s[1];
    b[width + 1] = s[width - 2];
  }

  const uint8_t* source;
  size_t width;
  size_t height;
  size_t step;
  std::unique_ptr<uint8_t[]> buffers;
};

inline unsigned mean2(unsigned a, unsigned b) { return (a + b + 1) >> 1; }
inline unsigned mean4(unsigned a, unsigned b, unsigned c, unsigned d) { return (a + b + c + d + 2) >> 2; }

} // namespace

void convertBayer2RGBHalf(gimage::Image<unsigned char>& target, const uint8_t* data, uint64_t format, size_t W,
                          size_t H, size_t P)
{
  if ((W & 1) != 0 || (H & 1) != 0)
    throw std::invalid_argument(sizeText("Image size must be even in convertBayer2RGBHalf(): ", W, H));
  const BayerLayout layout = layoutOf(format);
  const size_t w = W / 2, h = H / 2, stride = W + P;
  target.setSize(static_cast<long>(w), static_cast<long>(h), 3);
  for (size_t i = 0; i < h; ++i) {
    const uint8_t* row0 = data + 2 * i * stride;
    const uint8_t* row1 = row0 + stride;
    unsigned char* r = target[0][i];
    unsigned char* g = target[1][i];
    unsigned char* b = target[2][i];
    for (size_t j = 0; j < w; ++j) {
      const unsigned a = row0[2 * j], bb = row0[2 * j + 1], c = row1[2 * j], d = row1[2 * j + 1];
      if (layout.greenFirst) {
        // G R / B G or G B / R G: the greens are a and d.
        g[j] = static_cast<unsigned char>(mean2(a, d));
        r[j] = static_cast<unsigned char>(layout.redRowFirst ? bb : c);
        b[j] = static_cast<unsigned char>(layout.redRowFirst ? c : bb);
      } else {
        // R G / G B or B G / G R: the greens are b and c.
        g[j] = static_cast<unsigned char>(mean2(bb, c));
        r[j] = static_cast<unsigned char>(layout.redRowFirst ? a : d);
        b[j] = static_cast<unsigned char>(layout.redRowFirst ? d : a);
      }
    }
  }
}

namespace {

// One row of the bilinear interpolation; RedRow: the row holds red sites,
// greenPhase: the parity of the columns that hold green sites. u, c and d
// point at column 0 of the mirrored upper, current and lower row (index -1
// ... W); sums holds u[i] + d[i] for the same indices. Every pixel computes
// all candidates and keeps those of its site, so that the loop has no
// branches and vectorises.
template <bool RedRow>
void interpolateRow(const uint8_t* __restrict u, const uint8_t* __restrict c, const uint8_t* __restrict d,
                    uint16_t* __restrict sums, long W, unsigned greenPhase, unsigned char* __restrict R,
                    unsigned char* __restrict G, unsigned char* __restrict B)
{
  for (long i = -1; i <= W; ++i)
    sums[i] = static_cast<uint16_t>(u[i] + d[i]);
  for (long i = 0; i < W; ++i) {
    const unsigned own = c[i];
    const unsigned inRow = (c[i - 1] + c[i + 1] + 1u) >> 1;
    const unsigned inColumn = (sums[i] + 1u) >> 1;
    const unsigned cross = (sums[i] + c[i - 1] + c[i + 1] + 2u) >> 2;
    const unsigned diagonal = (sums[i - 1] + sums[i + 1] + 2u) >> 2;
    const bool green = ((static_cast<unsigned>(i) ^ greenPhase) & 1u) == 0;
    // A green site takes the row's colour from its row neighbours and the
    // other colour from above and below; a red or blue site keeps its own
    // value and takes the other colour from its diagonals.
    const unsigned sameRowColour = green ? inRow : own;
    const unsigned otherColour = green ? inColumn : diagonal;
    G[i] = static_cast<unsigned char>(green ? own : cross);
    R[i] = static_cast<unsigned char>(RedRow ? sameRowColour : otherColour);
    B[i] = static_cast<unsigned char>(RedRow ? otherColour : sameRowColour);
  }
}

// One row of the grey conversion; GreenFirst as above.
template <bool GreenFirst>
void greyRow(const uint8_t* u, const uint8_t* c, const uint8_t* d, long W, unsigned char* out)
{
  auto colour = [&](long i) {
    const unsigned a = u[i], b = d[i], l = c[i - 1], r = c[i + 1];
    const unsigned lo = std::min(std::min(a, b), std::min(l, r));
    const unsigned hi = std::max(std::max(a, b), std::max(l, r));
    out[i] = static_cast<unsigned char>((a + b + l + r - lo - hi + 1) >> 1);
  };
  for (long x = 0; x + 1 < W; x += 2) {
    if (GreenFirst) {
      out[x] = c[x];
      colour(x + 1);
    } else {
      colour(x);
      out[x + 1] = c[x + 1];
    }
  }
}

} // namespace

void convertBayerToRGB(gimage::Image<unsigned char>& target, const uint8_t* data, uint64_t format, size_t W,
                       size_t H, size_t P)
{
  if (W < 2 || H < 2)
    throw std::invalid_argument(sizeText("Image too small in convertBayerToRGB(): ", W, H));
  const BayerLayout layout = layoutOf(format);
  target.setSize(static_cast<long>(W), static_cast<long>(H), 3);
  MirroredRows rows(data, W, H, W + P);
  const long w = static_cast<long>(W);
  std::unique_ptr<uint16_t[]> sums(new uint16_t[W + 2]);
  for (size_t y = 0; y < H; ++y) {
    rows.moveTo(y);
    const unsigned greenPhase = layout.isGreen(0, y) ? 0 : 1;
    if (layout.isRedRow(y))
      interpolateRow<true>(rows.up, rows.current, rows.down, sums.get() + 1, w, greenPhase, target[0][y],
                           target[1][y], target[2][y]);
    else
      interpolateRow<false>(rows.up, rows.current, rows.down, sums.get() + 1, w, greenPhase, target[0][y],
                            target[1][y], target[2][y]);
  }
}

void convertBayer2Monochrome(gimage::Image<unsigned char>& target, const uint8_t* data, uint64_t format, size_t W,
                             size_t H, size_t P)
{
  if ((W & 1) != 0 || (H & 1) != 0)
    throw std::invalid_argument(sizeText("Image size must be even in convertBayer2Monochrome(): ", W, H));
  if (W == 0 || H == 0)
    throw std::invalid_argument(sizeText("Image too small convertBayer2Monochrome(): ", W, H));
  const BayerLayout layout = layoutOf(format);
  target.setSize(static_cast<long>(W), static_cast<long>(H), 1);
  MirroredRows rows(data, W, H, W + P);
  const long w = static_cast<long>(W);
  for (size_t y = 0; y < H; ++y) {
    rows.moveTo(y);
    if (layout.isGreen(0, y))
      greyRow<true>(rows.up, rows.current, rows.down, w, target[0][y]);
    else
      greyRow<false>(rows.up, rows.current, rows.down, w, target[0][y]);
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
