// Host reference of the table warping kernel, and the launchers of a build
// without CUDA.
#include <qzimage/warping/bufferedimagewarping.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/warping/warpingpixel.h>

namespace qzimage
{

// The source height is left unnamed because the table entries already keep the 2 x 2 cell inside
// the source; an xy table built for another source size would read outside it.
template <class T>
void warpImageHost(T* target, const unsigned short* xy, const unsigned char* weights, int targetWidth,
                   int targetHeight, const T* source, int sourceWidth, int)
{
  for (int y = 0; y < targetHeight; y++)
  {
    for (int x = 0; x < targetWidth; x++)
    {
      // Widened before multiplying, so that large targets do not overflow int.
      const size_t i = static_cast<size_t>(y) * targetWidth + x;
      target[i] = warpKernelAt(source, sourceWidth, xy[2 * i], xy[2 * i + 1], weights + 4 * i);
    }
  }
}

// The header just declares the template, so each pixel type used elsewhere needs an instantiation
// here.
template void warpImageHost(unsigned char*, const unsigned short*, const unsigned char*, int, int,
                            const unsigned char*, int, int);
template void warpImageHost(unsigned short*, const unsigned short*, const unsigned char*, int, int,
                            const unsigned short*, int, int);
template void warpImageHost(float*, const unsigned short*, const unsigned char*, int, int, const float*, int, int);

#ifndef QZ_WITH_CUDA

// These stand in for the kernel launchers so that the GPU path still links; calling one ends in
// throwNoGPU() without touching the target.
void warpImageGPU(unsigned char*, const unsigned short*, const unsigned char*, int, int, const unsigned char*, int,
                  int, CUstream_st*)
{
  throwNoGPU();
}

void warpImageGPU(unsigned short*, const unsigned short*, const unsigned char*, int, int, const unsigned short*, int,
                  int, CUstream_st*)
{
  throwNoGPU();
}

void warpImageGPU(float*, const unsigned short*, const unsigned char*, int, int, const float*, int, int,
                  CUstream_st*)
{
  throwNoGPU();
}

#endif

}
