/*
 * Runs the primal-dual iteration on the CPU, with the image passes split into row bands under one
 * worker grant. A call derives the step sizes, lays out its work buffers, prepares them, iterates
 * until the count or the energy test ends the loop, and writes the result rows to out.
 */
#include <qzimage_smoothing/image_smoothing_primal_dual_cpu.h>
#include <qzimage_smoothing/primal_dual_bands.h>

#include <qzimage/parallel/rowbands.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace qzimage_smoothing
{

namespace
{

// Threads the smoothing runs on at most: its passes are short and touch
// much memory per operation, so that more workers add processor time
// without shortening them.
constexpr int smoothingWorkers = 4;

// Mean energy of the primal value x: the energy image on the workers of
// grant, its sum in double precision in index order.
float meanEnergy(const PrimalDualImages& im, const float* x, const gutil::WorkerGrant& grant)
{
  qzimage::forEachRowBand(
    im.height, qzimage::minBandRows(im.width), [&](long first, long end) { energyRows(im, x, first, end); }, &grant);
  // Summed serially in double, so the rounding of the mean does not depend on how the rows were
  // split into bands.
  double sum = 0;
  for (long i = 0; i < im.n; i++)
  {
    sum += im.energy[i];
  }
  return static_cast<float>(sum / static_cast<double>(im.n));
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
  // One block of 8n floats: two dual buffers of 2n each, then two primal buffers, lambda and
  // energy of n each.
  std::unique_ptr<float[]> work(new float[8 * n]);
  PrimalDualBands bands(w, h);
  PrimalDualImages im;
  im.disparity = disparity;
  im.error = error;
  im.confidence = confidence;
  // out doubles as the working image f, so it holds intermediate values until resultRows fills it
  // at the end.
  im.f = out;
  im.dual[0] = work.get();
  im.dual[1] = work.get() + 2 * n;
  im.primal[0] = work.get() + 4 * n;
  im.primal[1] = work.get() + 5 * n;
  im.lambda = work.get() + 6 * n;
  im.energy = work.get() + 7 * n;
  im.width = w;
  im.height = h;
  im.n = n;
  im.firstRow = 0;
  im.minError = minError;
  im.gamma = gamma;
  im.theta = theta;
  im.sigma = sigma;
  im.tau = tau;
  im.delta = delta;
  im.threshold = smoothingThreshold;

  const gutil::WorkerGrant grant(smoothingWorkers);
  const bool vector = usePrimalDualVectorCode();
  const long bandRows = qzimage::minBandRows(w);
  qzimage::forEachRowBand(
    h, bandRows,
    [&](long first, long end) {
      vector ? preparePrimalDualRowsAvx2(im, first, end) : preparePrimalDualRows(im, first, end);
    },
    &grant);

  const bool evaluate = minEnergyChange > 0;
  float previousEnergy = 0;
  if (evaluate)
  {
    previousEnergy = meanEnergy(im, im.f, grant);
    std::cout << "Mean energy initial: " << previousEnergy << std::endl;
  }

  // Starting at the limit itself makes rel < minEnergyChange false, so the first iteration can
  // run. Later a negative rel, meaning risen energy, does not stop the loop, but NaN does, as from
  // 0 / 0 when both energies are zero.
  float rel = minEnergyChange;
  int count = 0;
  while (count < iterations && !(rel >= 0 && rel < minEnergyChange) && !std::isnan(rel))
  {
    if (!evaluate)
    {
      // Nothing to test between the iterations: all of them at once.
      bands.iterate(im, count, iterations - count, vector, grant);
      count = iterations;
      break;
    }
    bands.iterate(im, count, 1, vector, grant);
    // Iteration count leaves its result in the primal buffer of opposite parity: iteration 0 in
    // primal[1], iteration 1 in primal[0].
    const float e = meanEnergy(im, im.primal[(count & 1) ^ 1], grant);
    // With a limit of 0.01, a fall from 2.0 to 1.99 gives 0.005 and ends the loop.
    rel = 1.0f - e / previousEnergy;
    previousEnergy = e;
    count++;
  }

  if (evaluate)
  {
    std::cout << "Number of iterations: " << count << std::endl;
    std::cout << "Mean energy final: " << previousEnergy << std::endl;
    std::cout << "Mean energy rel diff: " << rel << std::endl;
  }

  // count is now the number of finished iterations, so its own parity picks the newest buffer:
  // primal[1] after three.
  const float* x = im.primal[count & 1];
  qzimage::forEachRowBand(
    h, bandRows, [&](long first, long end) { resultRows(im, x, out, first, end); }, &grant);
  return true;
}

}
