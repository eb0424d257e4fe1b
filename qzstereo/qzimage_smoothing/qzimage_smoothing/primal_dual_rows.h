// The passes of the CPU primal-dual smoothing over a band of rows [first,
// end): every pixel of a pass is independent of the others, so bands run on
// different workers. The plain passes evaluate the pixel rules of
// primal_dual_pixel.h one pixel after the other and are the reference; the
// AVX2 passes compute eight pixels at once with bit-identical results.
#pragma once

namespace qzimage_smoothing
{

// Buffers and constants of one smoothing call (layout as in smooth()).
struct PrimalDualImages
{
  const float* disparity;
  const float* error;       // may be null
  const float* confidence;
  float* f;                 // prepared input
  float* lambda;            // data weight
  float* primal[2];
  float* dual[2];           // n horizontal, then n vertical components
  float* energy;
  int width, height;
  // Offset of the vertical dual components; the image row at index 0 of
  // primal, dual, f and lambda (0 but for the update passes of a band that
  // works on rows of its own, see primal_dual_bands.h).
  long n;
  long firstRow;
  float minError, gamma, theta, sigma, tau, delta, threshold;
};

// Prepared input, data weight, both primal buffers and the gradient of the
// prepared input in dual buffer 0; the pixels form is for the columns
// [x0, x1) of row y.
void preparePrimalDualRows(const PrimalDualImages& im, long first, long end);
void preparePrimalDualRowsAvx2(const PrimalDualImages& im, long first, long end);
void preparePrimalDualPixels(const PrimalDualImages& im, long y, int x0, int x1);

// Dual update from primal buffer cur (and the older values in the other one)
// and dual buffer cur into the other dual buffer.
void dualUpdateRows(const PrimalDualImages& im, int cur, long first, long end);
void dualUpdateRowsAvx2(const PrimalDualImages& im, int cur, long first, long end);

// Primal update from primal buffer cur and the new dual buffer (the other
// one) into the other primal buffer.
void primalUpdateRows(const PrimalDualImages& im, int cur, long first, long end);
void primalUpdateRowsAvx2(const PrimalDualImages& im, int cur, long first, long end);

// Energy image of the primal value x.
void energyRows(const PrimalDualImages& im, const float* x, long first, long end);

// The result: x, or +infinity where the input disparity is not finite.
void resultRows(const PrimalDualImages& im, const float* x, float* out, long first, long end);

// Lets the smoothing use the AVX2 passes where the processor has them (the
// default) or only the plain ones; both give the same results.
void setPrimalDualVectorCodeAllowed(bool allowed);

// True when the AVX2 passes are used.
bool usePrimalDualVectorCode();

}
