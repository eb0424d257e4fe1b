// The order of work of the GPU primal-dual smoother, shared by the CUDA
// implementation and its host model. An executor offers the steps:
//   makeDispValid(f, disparity)        calcLambda(lambda, confidence, error)
//   copy(target, source)               calcGrad(y, f)
//   calcEnergy(energy, x, f, lambda)   average(energy) -> float
//   updateY(yNew, y, xOld, x)          updateX(xNew, x, yNew, f, lambda)
//   wait()                             getValidResult(out, x, disparity)
// each on n = width * height floats (the dual variables on 2 * n).
#pragma once

#include <qzimage_smoothing/primaldual_gpu_pixel.h>

#include <cmath>
#include <iostream>

namespace qzimage_smoothing
{

// Arrays of one call: f lives in out; energy is needed only when
// minEnergyChange > 0.
struct PrimalDualArrays
{
  const float* disparity;
  const float* error;
  const float* confidence;
  float* out;
  float* lambda;
  float* y[2];
  float* x[2];
  float* energy;
};

// Bytes of the reduction buffer of the mean energy.
constexpr unsigned long primalDualReductionBytes = 4096;

// The workspace of 8 * n floats split as lambda, y0, y1, x0, x1, energy.
inline PrimalDualArrays splitPrimalDualWorkspace(float* w, unsigned long n)
{
  PrimalDualArrays a{};
  a.lambda = w;
  a.y[0] = w + n;
  a.y[1] = w + 3 * n;
  a.x[0] = w + 5 * n;
  a.x[1] = w + 6 * n;
  a.energy = w + 7 * n;
  return a;
}

// Runs the smoothing; returns the number of iterations done.
template <class Executor>
int runPrimalDualGPU(Executor& e, const PrimalDualArrays& a, int iterations, float minEnergyChange)
{
  const bool energies = minEnergyChange > 0.0f;
  float* f = a.out;
  e.makeDispValid(f, a.disparity);
  e.calcLambda(a.lambda, a.confidence, a.error);
  e.copy(a.x[0], f);
  e.copy(a.x[1], f);
  e.calcGrad(a.y[0], f);

  float previous = 0.0f;
  if (energies)
  {
    e.calcEnergy(a.energy, a.x[0], f, a.lambda);
    previous = e.average(a.energy);
    std::cout << "Mean energy initial: " << previous << std::endl;
  }

  float rel = minEnergyChange;
  int count = 0;
  while (count < iterations && !(rel >= 0.0f && rel < minEnergyChange) && !std::isnan(rel))
  {
    const int c = count % 2;
    const int d = (count + 1) % 2;
    e.updateY(a.y[d], a.y[c], a.x[d], a.x[c]);
    e.updateX(a.x[d], a.x[c], a.y[d], f, a.lambda);
    e.wait();
    if (energies)
    {
      e.calcEnergy(a.energy, a.x[d], f, a.lambda);
      const float current = e.average(a.energy);
      rel = 1.0f - current / previous;
      previous = current;
    }
    count++;
  }

  if (energies)
  {
    std::cout << "Number of iterations: " << count << std::endl;
    std::cout << "Mean energy final: " << previous << std::endl;
    std::cout << "Mean energy rel diff: " << rel << std::endl;
  }
  e.getValidResult(a.out, a.x[count % 2], a.disparity);
  return count;
}

}
