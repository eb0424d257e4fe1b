/*
 * Halves and doubles planar float images and chains these steps into pyramids. Building runs from
 * fine to coarse: each level is reduced into the next, whose expansion is then subtracted to leave
 * the band-pass part. Collapsing runs from coarse to fine and adds the same expansions back, so
 * both directions share expandOnto with opposite signs. The caller's pyramid vector is the only
 * state that passes between them, and collapsing overwrites it.
 */
#include <qzimage/hdr/pyramidcpu.h>
#include <qzimage/gpu/gpupyramid.h>
#include <qzimage/gpu/pyramidpixel.h>
#include <qzimage/hdr/hdrvector.h>

#include <cmath>
#include <cstring>

namespace qzimage
{

namespace
{

// Horizontal reduction of one row of w values into ow = (w + 1) / 2 values.
// The inside columns read the row split into its even and its odd values
// (scratch: ow + w / 2 floats), so that every load is contiguous.
QZ_HDR_VECTOR_LOOP void reduceRow(float* out, const float* in, int w, int ow, float* scratch)
{
  // Border columns read through clamped indices, so the end values repeat. With w = 8 the last
  // column x = 3 needs inputs 4 to 8, and index 8 reads in[7].
  auto edge = [in, w](int x) {
    auto at = [in, w](int i) { return in[clampIndex(i, w)]; };
    const float a = 0.0625f * (at(2 * x - 2) + at(2 * x + 2));
    const float b = 0.25f * (at(2 * x - 1) + at(2 * x + 1));
    const float c = 0.375f * at(2 * x);
    return (a + b) + c;
  };

  float* even = scratch;
  float* odd = scratch + ow;
  for (int k = 0; k < ow; k++)
  {
    even[k] = in[2 * k];
  }
  for (int k = 0; k < w / 2; k++)
  {
    odd[k] = in[2 * k + 1];
  }

  // Columns whose taps all lie inside the row: 2x - 2 >= 0 and 2x + 2 < w.
  const int last = (w - 3) / 2;
  // x runs on through all three loops. For w = 7, ow is 4 and last is 2: column 0 is an edge, 1
  // and 2 lie inside, 3 is an edge again. For w = 2, last is 0 and the middle loop does not run.
  int x = 0;
  for (; x < 1 && x < ow; x++)
  {
    out[x] = edge(x);
  }
  for (; x <= last; x++)
  {
    const float a = 0.0625f * (even[x - 1] + even[x + 1]);
    // Input 2x - 1 is odd[x - 1] and input 2x + 1 is odd[x]. The sum is grouped as in edge, since
    // regrouping float additions can change the last bit.
    const float b = 0.25f * (odd[x - 1] + odd[x]);
    const float c = 0.375f * even[x];
    out[x] = (a + b) + c;
  }
  for (; x < ow; x++)
  {
    out[x] = edge(x);
  }
}

// Vertical reduction of five horizontally reduced rows into one output row.
QZ_HDR_VECTOR_LOOP void reduceColumns(float* out, const float* r0, const float* r1, const float* r2, const float* r3, const float* r4,
                   int ow)
{
  for (int x = 0; x < ow; x++)
  {
    const float a = 0.0625f * (r0[x] + r4[x]);
    const float b = 0.25f * (r1[x] + r3[x]);
    const float c = 0.375f * r2[x];
    out[x] = (a + b) + c;
  }
}

template <class T>
QZ_HDR_VECTOR_LOOP void fillLevel0(float* level, const T* image, long n)
{
  for (long i = 0; i < n; i++)
  {
    level[i] = static_cast<float>(image[i]);
  }
}

// Overload resolution prefers this plain function to the template for float images, which need no
// conversion. The two buffers must not overlap.
void fillLevel0(float* level, const float* image, long n)
{
  std::memcpy(level, image, sizeof(float) * n);
}

// Expands the plane p of coarse onto the same plane of fine, row by row
// through scratch, and adds (sign 1) or subtracts (sign -1) every row.
QZ_HDR_VECTOR_LOOP void expandOnto(gimage::Image<float>& fine, const gimage::Image<float>& coarse, float* scratch, int sign)
{
  const int fw = static_cast<int>(fine.getWidth());
  const int fh = static_cast<int>(fine.getHeight());
  const int cw = static_cast<int>(coarse.getWidth());
  const int ch = static_cast<int>(coarse.getHeight());

  for (int p = 0; p < fine.getDepth(); p++)
  {
    const float* const* c = coarse[p];
    float* const* f = fine[p];
    for (int y = 0; y < fh; y++)
    {
      // Even fine rows lie on coarse row r and blend it with both neighbours; odd ones lie between
      // r and r + 1. With 8 fine and 4 coarse rows, row 7 has r = 3 and its lower neighbour 4 is
      // clamped to 3.
      const int r = y / 2;
      if ((y & 1) == 0)
      {
        convolveGaussExpandRow3CPU(scratch, fw, c[clampIndex(r - 1, ch)], c[r], c[clampIndex(r + 1, ch)], cw);
      }
      else
      {
        convolveGaussExpandRow2CPU(scratch, fw, c[r], c[clampIndex(r + 1, ch)], cw);
      }

      float* row = f[y];
      if (sign > 0)
      {
        for (int x = 0; x < fw; x++)
        {
          row[x] += scratch[x];
        }
      }
      else
      {
        for (int x = 0; x < fw; x++)
        {
          row[x] -= scratch[x];
        }
      }
    }
  }
}

void writeLevel0(gimage::Image<unsigned char>& out, const gimage::Image<float>& level)
{
  imageFloatTo8CPU(out, level);
}

// The comparisons come before the cast because converting a float outside the target's range is
// undefined. NaN fails both and gives 0; 254.9 becomes 254. One loop covers all planes, so they
// must lie one after another in memory.
QZ_HDR_VECTOR_LOOP void writeLevel0(gimage::Image<unsigned short>& out, const gimage::Image<float>& level)
{
  out.setSize(level.getWidth(), level.getHeight(), level.getDepth());
  const long n = level.getWidth() * level.getHeight() * level.getDepth();
  const float* in = level[0][0];
  unsigned short* o = out[0][0];
  for (long i = 0; i < n; i++)
  {
    const float v = in[i];
    o[i] = v >= 65535.0f ? 65535 : (v > 0.0f ? static_cast<unsigned short>(v) : 0);
  }
}

void writeLevel0(gimage::Image<float>& out, const gimage::Image<float>& level)
{
  out = level;
}

}

// out must be another image than in, because it is resized before in is read. An empty input still
// leaves out with the matching empty size.
QZ_HDR_VECTOR_LOOP void convolveGaussReduceCPU(gimage::Image<float>& out, const gimage::Image<float>& in)
{
  const int w = static_cast<int>(in.getWidth());
  const int h = static_cast<int>(in.getHeight());
  const int ow = (w + 1) / 2;
  const int oh = (h + 1) / 2;
  out.setSize(ow, oh, in.getDepth());
  if (ow == 0 || oh == 0)
  {
    return;
  }

  // Ring of the horizontally reduced rows: input row r sits in slot r % 5,
  // and the five rows of one output row are always in different slots.
  std::vector<float> ring(static_cast<size_t>(5) * ow);
  std::vector<float> split(static_cast<size_t>(ow) + w / 2);
  for (int p = 0; p < in.getDepth(); p++)
  {
    const float* const* src = in[p];
    float* const* dst = out[p];
    // Input row held by each slot, -1 for none. It starts anew for each plane, because the same
    // row number then stands for other data.
    int held[5] = {-1, -1, -1, -1, -1};
    auto row = [&](int r) -> const float* {
      r = clampIndex(r, h);
      float* slot = ring.data() + static_cast<size_t>(r % 5) * ow;
      if (held[r % 5] != r)
      {
        reduceRow(slot, src[r], w, ow, split.data());
        held[r % 5] = r;
      }
      return slot;
    };

    // The window moves on by two rows, so after the first output row at most two rows are newly
    // reduced. For y = 2 it spans rows 2 to 6: rows 5 and 6 take the slots of 0 and 1, which no
    // later output row reads.
    for (int y = 0; y < oh; y++)
    {
      const float* r0 = row(2 * y - 2);
      const float* r1 = row(2 * y - 1);
      const float* r2 = row(2 * y);
      const float* r3 = row(2 * y + 1);
      const float* r4 = row(2 * y + 2);
      reduceColumns(dst[y], r0, r1, r2, r3, r4, ow);
    }
  }
}

// The rows come in the order above (a), centre (c), below (b). Fine column 2j lies on coarse
// column j, and 2j + 1 between j and j + 1. width must be at least 1, as column 0 is computed
// unconditionally.
QZ_HDR_VECTOR_LOOP void convolveGaussExpandRow3CPU(float* out, int outWidth, const float* a, const float* c, const float* b, int width)
{
  auto at = [&](int j) {
    const int l = j > 0 ? j - 1 : 0;
    const int r = j + 1 < width ? j + 1 : width - 1;
    out[2 * j] = gaussExpandEvenEven<false>(a[l], a[j], a[r], c[l], c[j], c[r], b[l], b[j], b[r]);
    // With an odd outWidth the last coarse column has no odd partner: 7 fine values from 4 coarse
    // ones end at index 6, and index 7 would be past the row.
    if (2 * j + 1 < outWidth)
    {
      out[2 * j + 1] = gaussExpandEvenOdd<false>(a[j], a[r], c[j], c[r], b[j], b[r]);
    }
  };

  // Columns with both neighbours inside the row need no clamping.
  at(0);
  int j = 1;
  for (; j + 1 < width; j++)
  {
    out[2 * j] = gaussExpandEvenEven<false>(a[j - 1], a[j], a[j + 1], c[j - 1], c[j], c[j + 1], b[j - 1], b[j],
                                            b[j + 1]);
    // j + 1 < width keeps 2j + 1 at or below 2 width - 3, which is inside the row for both
    // possible values of outWidth.
    out[2 * j + 1] = gaussExpandEvenOdd<false>(a[j], a[j + 1], c[j], c[j + 1], b[j], b[j + 1]);
  }
  for (; j < width; j++)
  {
    at(j);
  }
}

QZ_HDR_VECTOR_LOOP void convolveGaussExpandRow2CPU(float* out, int outWidth, const float* a, const float* b, int width)
{
  auto at = [&](int j) {
    const int l = j > 0 ? j - 1 : 0;
    const int r = j + 1 < width ? j + 1 : width - 1;
    // Rows a and b weigh the same here, so each column is summed once and both outputs use the
    // sums.
    const float s = a[j] + b[j];
    const float sr = a[r] + b[r];
    out[2 * j] = gaussExpandOddEven<false>(a[l] + b[l], s, sr);
    if (2 * j + 1 < outWidth)
    {
      out[2 * j + 1] = gaussExpandOddOdd(s, sr);
    }
  };

  at(0);
  int j = 1;
  for (; j + 1 < width; j++)
  {
    const float s = a[j] + b[j];
    const float sr = a[j + 1] + b[j + 1];
    out[2 * j] = gaussExpandOddEven<false>(a[j - 1] + b[j - 1], s, sr);
    out[2 * j + 1] = gaussExpandOddOdd(s, sr);
  }
  for (; j < width; j++)
  {
    at(j);
  }
}

QZ_HDR_VECTOR_LOOP void imageFloatTo8CPU(gimage::Image<unsigned char>& out, const gimage::Image<float>& in)
{
  out.setSize(in.getWidth(), in.getHeight(), in.getDepth());
  const long n = in.getWidth() * in.getHeight();
  if (n == 0)
  {
    return;
  }

  for (int p = 0; p < in.getDepth(); p++)
  {
    const float* v = in[p][0];
    unsigned char* o = out[p][0];
    long i = 0;
    // The strict comparison leaves 16 values to the second loop when n is a multiple of 16: for n
    // = 32, values 0 to 15 are converted here and 16 to 31 below. The loops differ on ties: in the
    // default rounding mode 2.5 gives 2 here and 3 there.
    for (; n - i > 16; i += 16)
    {
      for (int k = 0; k < 16; k++)
      {
        const float r = std::nearbyint(v[i + k]);
        o[i + k] = static_cast<unsigned char>(r >= 255.0f ? 255 : (r > 0.0f ? static_cast<int>(r) : 0));
      }
    }
    for (; i < n; i++)
    {
      const float x = v[i] + 0.5f;
      o[i] = static_cast<unsigned char>(x >= 255.0f ? 255 : (x > 0.0f ? static_cast<int>(x) : 0));
    }
  }
}

// image must not be a level of pyramid, whose levels are resized and overwritten here.
template <class T>
void buildLaplacianPyramidCPU(std::vector<gimage::Image<float>>& pyramid, const gimage::Image<T>& image)
{
  const int w = static_cast<int>(image.getWidth());
  const int h = static_cast<int>(image.getHeight());
  const int levels = getPyramidLevelCount(w, h);
  pyramid.resize(levels);
  if (levels == 0)
  {
    return;
  }

  pyramid[0].setSize(w, h, image.getDepth());
  if (image.getDepth() > 0)
  {
    fillLevel0(pyramid[0][0][0], image[0][0], static_cast<long>(w) * h * image.getDepth());
  }

  std::vector<float> scratch(w);
  for (int k = 0; k + 1 < levels; k++)
  {
    // Level k must still hold Gaussian values when it is reduced, so the subtraction comes second.
    // Level k + 1 stays Gaussian until its own turn, and the last level stays so for good.
    convolveGaussReduceCPU(pyramid[k + 1], pyramid[k]);
    expandOnto(pyramid[k], pyramid[k + 1], scratch.data(), -1);
  }
}

void buildGaussianPyramidCPU(std::vector<gimage::Image<float>>& pyramid, const gimage::Image<float>& image)
{
  // The addresses are compared before the resize, which may move the levels and leave image
  // dangling.
  const bool own = !pyramid.empty() && &image == &pyramid[0];
  const int w = static_cast<int>(image.getWidth());
  const int h = static_cast<int>(image.getHeight());
  const int levels = getPyramidLevelCount(w, h);
  // Growing the vector copies its levels, so image is not read after this
  // when it is level 0 of the pyramid: level 0 holds it then.
  pyramid.resize(levels);
  if (levels == 0)
  {
    return;
  }

  if (!own)
  {
    pyramid[0] = image;
  }
  for (int k = 1; k < levels; k++)
  {
    convolveGaussReduceCPU(pyramid[k], pyramid[k - 1]);
  }
}

template <class T>
void collapseLaplacianPyramidCPU(gimage::Image<T>& out, std::vector<gimage::Image<float>>& pyramid)
{
  if (pyramid.empty())
  {
    return;
  }

  if (pyramid.size() >= 2)
  {
    std::vector<float> scratch(pyramid[0].getWidth());
    // Level k + 1 must be fully reconstructed before it is expanded onto level k, hence the order
    // from coarse to fine.
    for (int k = static_cast<int>(pyramid.size()) - 2; k >= 0; k--)
    {
      expandOnto(pyramid[k], pyramid[k + 1], scratch.data(), 1);
    }
  }
  writeLevel0(out, pyramid[0]);
}

// The template bodies are visible only here, so other sources can link just these pixel types. A
// further type needs its lines here and a writeLevel0 overload.
template void buildLaplacianPyramidCPU(std::vector<gimage::Image<float>>&, const gimage::Image<unsigned char>&);
template void buildLaplacianPyramidCPU(std::vector<gimage::Image<float>>&, const gimage::Image<unsigned short>&);
template void buildLaplacianPyramidCPU(std::vector<gimage::Image<float>>&, const gimage::Image<float>&);
template void collapseLaplacianPyramidCPU(gimage::Image<unsigned char>&, std::vector<gimage::Image<float>>&);
template void collapseLaplacianPyramidCPU(gimage::Image<unsigned short>&, std::vector<gimage::Image<float>>&);
template void collapseLaplacianPyramidCPU(gimage::Image<float>&, std::vector<gimage::Image<float>>&);

}
