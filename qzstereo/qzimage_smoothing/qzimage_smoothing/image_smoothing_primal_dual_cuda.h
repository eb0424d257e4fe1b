// Primal-dual disparity smoothing on the GPU: one kernel per step, all on
// one CUDA stream, and a two-pass block reduction for the mean energy.
// Differences from the CPU smoother: only +infinity marks an invalid
// disparity (-infinity and NaN pass as values), sums are fused
// multiply-adds, and the mean energy is a single-precision tree sum.
#pragma once

#include <qzimage_smoothing/image_smoothing_primal_dual.h>

#include <qzimage_smoothing/primaldual_gpu_pixel.h>

#include <qzimage/gpu/hostdevice.h>

namespace qzimage_smoothing
{

class ImageSmoothingPrimalDualCUDA : public IImageSmoothingPrimalDual
{
  public:

    ImageSmoothingPrimalDualCUDA();
    ~ImageSmoothingPrimalDualCUDA() override;

    bool init() override;

    // Host arrays; makes its own stream and device copies. Device memory
    // that cannot be allocated throws qzimage::GPUMemoryAllocationException
    // before out is written; a CUDA failure during the work throws the
    // exception of qzimage::checkGPUError.
    bool smooth(const float* disparity, const float* error, const float* confidence, float* out, int width,
                int height, std::vector<int>* list) override;

    // Device arrays on the caller's stream; error may be null; workspace is
    // null or 8 * width * height floats of device memory (lambda, y0, y1,
    // x0, x1, energy), neither freed nor cleared. Launch and wait failures
    // throw the exception of qzimage::checkGPUError; the last kernels may
    // still run when it returns.
    bool smoothCUDA(const float* disparity, const float* error, const float* confidence, float* out, int width,
                    int height, void* workspace, CUstream_st* stream);

    // Host model of smoothCUDA on host arrays: the same steps with the same
    // arithmetic.
    bool smoothHost(const float* disparity, const float* error, const float* confidence, float* out, int width,
                    int height);

  private:

    PrimalDualKernelParameters kernelParameters();
};

// Blocks of the first reduction pass over n values: min(ceil(n / 512), 1024).
int reductionBlocks(long n);

// Mean of n device floats; partial is the reduction buffer (1024 floats).
float getAverageGPU(float* values, float* partial, int n, CUstream_st* stream);

// Host model of getAverageGPU: the same summation order.
float getAverageHost(const float* values, int n);

// Host model of smoothCUDA with the parameters given directly; arrays of
// width * height floats in host memory.
int smoothPrimalDualGPUHost(const PrimalDualKernelParameters& k, int iterations, float minEnergyChange,
                            const float* disparity, const float* error, const float* confidence, float* out,
                            int width, int height);

}
