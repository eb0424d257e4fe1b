// Weight kernels of the GPU exposure fusion on dense device planes (planes
// planes of width x height values one after another), and their host
// references on host memory, which compute the same values. Every launcher
// enqueues one kernel (16 x 16 thread blocks) on the stream and returns.
#pragma once

#include <qzimage/gpu/hostdevice.h>

namespace qzimage
{

// image = value.
void setConstValueGPU(float* image, int width, int height, float value, CUstream_st* stream);

// weight = |sum over planes of laplacian| x ((1 / 255) / planes).
void setContrastWeightGPU(float* weight, const float* laplacian, int width, int height, int planes,
                          CUstream_st* stream);

// weight *= product over planes of (129 - |v - 128|) / 128.
void mulWellExposednessWeightGPU(float* weight, const unsigned char* image, int width, int height, int planes,
                                 CUstream_st* stream);

// weight *= standard deviation of the planes' values / 255.
void mulSaturationWeightGPU(float* weight, const unsigned char* image, int width, int height, int planes,
                            CUstream_st* stream);

// Scales the count weight maps of the device table weights to sum to total.
void normalizeWeightsGPU(float* const* weights, int count, int width, int height, float total,
                         CUstream_st* stream);

// image[p] *= weight.
void mulWeightGPU(float* image, const float* weight, int width, int height, int planes, CUstream_st* stream);

// sum[p] = image[p] x weight + sum[p], fused.
void addMulWeightGPU(float* sum, const float* image, const float* weight, int width, int height, int planes,
                     CUstream_st* stream);

void setConstValueHost(float* image, int width, int height, float value);
void setContrastWeightHost(float* weight, const float* laplacian, int width, int height, int planes);
void mulWellExposednessWeightHost(float* weight, const unsigned char* image, int width, int height, int planes);
void mulSaturationWeightHost(float* weight, const unsigned char* image, int width, int height, int planes);
void normalizeWeightsHost(float* const* weights, int count, int width, int height, float total);
void mulWeightHost(float* image, const float* weight, int width, int height, int planes);
void addMulWeightHost(float* sum, const float* image, const float* weight, int width, int height, int planes);

}
