// The parts of the GPU smoother that need no device (the device side is in
// image_smoothing_primal_dual_cuda.cu).
#include <qzimage_smoothing/image_smoothing_primal_dual_cuda.h>

#include <qzimage/gpu/gpu.h>

namespace qzimage_smoothing
{

ImageSmoothingPrimalDualCUDA::ImageSmoothingPrimalDualCUDA() = default;

ImageSmoothingPrimalDualCUDA::~ImageSmoothingPrimalDualCUDA() = default;

bool ImageSmoothingPrimalDualCUDA::init()
{
  return true;
}

PrimalDualKernelParameters ImageSmoothingPrimalDualCUDA::kernelParameters()
{
  // Must precede the copies below, because tau and sigma are read right after it; k is a snapshot,
  // so later changes need another call.
  computeStepSizes();
  PrimalDualKernelParameters k;
  k.tau = tau;
  k.sigma = sigma;
  k.theta = theta;
  k.delta = delta;
  k.threshold = smoothingThreshold;
  // Same float as the product in dataWeight, since only the factors inside the parentheses are
  // swapped; gamma 2 and minError 0.5 give 0.5.
  k.a = (gamma * minError) * minError;
  k.minError = minError;
  return k;
}

bool ImageSmoothingPrimalDualCUDA::smoothHost(const float* disparity, const float* error, const float* confidence,
                                              float* out, int width, int height)
{
  // The int result is dropped and true is returned regardless, so the return value says nothing
  // about how the run went.
  smoothPrimalDualGPUHost(kernelParameters(), iterations, minEnergyChange, disparity, error, confidence, out, width,
                          height);
  return true;
}

#ifndef QZ_WITH_CUDA

bool ImageSmoothingPrimalDualCUDA::smooth(const float*, const float*, const float*, float*, int, int,
                                          std::vector<int>*)
{
  // No return statement follows, so this call has to leave by an exception.
  qzimage::throwNoGPU();
}

bool ImageSmoothingPrimalDualCUDA::smoothCUDA(const float*, const float*, const float*, float*, int, int, void*,
                                              CUstream_st*)
{
  qzimage::throwNoGPU();
}

#endif

}
