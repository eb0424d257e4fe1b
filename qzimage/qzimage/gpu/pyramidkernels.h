// Reduction and expansion of dense float planes with the 5 x 5 binomial
// kernel: GPU launchers on device memory and their host references on host
// memory, which compute the same values (fused multiply-adds). The
// launchers enqueue their work on the stream and return without waiting.
#pragma once

#include <qzimage/gpu/hostdevice.h>

namespace qzimage
{

// What convolveGaussExpandGPU does with the expanded values.
enum GaussExpandType
{
  gaussExpandWrite = 0,
  gaussExpandAdd = 1,
  gaussExpandSubtract = 2
};

// Reduces planes planes of inWidth x inHeight values into out, each plane
// of ((inWidth + 1) / 2) x ((inHeight + 1) / 2) values.
void convolveGaussReduceGPU(float* out, const float* in, int inWidth, int inHeight, int planes, CUstream_st* stream);

// Expands planes planes of coarse onto fine (fineWidth is 2 coarseWidth or
// 2 coarseWidth - 1, and the same for the heights), writing, adding or
// subtracting the values by type; another type does nothing.
void convolveGaussExpandGPU(float* fine, int fineWidth, int fineHeight, const float* coarse, int coarseWidth,
                            int coarseHeight, int planes, int type, CUstream_st* stream);

void convolveGaussReduceHost(float* out, const float* in, int inWidth, int inHeight, int planes);
void convolveGaussExpandHost(float* fine, int fineWidth, int fineHeight, const float* coarse, int coarseWidth,
                             int coarseHeight, int planes, int type);

}
