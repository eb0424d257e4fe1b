// Per-pixel rules of the primal-dual smoother's CUDA kernels, shared with
// their host model. Unlike the CPU smoother only +infinity marks an invalid
// disparity, and the sums named below are fused multiply-adds; every other
// product is rounded on its own, so that host and device agree bit for bit.
#pragma once

#include <qzimage_smoothing/primal_dual_pixel.h>
#include <qzimage/gpu/hostdevice.h>

#include <math.h>

namespace qzimage_smoothing
{

// Parameters of one smoothing call as the kernels take them.
struct PrimalDualKernelParameters
{
  float tau, sigma, theta, delta, threshold;
  float a;         // (gamma * minError) * minError
  float minError;
};

// A product that the device compiler must not fuse into an addition.
QZ_HOST_DEVICE inline float productRn(float a, float b)
{
#if defined(__CUDA_ARCH__)
  return __fmul_rn(a, b);
#else
  return a * b;
#endif
}

// makeDispValid: 0 becomes 1e-8, +infinity 0 (the invalid mark).
QZ_HOST_DEVICE inline float validDisparityGPU(float d)
{
  if (d == 0.0f)
  {
    return 1e-8f;
  }
  return d == INFINITY ? 0.0f : d;
}

// calcLambda: data weight; error may be null.
QZ_HOST_DEVICE inline float dataWeightGPU(unsigned long i, const float* confidence, const float* error, float a,
                                          float minError)
{
  float m = minError;
  if (error != nullptr && error[i] > minError)
  {
    m = error[i];
  }
  return productRn(confidence[i], a) / productRn(m, m);
}

// Thresholded gradient of u at (x, y), by the CPU smoother's rule; u(i)
// gives the value of pixel i.
template <class Values>
QZ_HOST_DEVICE inline void thresholdedGradientGPU(Values u, int width, int height, int x, int y, float threshold,
                                                  float& gx, float& gy)
{
  const unsigned long i = static_cast<unsigned long>(y) * width + x;
  const float right = x < width - 1 ? u(i + 1) : 0.0f;
  const float lower = y < height - 1 ? u(i + width) : 0.0f;
  thresholdedGradient(u(i), right, lower, x, y, width, height, threshold, gx, gy);
}

// updateY: the dual step at pixel (x, y) from the extrapolated primal value.
QZ_HOST_DEVICE inline void updateDualGPU(float* yNew, const float* y, const float* xOld, const float* x, int width,
                                         int height, int px, int py, const PrimalDualKernelParameters& k)
{
  const unsigned long n = static_cast<unsigned long>(width) * height;
  const unsigned long i = static_cast<unsigned long>(py) * width + px;
  float gx, gy;
  thresholdedGradientGPU([&](unsigned long j) { return fmaf(k.theta, x[j] - xOld[j], x[j]); }, width, height, px,
                         py, k.threshold, gx, gy);
  const float ph = fmaf(k.sigma, gx, y[i]);
  const float pv = fmaf(k.sigma, gy, y[n + i]);
  const float norm = sqrtf(fmaf(ph, ph, productRn(pv, pv)));
  const float lower = fmaf(k.sigma, k.delta, 1.0f);
  const float m = norm > lower ? norm : lower;
  yNew[i] = ph / m;
  yNew[n + i] = pv / m;
}

// updateX: the primal step at pixel (x, y) from the new dual variable.
QZ_HOST_DEVICE inline float updatePrimalGPU(const float* x, const float* yNew, const float* f, const float* lambda,
                                            int width, int height, int px, int py, float tau)
{
  const unsigned long n = static_cast<unsigned long>(width) * height;
  const unsigned long i = static_cast<unsigned long>(py) * width + px;
  const float* yh = yNew;
  const float* yv = yNew + n;
  const float s = yh[i] + yv[i];
  float div = s;
  if (px >= 1 && yh[i - 1] + yv[i - 1] != 0.0f && yh[i - 1] != primalDualEpsilon)
  {
    div -= yh[i - 1];
  }
  if (py >= 1 && yh[i - width] + yv[i - width] != 0.0f && yv[i - width] != primalDualEpsilon)
  {
    div -= yv[i - width];
  }
  div = s != 0.0f ? div : 0.0f;
  const float tl = productRn(tau, lambda[i]);
  return fmaf(tl, f[i], fmaf(tau, div, x[i])) / (tl + 1.0f);
}

// calcEnergy: data term plus the Huber norm of the gradient at (x, y).
QZ_HOST_DEVICE inline float pixelEnergyGPU(const float* x, const float* f, const float* lambda, int width, int height,
                                           int px, int py, float delta, float threshold)
{
  const unsigned long i = static_cast<unsigned long>(py) * width + px;
  float gx, gy;
  thresholdedGradientGPU([&](unsigned long j) { return x[j]; }, width, height, px, py, threshold, gx, gy);
  const float t = sqrtf(fmaf(gx, gx, productRn(gy, gy)));
  const float huber = t < delta ? productRn(t * 0.5f, t) / delta : t - 0.5f * delta;
  const float diff = x[i] - f[i];
  return fmaf(productRn(lambda[i] * 0.5f, diff), diff, huber);
}

// getValidResult: +infinity where the input was +infinity.
QZ_HOST_DEVICE inline float validResultGPU(float x, float disparity)
{
  return disparity == INFINITY ? INFINITY : x;
}

}
