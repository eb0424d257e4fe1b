/*
 * Holds the defaults, the step-size formula and the invalid-pixel pass shared by the smoothing
 * implementations. The constructor's tau, sigma and theta last only until computeStepSizes derives
 * them from gamma, delta and L2.
 */
#include <qzimage_smoothing/image_smoothing_primal_dual.h>

#include <cmath>
#include <limits>

namespace qzimage_smoothing
{

IImageSmoothingPrimalDual::IImageSmoothingPrimalDual()
  : minError(0.5f), gamma(0.6f), delta(0.4f), L2(8.0f), tau(4.0f), sigma(0.03125f), theta(1.0f), iterations(100),
    minEnergyChange(0.01f), epsilon(1e-10f), smoothingThreshold(2.0f), width(0), height(0)
{ }

IImageSmoothingPrimalDual::~IImageSmoothingPrimalDual() = default;

void IImageSmoothingPrimalDual::computeStepSizes()
{
  // Keeps tau * sigma equal to 1 / L2: the default gamma 0.6, delta 0.4 and L2 8 give root 0.173,
  // tau 0.289, sigma 0.433 and theta 0.743.
  const float root = std::sqrt((gamma * delta) / L2);
  const float mu = root + root;
  const float h = mu * 0.5f;
  tau = h / gamma;
  sigma = h / delta;
  theta = 1.0f / (mu + 1.0f);
}

void IImageSmoothingPrimalDual::markInvalidPixels(float* disparity, float* error, float* confidence,
                                                  std::vector<int>* valid)
{
  const long n = static_cast<long>(width) * height;
  if (n <= 0)
  {
    return;
  }
  if (valid != nullptr)
  {
    valid->reserve(valid->size() + static_cast<size_t>(n));
  }
  for (long i = 0; i < n; i++)
  {
    const float d = disparity[i];
    // NaN also fails d > 0, so the isnan test is what keeps it out of this branch.
    if ((!(d > 0.0f) && !std::isnan(d)) || d == std::numeric_limits<float>::infinity())
    {
      disparity[i] = 0.0f;
      if (error != nullptr)
      {
        error[i] = 1.0f;
      }
      confidence[i] = 0.0f;
    }
    else if (valid != nullptr)
    {
      valid->push_back(static_cast<int>(i));
    }
  }
}

}
