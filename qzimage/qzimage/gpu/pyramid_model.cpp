// Host references of the pyramid kernels: each loop iteration computes what
// one GPU thread computes. Also the GPU entry points of a build without CUDA.
#include <qzimage/gpu/pyramidkernels.h>
#include <qzimage/gpu/pyramidpixel.h>
#include <qzimage/gpu/gpu.h>

namespace qzimage
{

// Each plane is reduced on its own into a dense plane with sides rounded up, so 5 x 4 becomes 3 x
// 2. out must not overlap in, whose pixels are still read while out is written.
void convolveGaussReduceHost(float* out, const float* in, int inWidth, int inHeight, int planes)
{
  const int outWidth = (inWidth + 1) / 2;
  const int outHeight = (inHeight + 1) / 2;
  for (int p = 0; p < planes; p++)
  {
    // The cast comes first so that the whole product is computed in long, not int.
    const float* src = in + static_cast<long>(p) * inWidth * inHeight;
    float* dst = out + static_cast<long>(p) * outWidth * outHeight;
    for (int y = 0; y < outHeight; y++)
    {
      for (int x = 0; x < outWidth; x++)
      {
        dst[static_cast<long>(y) * outWidth + x] = gaussReduceAt(src, inWidth, inHeight, x, y);
      }
    }
  }
}

void convolveGaussExpandHost(float* fine, int fineWidth, int fineHeight, const float* coarse, int coarseWidth,
                             int coarseHeight, int planes, int type)
{
  // An unknown type leaves fine untouched.
  if (type != gaussExpandWrite && type != gaussExpandAdd && type != gaussExpandSubtract)
  {
    return;
  }

  for (int p = 0; p < planes; p++)
  {
    float* f = fine + static_cast<long>(p) * fineWidth * fineHeight;
    const float* c = coarse + static_cast<long>(p) * coarseWidth * coarseHeight;
    for (int y = 0; y < coarseHeight; y++)
    {
      for (int x = 0; x < coarseWidth; x++)
      {
        float v[4];
        // One coarse pixel yields a 2 x 2 block of fine values. Bit 0 of k selects the column and
        // bit 1 the row: x = 1, y = 1, k = 2 goes to column 2, row 3.
        gaussExpandAt<true>(v, c, coarseWidth, coarseHeight, x, y);
        for (int k = 0; k < 4; k++)
        {
          const int fx = 2 * x + (k & 1);
          const int fy = 2 * y + (k >> 1);
          // Odd fine sizes cut the last block: with fine width 5 and coarse width 3, x = 2 yields
          // columns 4 and 5, and 5 is dropped.
          if (fx < fineWidth && fy < fineHeight)
          {
            float& t = f[static_cast<long>(fy) * fineWidth + fx];
            t = type == gaussExpandWrite ? v[k] : (type == gaussExpandAdd ? t + v[k] : t - v[k]);
          }
        }
      }
    }
  }
}

#ifndef QZ_WITH_CUDA

void convolveGaussReduceGPU(float*, const float*, int, int, int, CUstream_st*)
{
  throwNoGPU();
}

void convolveGaussExpandGPU(float*, int, int, const float*, int, int, int, int, CUstream_st*)
{
  throwNoGPU();
}

#endif

}
