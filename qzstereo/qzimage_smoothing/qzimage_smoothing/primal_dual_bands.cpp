#include <qzimage_smoothing/primal_dual_bands.h>

#include <qzimage/parallel/rowbands.h>

#include <algorithm>
#include <cstring>

namespace qzimage_smoothing
{

namespace
{

// Iterations per block: the workers meet twice per block, and a band computes
// up to that many rows on either side that its neighbours compute too.
constexpr long blockIterations = 8;

void updatePasses(const PrimalDualImages& im, bool vector, int cur, long dualFirst, long dualEnd, long primalFirst,
                  long primalEnd)
{
  if (vector)
  {
    dualUpdateRowsAvx2(im, cur, dualFirst, dualEnd);
    primalUpdateRowsAvx2(im, cur, primalFirst, primalEnd);
  }
  else
  {
    dualUpdateRows(im, cur, dualFirst, dualEnd);
    primalUpdateRows(im, cur, primalFirst, primalEnd);
  }
}

void copyRows(float* to, const float* from, long rows, long width)
{
  std::memcpy(to, from, static_cast<size_t>(rows * width) * sizeof(float));
}

// One band's rows with the rows around it that a block of k iterations
// needs, in memory of its own.
class BandBlock
{
  public:

    BandBlock(const PrimalDualImages& image, long b, long bands, long k, float* memory) :
      im(image), first(qzimage::bandFirstRow(b, image.height, bands)),
      end(qzimage::bandFirstRow(b + 1, image.height, bands)), top(std::max(0L, first - k)),
      bottom(std::min(static_cast<long>(image.height), end + k)), local(image)
    {
      const long w = im.width;
      const long size = (bottom - top) * w;
      local.firstRow = top;
      local.n = size;
      local.primal[0] = memory;
      local.primal[1] = memory + size;
      local.dual[0] = memory + 2 * size;
      local.dual[1] = memory + 4 * size;
      local.f = im.f + top * w;
      local.lambda = im.lambda + top * w;
    }

    // Iterations count ... count + k - 1 on the copied rows.
    void compute(int count, long k, bool vector)
    {
      const long w = im.width;
      const long h = im.height;
      const long rows = bottom - top;
      const int cur = count & 1;
      copyRows(local.primal[0], im.primal[0] + top * w, rows, w);
      copyRows(local.primal[1], im.primal[1] + top * w, rows, w);
      copyRows(local.dual[cur], im.dual[cur] + top * w, rows, w);
      copyRows(local.dual[cur] + local.n, im.dual[cur] + im.n + top * w, rows, w);

      // Rows whose primal values are those of the whole image's iteration.
      long valid = top, validEnd = bottom;
      for (long j = 0; j < k; j++)
      {
        const long dualEnd = validEnd == h ? h : validEnd - 1;
        const long primalFirst = valid == 0 ? 0 : valid + 1;
        updatePasses(local, vector, static_cast<int>((count + j) & 1), valid, dualEnd, primalFirst, dualEnd);
        valid = primalFirst;
        validEnd = dualEnd;
      }
    }

    // The band's own rows of the state after iteration count + k - 1.
    void writeBack(int count, long k)
    {
      const long w = im.width;
      const long at = (first - top) * w;
      const int cur = static_cast<int>((count + k) & 1);
      copyRows(im.primal[0] + first * w, local.primal[0] + at, end - first, w);
      copyRows(im.primal[1] + first * w, local.primal[1] + at, end - first, w);
      copyRows(im.dual[cur] + first * w, local.dual[cur] + at, end - first, w);
      copyRows(im.dual[cur] + im.n + first * w, local.dual[cur] + local.n + at, end - first, w);
    }

  private:

    const PrimalDualImages& im;
    const long first, end, top, bottom;
    PrimalDualImages local;
};

}

PrimalDualBands::PrimalDualBands(int width, int height) :
  bands(qzimage::rowBandCount(height, qzimage::minBandRows(width))),
  // k rows on either side of the smallest band at most, so that the work
  // done twice stays below that of the bands themselves.
  most(bands > 1 ? std::max(1L, std::min(blockIterations, height / bands)) : 0),
  // Six floats per pixel of a band and its rows around: two primal and two
  // dual buffers.
  bandFloats(bands > 1 ? (height / bands + 1 + 2 * most) * width * 6 : 0),
  memory(bands > 1 ? new float[static_cast<size_t>(bandFloats * bands)] : nullptr)
{ }

void PrimalDualBands::iterate(const PrimalDualImages& im, int count, int iterations, bool vector,
                              const gutil::WorkerGrant& grant)
{
  if (bands <= 1)
  {
    for (int j = 0; j < iterations; j++)
    {
      updatePasses(im, vector, (count + j) & 1, 0, im.height, 0, im.height);
    }
    return;
  }

  for (int done = 0; done < iterations;)
  {
    const long k = std::min(most, static_cast<long>(iterations - done));
    const int c = count + done;
    qzimage::forEachBand(
      bands, [&](long b) { BandBlock(im, b, bands, k, memory.get() + b * bandFloats).compute(c, k, vector); },
      &grant);
    qzimage::forEachBand(
      bands, [&](long b) { BandBlock(im, b, bands, k, memory.get() + b * bandFloats).writeBack(c, k); }, &grant);
    done += static_cast<int>(k);
  }
}

}
