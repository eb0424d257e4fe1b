// Separable Gaussian smoothing of 8-bit, 16-bit and float images in place,
// on the CPU and on one device plane. At the border the kernel is cut and
// renormalised; integer results are truncated after each pass.
#pragma once

#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/hostdevice.h>

#include <gimage/image.h>

#include <memory>
#include <vector>

namespace qzimage
{

// Number of taps for sigma: for sigma > 0.5 the truncation of 5 sigma + 0.5,
// made odd; otherwise 3, and sigma becomes 0.5. Throws
// gutil::InvalidArgumentException when the width does not fit an int.
int getGaussWidth(float& sigma);

// The kernel's exponentials expf(-(radius - i)^2 / (2 sigma^2)) for
// i = 0 ... width - 1, not normalised; sigma as getGaussWidth() leaves it.
std::vector<float> getGaussExponentials(float sigma);

// The normalised kernel of sigma, index 0 at offset -radius.
std::vector<float> getGaussKernelWeights(float sigma);

// Smooths every plane: a pass over the rows, then over the columns, each on
// the toolkit's worker threads. The result does not depend on their number.
void gaussFilter(gimage::Image<unsigned char>& image, float sigma);
void gaussFilter(gimage::Image<unsigned short>& image, float sigma);
void gaussFilter(gimage::Image<float>& image, float sigma);

// Uploads the kernel of sigma on the stream and reports its width. Throws
// GPUMemoryAllocationException when it cannot be allocated and the pending
// CUDA error of the calling thread, if any.
std::unique_ptr<DeviceBuffer> getGaussKernel(float sigma, int& width, CUstream_st* stream);

// Smooths a dense device plane in place on the stream: the row pass writes
// tmp (width x height elements), the column pass writes image. Returns when
// both passes have run; errors of the launches stay pending for the
// caller's next checkGPUError().
void gaussFilterGPU(unsigned char* image, int width, int height, float sigma, unsigned char* tmp,
                    CUstream_st* stream);
void gaussFilterGPU(unsigned short* image, int width, int height, float sigma, unsigned short* tmp,
                    CUstream_st* stream);
void gaussFilterGPU(float* image, int width, int height, float sigma, float* tmp, CUstream_st* stream);

// Host reference of gaussFilterGPU on host memory: what the kernels compute
// (fused multiply-adds).
template <class T>
void gaussFilterHost(T* image, int width, int height, float sigma, T* tmp);

}
