/*
 * Checks the CPU fusion of an exposure series against a reference built here from plain loops,
 * then its output conversion and its handling of failures. The reference turns each image into a
 * Laplacian pyramid and a weight map, normalises the maps over the series, blends level by level
 * and collapses the sum. The tests drive the real object through add() for each image and fuse()
 * at the end, which also closes the series. Several of them reuse one object to show that nothing
 * of an earlier series leaks into a later one.
 */
#include "hdrtestimages.h"

#include <qzimage/hdr/hdrfusioncpu.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using hdrtest::constantImage;
using hdrtest::exposure;
using hdrtest::makeImage;

namespace
{

// Exposure fusion written out plainly in double precision from the
// formulas: clamped binomial reduction, expansion by the per-axis rules
// (with the diagonal weight 0.0156248 at even/even positions), contrast,
// well-exposedness and saturation weights, normalisation, blending and
// collapse.
struct Plane
{
  long w = 0, h = 0;
  std::vector<double> v;

  Plane(long width, long height) : w(width), h(height), v(width * height, 0.0) { }
  double& at(long x, long y) { return v[y * w + x]; }
  double get(long x, long y) const
  {
    // Positions outside the plane take the nearest border sample, so the filters below need no
    // border case: x = -2 reads column 0, x = w + 1 reads column w - 1.
    x = x < 0 ? 0 : (x >= w ? w - 1 : x);
    y = y < 0 ? 0 : (y >= h ? h - 1 : y);
    return v[y * w + x];
  }
};

typedef std::vector<Plane> Planes;
typedef std::vector<Planes> Pyramid;

// Each output sample is a 5 x 5 weighted mean centred on an even input position. Sizes round up,
// so a width of 5 gives 3 samples, taken at 0, 2 and 4.
Plane reduce(const Plane& in)
{
  static const double k[5] = {1.0 / 16, 4.0 / 16, 6.0 / 16, 4.0 / 16, 1.0 / 16};
  Plane out((in.w + 1) / 2, (in.h + 1) / 2);
  for (long y = 0; y < out.h; y++)
  {
    for (long x = 0; x < out.w; x++)
    {
      double s = 0.0;
      for (int j = -2; j <= 2; j++)
      {
        for (int i = -2; i <= 2; i++)
        {
          s += k[i + 2] * k[j + 2] * in.get(2 * x + i, 2 * y + j);
        }
      }
      out.at(x, y) = s;
    }
  }
  return out;
}

// Takes the fine size from the caller because it cannot be derived from the coarse one: widths 5
// and 6 both reduce to 3.
Plane expand(const Plane& c, long fw, long fh)
{
  Plane out(fw, fh);
  for (long y = 0; y < fh; y++)
  {
    for (long x = 0; x < fw; x++)
    {
      const long j = y / 2, i = x / 2;
      // Coarse positions and weights per axis. Even fine positions sit on a coarse sample and use
      // three taps, odd ones lie between two and take their mean: x = 5 reads columns 2 and 3.
      std::vector<std::pair<long, double>> rows, cols;
      if (y % 2 == 0)
      {
        rows = {{j - 1, 0.125}, {j, 0.75}, {j + 1, 0.125}};
      }
      else
      {
        rows = {{j, 0.5}, {j + 1, 0.5}};
      }
      if (x % 2 == 0)
      {
        cols = {{i - 1, 0.125}, {i, 0.75}, {i + 1, 0.125}};
      }
      else
      {
        cols = {{i, 0.5}, {i + 1, 0.5}};
      }
      double s = 0.0;
      for (const auto& r : rows)
      {
        for (const auto& q : cols)
        {
          double wgt = r.second * q.second;
          // With both positions even, the four diagonal taps would weigh 0.125 * 0.125 = 0.015625.
          // The value used is slightly smaller, so the nine weights add up to 0.9999992 rather
          // than 1.
          if (y % 2 == 0 && x % 2 == 0 && r.first != j && q.first != i)
          {
            wgt = 0.0156248;
          }
          s += wgt * c.get(q.first, r.first);
        }
      }
      out.at(x, y) = s;
    }
  }
  return out;
}

// Depends on the shorter side: 67 x 49 has floor(log2(49)) = 5 levels, 3 x 3 has one. The small
// addend keeps a logarithm that comes out just below a whole number from losing a level.
int levelCount(long w, long h)
{
  const long m = std::min(w, h);
  return m < 2 ? 0 : static_cast<int>(std::floor(std::log2(static_cast<double>(m)) + 1e-9));
}

// Level 0 is the image itself and is present even when levelCount() gives 0. For 67 x 49 the sizes
// go on as 34 x 25, 17 x 13, 9 x 7 and 5 x 4.
Pyramid gaussian(const Planes& image)
{
  Pyramid p{image};
  const int n = levelCount(image[0].w, image[0].h);
  for (int k = 1; k < n; k++)
  {
    Planes next;
    for (const Plane& q : p.back())
    {
      next.push_back(reduce(q));
    }
    p.push_back(next);
  }
  return p;
}

// Works in place from fine to coarse. Level k needs level k + 1 still unchanged as a Gaussian
// level, so the opposite order would subtract the wrong values. The coarsest level keeps its
// Gaussian values, and the collapse starts from it.
Pyramid laplacian(const Planes& image)
{
  Pyramid p = gaussian(image);
  for (size_t k = 0; k + 1 < p.size(); k++)
  {
    for (size_t c = 0; c < p[k].size(); c++)
    {
      const Plane e = expand(p[k + 1][c], p[k][c].w, p[k][c].h);
      for (size_t i = 0; i < e.v.size(); i++)
      {
        p[k][c].v[i] -= e.v[i];
      }
    }
  }
  return p;
}

gimage::Image<unsigned char> referenceFusion(const std::vector<gimage::Image<unsigned char>>& images)
{
  const long w = images[0].getWidth(), h = images[0].getHeight();
  const int planes = images[0].getDepth();
  std::vector<Pyramid> laps;
  std::vector<Plane> weights;
  for (const auto& image : images)
  {
    Planes pl;
    for (int c = 0; c < planes; c++)
    {
      Plane q(w, h);
      for (long y = 0; y < h; y++)
      {
        for (long x = 0; x < w; x++)
        {
          q.at(x, y) = image[c][y][x];
        }
      }
      pl.push_back(q);
    }
    laps.push_back(laplacian(pl));

    Plane wt(w, h);
    for (long y = 0; y < h; y++)
    {
      for (long x = 0; x < w; x++)
      {
        double sum = 0.0, mean = 0.0, sq = 0.0, well = 1.0;
        for (int c = 0; c < planes; c++)
        {
          // Contrast comes from the finest Laplacian band, summed over the planes before the
          // absolute value is taken, so opposite signs cancel.
          sum += laps.back()[0][c].at(x, y);
          const int v = image[c][y][x];
          // Largest at 128 with 129 / 128 and smallest at 0 with 1 / 128, so this factor alone
          // does not reduce a weight to 0.
          well *= (129.0 - std::abs(v - 128)) / 128.0;
          mean += v / 255.0;
          sq += (v / 255.0) * (v / 255.0);
        }
        double weight = std::fabs(sum) / 255.0 / planes * well;
        // Saturation is the standard deviation over the planes. With one plane it would be 0
        // everywhere and wipe out the weights, hence the condition.
        if (planes > 1)
        {
          mean /= planes;
          const double var = sq / planes - mean * mean;
          weight *= var > 0.0 ? std::sqrt(var) : 0.0;
        }
        wt.at(x, y) = weight;
      }
    }
    weights.push_back(wt);
  }

  for (long i = 0; i < w * h; i++)
  {
    // Starts just above 0 so that a pixel with zero weight in all images gives 0 / 1e-12 = 0
    // instead of 0 / 0.
    double s = 1e-12;
    for (const Plane& wt : weights)
    {
      s += wt.v[i];
    }
    for (Plane& wt : weights)
    {
      wt.v[i] /= s;
    }
  }

  Pyramid blend;
  for (size_t n = 0; n < images.size(); n++)
  {
    const Pyramid g = gaussian({weights[n]});
    if (n == 0)
    {
      blend = Pyramid(laps[0].size());
      for (size_t k = 0; k < g.size(); k++)
      {
        for (int c = 0; c < planes; c++)
        {
          blend[k].push_back(Plane(g[k][0].w, g[k][0].h));
        }
      }
    }
    for (size_t k = 0; k < g.size(); k++)
    {
      for (int c = 0; c < planes; c++)
      {
        for (size_t i = 0; i < g[k][0].v.size(); i++)
        {
          blend[k][c].v[i] += laps[n][k][c].v[i] * g[k][0].v[i];
        }
      }
    }
  }

  // Runs from the second coarsest level to the finest, since each level needs the next coarser one
  // complete. The test comes before the decrement, which suits the unsigned k: 5 levels visit 3,
  // 2, 1, 0, and a single level skips the loop.
  for (size_t k = blend.size() - 1; k-- > 0;)
  {
    for (int c = 0; c < planes; c++)
    {
      const Plane e = expand(blend[k + 1][c], blend[k][c].w, blend[k][c].h);
      for (size_t i = 0; i < e.v.size(); i++)
      {
        blend[k][c].v[i] += e.v[i];
      }
    }
  }

  return makeImage<unsigned char>(w, h, planes, [&blend](long x, long y, int c) {
    const double v = std::floor(blend[0][c].get(x, y) + 0.5);
    return v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v);
  });
}

class SwitchableFusion : public qzimage::HighDynamicRangeFusionCPU
{
  public:

    // Switching all three weights off gives each image weight 1, so results can be worked out by
    // hand.
    explicit SwitchableFusion(bool on) { reset(on, on, on); }
};

template <class T>
void fuseAll(qzimage::HighDynamicRangeFusionCPU& f, gimage::Image<T>& out, const std::vector<gimage::Image<T>>& in,
             float maxValue, float total = 1.0f)
{
  for (const auto& image : in)
  {
    f.add(image, maxValue);
  }
  f.fuse(out, total);
}

std::vector<gimage::Image<unsigned char>> series(long w, long h, int planes)
{
  return {exposure(w, h, planes, 0.8), exposure(w, h, planes, 0.25), exposure(w, h, planes, 0.06)};
}

}

TEST(HdrFusionCPU, MatchesThePlainFusion)
{
  for (int planes : {1, 3})
  {
    const auto in = series(67, 49, planes);
    qzimage::HighDynamicRangeFusionCPU f;
    gimage::Image<unsigned char> out;
    fuseAll(f, out, in, 255.0f);
    ASSERT_EQ(67, out.getWidth());
    ASSERT_EQ(49, out.getHeight());
    ASSERT_EQ(planes, out.getDepth());
    EXPECT_LE(hdrtest::maxDifference(out, referenceFusion(in)), 1.0) << planes;
    EXPECT_EQ(0u, f.getCount());

    // The records are reused: the same series again gives the same image.
    gimage::Image<unsigned char> again;
    fuseAll(f, again, in, 255.0f);
    EXPECT_TRUE(hdrtest::sameImage(out, again));
    // Three rather than six records after two series shows that the second one took over the
    // existing ones.
    EXPECT_EQ(3u, f.getRecordCount());
  }
}

TEST(HdrFusionCPU, OneLevelIsAWeightedMeanPerPixel)
{
  // 3 x 3: one level, whose finest band is the image itself.
  const auto a = makeImage<unsigned char>(3, 3, 1, [](long x, long y, int) { return 20 + 30 * x + 5 * y; });
  const auto b = makeImage<unsigned char>(3, 3, 1, [](long x, long y, int) { return 200 - 10 * x - 7 * y; });
  qzimage::HighDynamicRangeFusionCPU f;
  gimage::Image<unsigned char> out;
  fuseAll(f, out, {a, b}, 255.0f);
  for (long y = 0; y < 3; y++)
  {
    for (long x = 0; x < 3; x++)
    {
      const double va = a[0][y][x], vb = b[0][y][x];
      // With one level the contrast is the value itself over 255. At (0, 0) the values 20 and 200
      // get weights of about 0.0129 and 0.3493, so the mean is 193.6 and the output 194.
      const double wa = va / 255 * (129 - std::fabs(va - 128)) / 128;
      const double wb = vb / 255 * (129 - std::fabs(vb - 128)) / 128;
      EXPECT_NEAR((wa * va + wb * vb) / (wa + wb), out[0][y][x], 0.51) << x << "," << y;
    }
  }
}

TEST(HdrFusionCPU, WithoutWeightsTheOutputIsTotalTimesTheMean)
{
  const auto in = series(40, 30, 3);
  // Weights of 1 are normalised to 1 / 3 on each level, so collapsing the blend restores the plain
  // mean.
  SwitchableFusion f(false);
  gimage::Image<unsigned char> out;
  fuseAll(f, out, in, 255.0f);
  const auto mean = makeImage<unsigned char>(40, 30, 3, [&in](long x, long y, int p) {
    return std::floor((in[0][p][y][x] + in[1][p][y][x] + in[2][p][y][x]) / 3.0 + 0.5);
  });
  EXPECT_LE(hdrtest::maxDifference(out, mean), 1.0);
}

TEST(HdrFusionCPU, OutputConversionPerPixelType)
{
  // Without weights and with one image the output is total x the image.
  const struct
  {
    // 100 x 1.007 = 100.7 separates the three conversions: 8 bit rounds to 101, 16 bit cuts off to
    // 100 and float keeps the fraction. The other rows test the limits, such as -50 becoming 0 and
    // 80000 becoming 65535.
    double value;
    float total;
    int expected8;
    int expected16;
    double expectedFloat;
  } cases[] = {
    {100.0, 1.007f, 101, 100, 100.7},
    {1000.0, 1.0007f, 255, 1000, 1000.7},
    {50.0, -1.0f, 0, 0, -50.0},
    {200.0, 2.0f, 255, 400, 400.0},
    {40000.0, 2.0f, 255, 65535, 80000.0},
  };

  for (const auto& c : cases)
  {
    SwitchableFusion f(false);
    if (c.value <= 255.0)
    {
      gimage::Image<unsigned char> out;
      fuseAll(f, out, {constantImage<unsigned char>(8, 8, 1, c.value)}, 255.0f, c.total);
      EXPECT_EQ(c.expected8, out[0][3][3]) << c.value << " x " << c.total;
    }
    gimage::Image<unsigned short> out16;
    fuseAll(f, out16, {constantImage<unsigned short>(8, 8, 1, c.value)}, 65535.0f, c.total);
    EXPECT_EQ(c.expected16, out16[0][3][3]) << c.value << " x " << c.total;
    gimage::Image<float> outFloat;
    fuseAll(f, outFloat, {constantImage<float>(8, 8, 1, c.value)}, 65535.0f, c.total);
    EXPECT_NEAR(c.expectedFloat, outFloat[0][3][3], 1e-3 * std::fabs(c.expectedFloat)) << c.value;
  }
}

TEST(HdrFusionCPU, SixteenBitAndFloatFuseAlike)
{
  const auto in = series(33, 20, 3);
  std::vector<gimage::Image<unsigned short>> wide;
  std::vector<gimage::Image<float>> real;
  for (const auto& image : in)
  {
    // 257 * 255 = 65535 maps the 8-bit range exactly onto the 16-bit range.
    auto scaled = [&image](long x, long y, int p) { return 257.0 * image[p][y][x]; };
    wide.push_back(makeImage<unsigned short>(33, 20, 3, scaled));
    real.push_back(makeImage<float>(33, 20, 3, scaled));
  }

  qzimage::HighDynamicRangeFusionCPU f;
  gimage::Image<unsigned short> out16;
  gimage::Image<float> outFloat;
  fuseAll(f, out16, wide, 65535.0f);
  fuseAll(f, outFloat, real, 65535.0f);
  double spread = 0.0;
  for (int p = 0; p < 3; p++)
  {
    for (long y = 0; y < 20; y++)
    {
      for (long x = 0; x < 33; x++)
      {
        const double v = outFloat[p][y][x];
        // The 16-bit output must equal the float output after clamping and cutting off the
        // fraction, which ties both types to the same arithmetic.
        EXPECT_EQ(v >= 65535.0 ? 65535 : (v > 0.0 ? static_cast<int>(v) : 0), out16[p][y][x]);
        spread = std::fmax(spread, std::fabs(v - wide[1][p][y][x]));
      }
    }
  }
  // The result must differ from the middle exposure by more than one 8-bit step somewhere;
  // otherwise the comparison would also pass for an object that just copies that image.
  EXPECT_GT(spread, 257.0);
}

TEST(HdrFusionCPU, FuseWithoutImagesLeavesTheOutputAlone)
{
  qzimage::HighDynamicRangeFusionCPU f;
  gimage::Image<unsigned char> out = constantImage<unsigned char>(4, 4, 1, 9);
  f.fuse(out, 1.0f);
  EXPECT_TRUE(hdrtest::sameImage(constantImage<unsigned char>(4, 4, 1, 9), out));
}

TEST(HdrFusionCPU, AFailedSeriesIsNotMixedIntoTheNext)
{
  SwitchableFusion f(false);
  f.add(constantImage<unsigned char>(8, 8, 1, 10), 255.0f);
  try
  {
    f.add(constantImage<unsigned char>(8, 6, 1, 10), 255.0f);
    FAIL() << "no exception";
  }
  catch (const std::invalid_argument& e)
  {
    EXPECT_STREQ("HighDynamicRangeFusionCPU::add(): All images must have same size and depth", e.what());
  }
  EXPECT_EQ(0u, f.getCount());

  gimage::Image<unsigned char> out;
  // If the 10 had stayed in the series, the mean would be 105 instead of 200.
  fuseAll(f, out, {constantImage<unsigned char>(8, 8, 1, 200)}, 255.0f);
  EXPECT_EQ(200, out[0][4][4]);

  // Planes count as size: a colour image after a grey one.
  f.add(constantImage<unsigned char>(8, 8, 1, 10), 255.0f);
  EXPECT_THROW(f.add(constantImage<unsigned char>(8, 8, 3, 10), 255.0f), std::invalid_argument);

  // A failing output (a wrapper of another size) drops the series as well.
  f.add(constantImage<unsigned char>(8, 8, 1, 10), 255.0f);
  unsigned char memory[4] = {1, 2, 3, 4};
  gimage::Image<unsigned char> wrapper;
  // The wrapped memory is 2 x 2 while the result is 8 x 8, so fuse() cannot deliver into it.
  wrapper.wrap(memory, 2, 2, 1);
  EXPECT_THROW(f.fuse(wrapper, 1.0f), std::runtime_error);
  EXPECT_EQ(0u, f.getCount());
  fuseAll(f, out, {constantImage<unsigned char>(8, 8, 1, 77)}, 255.0f);
  EXPECT_EQ(77, out[0][4][4]);
}

TEST(HdrFusionCPU, ImagesSmallerThanTwoPixelsAreRefused)
{
  const struct
  {
    long w, h;
    int planes;
  } cases[] = {{1, 5, 1}, {5, 1, 3}, {0, 0, 1}, {1, 1, 1}, {4, 4, 0}};

  for (const auto& c : cases)
  {
    qzimage::HighDynamicRangeFusionCPU f;
    // An accepted image comes first, so the count of 0 below proves that a refusal drops the whole
    // series. The tiny image also differs from it in size or planes, and the expected message
    // shows that the minimum is checked before the match.
    f.add(constantImage<unsigned char>(4, 4, 1, 10), 255.0f);
    gimage::Image<unsigned char> tiny(c.w, c.h, c.planes);
    try
    {
      f.add(tiny, 255.0f);
      FAIL() << "no exception for " << c.w << "x" << c.h << "x" << c.planes;
    }
    catch (const std::invalid_argument& e)
    {
      EXPECT_EQ(std::string("HighDynamicRangeFusionCPU::add(): Images must be at least 2 x 2 pixels"), e.what());
    }
    EXPECT_EQ(0u, f.getCount());
  }
}

TEST(HdrFusionCPU, RecordsFollowTheLongestSeries)
{
  const auto in = series(24, 18, 1);
  qzimage::HighDynamicRangeFusionCPU f;
  gimage::Image<unsigned char> out, fresh;
  fuseAll(f, out, in, 255.0f);
  EXPECT_EQ(3u, f.getRecordCount());

  // A shorter series leaves the third record idle: it fuses as on a new object.
  fuseAll(f, out, {in[0], in[2]}, 255.0f);
  qzimage::HighDynamicRangeFusionCPU g;
  fuseAll(g, fresh, {in[0], in[2]}, 255.0f);
  EXPECT_TRUE(hdrtest::sameImage(fresh, out));
  EXPECT_EQ(3u, f.getRecordCount());

  // Another size reuses the records; a longer series appends one.
  fuseAll(f, out, {exposure(9, 9, 3, 0.5), exposure(9, 9, 3, 0.2), exposure(9, 9, 3, 0.1), exposure(9, 9, 3, 0.05)},
          255.0f);
  EXPECT_EQ(4u, f.getRecordCount());
  EXPECT_EQ(9, out.getWidth());
  EXPECT_EQ(3, out.getDepth());

  // reset() gives up the records, whereas fuse() just sets the count back to 0.
  f.reset(true, true, true);
  EXPECT_EQ(0u, f.getRecordCount());
  EXPECT_EQ(0u, f.getCount());
}

TEST(HdrFusionCPU, ASingleImageWithoutWeightVanishes)
{
  // Two equal planes have saturation 0: every weight is 0 and stays 0 after
  // the normalisation, so nothing of the image is blended.
  const auto grey = makeImage<unsigned char>(16, 16, 2, [](long x, long y, int) { return 40 + 9 * x + 3 * y; });
  qzimage::HighDynamicRangeFusionCPU f;
  gimage::Image<unsigned char> out;
  fuseAll(f, out, {grey}, 255.0f);
  EXPECT_TRUE(hdrtest::sameImage(constantImage<unsigned char>(16, 16, 2, 0), out));

  // With weight 1 everywhere the image comes back unchanged.
  const auto textured = exposure(16, 16, 1, 0.4);
  SwitchableFusion g(false);
  fuseAll(g, out, {textured}, 255.0f);
  EXPECT_TRUE(hdrtest::sameImage(textured, out));
}
