/*
 * Applies the pixel rules to bands of rows, with all state held in the buffers of
 * PrimalDualImages. Preparation fills the inputs, both primal buffers and dual buffer 0; dual and
 * primal passes then alternate, with cur switching between 0 and 1 so that one pass reads what the
 * other wrote. Energy and result passes read a finished primal buffer.
 */
#include <qzimage_smoothing/primal_dual_pixel.h>
#include <qzimage_smoothing/primal_dual_rows.h>

#include <qzimage/census/census.h>

#include <atomic>
#include <limits>

namespace qzimage_smoothing
{

namespace
{

std::atomic<bool> vectorCodeAllowed{true};

}

void preparePrimalDualPixels(const PrimalDualImages& im, long y, int x0, int x1)
{
  const int w = im.width;
  const int h = im.height;
  for (int x = x0; x < x1; x++)
  {
    const long i = y * w + x;
    const float f = preparedInput(im.disparity[i]);
    im.f[i] = f;
    im.lambda[i] = dataWeight(im.confidence[i], im.error, static_cast<int>(i), im.minError, im.gamma);
    // Equal primal buffers make the first extrapolation add theta * 0, so it starts from f itself.
    im.primal[0][i] = f;
    im.primal[1][i] = f;
    // The neighbours' prepared input, as their own rows get it.
    const float right = x + 1 < w ? preparedInput(im.disparity[i + 1]) : 0.0f;
    // Taken from disparity rather than im.f, whose next row may not be written yet.
    const float lower = y + 1 < h ? preparedInput(im.disparity[i + w]) : 0.0f;
    thresholdedGradient(f, right, lower, x, static_cast<int>(y), w, h, im.threshold, im.dual[0][i],
                        im.dual[0][im.n + i]);
  }
}

void preparePrimalDualRows(const PrimalDualImages& im, long first, long end)
{
  for (long y = first; y < end; y++)
  {
    preparePrimalDualPixels(im, y, 0, im.width);
  }
}

void dualUpdateRows(const PrimalDualImages& im, int cur, long first, long end)
{
  const int next = cur ^ 1;
  const int w = im.width;
  for (long y = first; y < end; y++)
  {
    for (int x = 0; x < w; x++)
    {
      const int i = static_cast<int>(y - im.firstRow) * w + x;
      // primal[next] still holds the older values here, so the primal pass may overwrite them only
      // after the dual pass is through with this row and the one below.
      dualUpdate(im.primal[cur], im.primal[next], im.dual[cur], im.dual[next], i, x, static_cast<int>(y), w,
                 im.height, static_cast<int>(im.n), im.theta, im.sigma, im.delta, im.threshold);
    }
  }
}

void primalUpdateRows(const PrimalDualImages& im, int cur, long first, long end)
{
  const int next = cur ^ 1;
  const int w = im.width;
  for (long y = first; y < end; y++)
  {
    for (int x = 0; x < w; x++)
    {
      // With firstRow 10, width 100, y 12 and x 5 the index is 205, while y itself still decides
      // the border cases.
      const int i = static_cast<int>(y - im.firstRow) * w + x;
      // Reads the new dual values of the row above too, so row first - 1 must be done unless first
      // is 0.
      im.primal[next][i] = primalUpdate(im.primal[cur], im.dual[next], im.f, im.lambda, i, x, static_cast<int>(y),
                                        w, static_cast<int>(im.n), im.tau);
    }
  }
}

void energyRows(const PrimalDualImages& im, const float* x, long first, long end)
{
  const int w = im.width;
  const int h = im.height;
  for (long y = first; y < end; y++)
  {
    for (int x0 = 0; x0 < w; x0++)
    {
      const long i = y * w + x0;
      const float right = x0 + 1 < w ? x[i + 1] : 0.0f;
      const float lower = y + 1 < h ? x[i + w] : 0.0f;
      float gx, gy;
      thresholdedGradient(x[i], right, lower, x0, static_cast<int>(y), w, h, im.threshold, gx, gy);
      im.energy[i] = pixelEnergy(x[i], im.f[i], im.lambda[i], gx, gy, im.delta);
    }
  }
}

void resultRows(const PrimalDualImages& im, const float* x, float* out, long first, long end)
{
  for (long i = first * im.width; i < end * im.width; i++)
  {
    // NaN fails both comparisons in isFiniteValue, so it becomes +infinity just as -infinity does.
    out[i] = isFiniteValue(im.disparity[i]) ? x[i] : std::numeric_limits<float>::infinity();
  }
}

void setPrimalDualVectorCodeAllowed(bool allowed)
{
  vectorCodeAllowed.store(allowed);
}

bool usePrimalDualVectorCode()
{
  static const bool avx2 = qzimage::hasAvx2();
  // Relaxed order is enough, as the flag guards no other data.
  return avx2 && vectorCodeAllowed.load(std::memory_order_relaxed);
}

}
