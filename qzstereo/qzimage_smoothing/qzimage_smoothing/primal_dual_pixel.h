// Per-pixel arithmetic of the primal-dual smoothing, shared by the CPU
// implementation and the CUDA kernels. Every product and sum is evaluated
// separately in the order written (single precision).
//
// Dual variables hold n horizontal components followed by n vertical ones.
#pragma once

#include <qzimage/gpu/hostdevice.h>

#include <math.h>

namespace qzimage_smoothing
{

constexpr float primalDualEpsilon = 1e-10f;

QZ_HOST_DEVICE inline bool isFiniteValue(float v)
{
  return v >= -3.402823466e38f && v <= 3.402823466e38f;
}

// Prepared input: 0 marks an invalid pixel, a true disparity of 0 takes
// part as 1e-8.
QZ_HOST_DEVICE inline float preparedInput(float disparity)
{
  if (disparity == 0.0f)
  {
    return 1e-8f;
  }
  return isFiniteValue(disparity) ? disparity : 0.0f;
}

// Data weight of a pixel; error < 0 stands for no error plane.
QZ_HOST_DEVICE inline float dataWeight(float confidence, const float* error, int i, float minError, float gamma)
{
  const float a = (minError * gamma) * minError;
  if (error != nullptr)
  {
    const float m = error[i] > minError ? error[i] : minError;
    return (confidence * a) / (m * m);
  }
  return (confidence * a) / (minError * minError);
}

// One component of the thresholded gradient between v and its neighbour r.
QZ_HOST_DEVICE inline float gradientComponent(float v, float r, float threshold)
{
  const float base = v != 0.0f ? primalDualEpsilon : 0.0f;
  const float d = r - v;
  const float magnitude = d < 0.0f ? -d : d;
  if (magnitude < threshold)
  {
    const float both = (v * r) != 0.0f ? 1.0f : 0.0f;
    return base + d * both;
  }
  return base;
}

// Thresholded gradient at pixel (x, y) of u, given the pixel's value and
// those of its right and lower neighbours (not read at the last column and
// row, whose components are 1e-10).
QZ_HOST_DEVICE inline void thresholdedGradient(float v, float right, float lower, int x, int y, int width,
                                               int height, float threshold, float& gx, float& gy)
{
  gx = x + 1 < width ? gradientComponent(v, right, threshold) : primalDualEpsilon;
  gy = y + 1 < height ? gradientComponent(v, lower, threshold) : primalDualEpsilon;
}

// Huber norm of the gradient (gx, gy).
QZ_HOST_DEVICE inline float huber(float gx, float gy, float delta)
{
  const float t = sqrtf(gx * gx + gy * gy);
  return t < delta ? ((t * 0.5f) * t) / delta : t - 0.5f * delta;
}

// Energy of one pixel with primal value x, input f and weight lambda.
QZ_HOST_DEVICE inline float pixelEnergy(float x, float f, float lambda, float gx, float gy, float delta)
{
  return ((lambda * 0.5f) * (x - f)) * (x - f) + huber(gx, gy, delta);
}

// Dual update of pixel i at (x, y): extrapolation of the primal value, the
// thresholded gradient, and the resolvent of the Huber norm's conjugate.
QZ_HOST_DEVICE inline void dualUpdate(const float* primal, const float* oldPrimal, const float* dual, float* newDual,
                                      int i, int x, int y, int width, int height, int n, float theta, float sigma,
                                      float delta, float threshold)
{
  const float v = primal[i] + theta * (primal[i] - oldPrimal[i]);
  float right = 0.0f, lower = 0.0f;
  if (x + 1 < width)
  {
    right = primal[i + 1] + theta * (primal[i + 1] - oldPrimal[i + 1]);
  }
  if (y + 1 < height)
  {
    lower = primal[i + width] + theta * (primal[i + width] - oldPrimal[i + width]);
  }
  float gx, gy;
  thresholdedGradient(v, right, lower, x, y, width, height, threshold, gx, gy);
  const float ph = dual[i] + sigma * gx;
  const float pv = dual[n + i] + sigma * gy;
  const float floor = 1.0f + sigma * delta;
  const float length = sqrtf(ph * ph + pv * pv);
  const float m = length > floor ? length : floor;
  newDual[i] = ph / m;
  newDual[n + i] = pv / m;
}

// Primal update of pixel i at (x, y) from the new dual variable.
QZ_HOST_DEVICE inline float primalUpdate(const float* primal, const float* dual, const float* f, const float* lambda,
                                         int i, int x, int y, int width, int n, float tau)
{
  const float s = dual[i] + dual[n + i];
  float div = s;
  if (x >= 1)
  {
    const int j = i - 1;
    const float sj = dual[j] + dual[n + j];
    if (sj != 0.0f && dual[j] != primalDualEpsilon)
    {
      div -= dual[j];
    }
  }
  if (y >= 1)
  {
    const int j = i - width;
    const float sj = dual[j] + dual[n + j];
    if (sj != 0.0f && dual[n + j] != primalDualEpsilon)
    {
      div -= dual[n + j];
    }
  }
  if (s == 0.0f)
  {
    div = 0.0f;
  }
  const float tl = tau * lambda[i];
  return (primal[i] + tau * div + tl * f[i]) / (tl + 1.0f);
}

}
