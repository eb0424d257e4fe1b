// Host references of the Canny kernels, and the launchers of a build without
// CUDA.
#include <qzimage/edges/cannydetector.h>
#include <qzimage/edges/cannypixel.h>
#include <qzimage/gpu/gpu.h>

#include <cstddef>

namespace qzimage
{

// The array so holds two planes of width * height floats, the strength first. In a 4 x 3 image,
// pixel (1, 1) has i = 5 and fills so[5] and so[17].
template <class T>
void getCannySOHost(float* so, const T* image, int width, int height)
{
  // Widened before multiplying, as 50000 x 50000 would overflow int.
  const std::size_t n = static_cast<std::size_t>(width) * height;
  for (int y = 0; y < height; y++)
  {
    for (int x = 0; x < width; x++)
    {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      // The outermost pixels get fixed values because they lack neighbours on some side; an image
      // up to two pixels wide or high consists of them alone.
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
      {
        so[i] = cannyBorderStrength;
        so[n + i] = 0.0f;
        continue;
      }
      const T* p = image + i;
      getCannyGradientSingle(so[i], so[n + i],
                             [p, width](int dx, int dy) { return static_cast<float>(p[dy * width + dx]); });
    }
  }
}

// The template body is visible only here, so both pixel types are instantiated for other callers.
template void getCannySOHost(float*, const unsigned char*, int, int);
template void getCannySOHost(float*, const unsigned short*, int, int);

// Expects so in the layout getCannySOHost writes. The neighbour lambda reads strengths only; the
// second plane is used just at the pixel itself.
void nonMaxSuppressionHost(unsigned char* maxima, const float* so, int width, int height)
{
  const std::size_t n = static_cast<std::size_t>(width) * height;
  for (int y = 0; y < height; y++)
  {
    for (int x = 0; x < width; x++)
    {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
      {
        maxima[i] = 0;
        continue;
      }
      const float* s = so + i;
      maxima[i] = isCannyMaximum(s[0], so[n + i], [s, width](int dx, int dy) { return s[dy * width + dx]; }) ? 1 : 0;
    }
  }
}

#ifndef QZ_WITH_CUDA

void getCannySOGPU(float*, const unsigned char*, int, int, CUstream_st*)
{
  throwNoGPU();
}

void getCannySOGPU(float*, const unsigned short*, int, int, CUstream_st*)
{
  throwNoGPU();
}

void nonMaxSuppressionGPU(unsigned char*, float*, int, int, CUstream_st*)
{
  throwNoGPU();
}

#endif

}
