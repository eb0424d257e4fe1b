#include <qzimage_smoothing/image_smoothing_primal_dual_cpu.h>
#include <qzimage_smoothing/primal_dual_pixel.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <memory>

namespace qzimage_smoothing
{

namespace
{

// Mean energy of the primal value x, summed in double precision in index
// order.
float meanEnergy(const float* x, const float* f, const float* lambda, float* energy, int width, int height,
                 float threshold, float delta)
{
  const long n = static_cast<long>(width) * height;
  double sum = 0;
  for (int y = 0; y < height; y++)
  {
    for (int x0 = 0; x0 < width; x0++)
    {
      const long i = static_cast<long>(y) * width + x0;
      const float right = x0 + 1 < width ? x[i + 1] : 0.0f;
      const float lower = y + 1 < height ? x[i + width] : 0.0f;
      float gx, gy;
      thresholdedGradient(x[i], right, lower, x0, y, width, height, threshold, gx, gy);
      energy[i] = pixelEnergy(x[i], f[i], lambda[i], gx, gy, delta);
      sum += energy[i];
    }
  }
  return static_cast<float>(sum / static_cast<double>(n));
}

}

ImageSmoothingPrimalDualCPU::ImageSmoothingPrimalDualCPU() = default;

ImageSmoothingPrimalDualCPU::~ImageSmoothingPrimalDualCPU() = default;

bool ImageSmoothingPrimalDualCPU::init()
{
  return true;
}

bool ImageSmoothingPrimalDualCPU::smooth(const float* disparity, const float* error, const float* confidence,
                                         float* out, int w, int h, std::vector<int>*)
{
  computeStepSizes();

  const long n = static_cast<long>(w) * h;
  if (n < 0)
  {
    throw std::bad_array_new_length();
  }
  std::unique_ptr<float[]> work(new float[8 * n]);
  float* dual[2] = {work.get(), work.get() + 2 * n};
  float* primal[2] = {work.get() + 4 * n, work.get() + 5 * n};
  float* lambda = work.get() + 6 * n;
  float* energy = work.get() + 7 * n;
  float* f = out;

  for (long i = 0; i < n; i++)
  {
    f[i] = preparedInput(disparity[i]);
    lambda[i] = dataWeight(confidence[i], error, static_cast<int>(i), minError, gamma);
    primal[0][i] = f[i];
    primal[1][i] = f[i];
  }
  for (int y = 0; y < h; y++)
  {
    for (int x = 0; x < w; x++)
    {
      const long i = static_cast<long>(y) * w + x;
      const float right = x + 1 < w ? f[i + 1] : 0.0f;
      const float lower = y + 1 < h ? f[i + w] : 0.0f;
      thresholdedGradient(f[i], right, lower, x, y, w, h, smoothingThreshold, dual[0][i], dual[0][n + i]);
    }
  }

  const bool evaluate = minEnergyChange > 0;
  float previousEnergy = 0;
  if (evaluate)
  {
    previousEnergy = meanEnergy(f, f, lambda, energy, w, h, smoothingThreshold, delta);
    std::cout << "Mean energy initial: " << previousEnergy << std::endl;
  }

  float rel = minEnergyChange;
  int count = 0;
  while (count < iterations && !(rel >= 0 && rel < minEnergyChange) && !std::isnan(rel))
  {
    const int cur = count & 1;
    const int next = cur ^ 1;
    for (int y = 0; y < h; y++)
    {
      for (int x = 0; x < w; x++)
      {
        const int i = y * w + x;
        dualUpdate(primal[cur], primal[next], dual[cur], dual[next], i, x, y, w, h, static_cast<int>(n), theta,
                   sigma, delta, smoothingThreshold);
      }
    }
    for (int y = 0; y < h; y++)
    {
      for (int x = 0; x < w; x++)
      {
        const int i = y * w + x;
        primal[next][i] = primalUpdate(primal[cur], dual[next], f, lambda, i, x, y, w, static_cast<int>(n), tau);
      }
    }
    if (evaluate)
    {
      const float e = meanEnergy(primal[next], f, lambda, energy, w, h, smoothingThreshold, delta);
      rel = 1.0f - e / previousEnergy;
      previousEnergy = e;
    }
    count++;
  }

  if (evaluate)
  {
    std::cout << "Number of iterations: " << count << std::endl;
    std::cout << "Mean energy final: " << previousEnergy << std::endl;
    std::cout << "Mean energy rel diff: " << rel << std::endl;
  }

  const float* x = primal[count & 1];
  for (long i = 0; i < n; i++)
  {
    out[i] = isFiniteValue(disparity[i]) ? x[i] : std::numeric_limits<float>::infinity();
  }
  return true;
}

}
