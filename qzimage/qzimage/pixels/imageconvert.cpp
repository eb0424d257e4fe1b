/*
 * Converts dense images between 8-bit, 16-bit and float values in plain loops on host memory.
 * Builds without QZ_WITH_CUDA also get their GPU launchers from here, which throw instead of doing
 * device work.
 */
#include <qzimage/pixels/imageconvert.h>
#include <qzimage/gpu/gpu.h>

#include <gutil/exception.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace qzimage
{

namespace
{

// Sizes that are zero or negative count as empty, so the loops do nothing. Widening before
// multiplying matters: 50000 x 50000 exceeds a 32-bit int.
std::size_t count(int width, int height, int depth = 1)
{
  if (width <= 0 || height <= 0 || depth <= 0)
  {
    return 0;
  }
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(depth);
}

}

// Values are kept, not stretched: 255 stays 255.
void convertImage8To16(unsigned short* target, const unsigned char* source, int width, int height)
{
  const std::size_t n = count(width, height);
  for (std::size_t i = 0; i < n; i++)
  {
    target[i] = source[i];
  }
}

void requireShiftableImage(int width, int height)
{
  if (count(width, height) < 4)
  {
    throw gutil::InvalidArgumentException("16 to 8 bit conversion needs at least 4 pixels (got " +
                                          std::to_string(width) + "x" + std::to_string(height) + ")");
  }
}

int convertImage16To8(unsigned char* target, const unsigned short* source, int width, int height)
{
  requireShiftableImage(width, height);
  const std::size_t n = count(width, height);

  // The size check above guarantees a maximum to dereference. A maximum of 1000 gives shift 2 and
  // becomes 250; one of 255 or less gives shift 0 and leaves the values unchanged.
  const unsigned int maximum = *std::max_element(source, source + n);
  const int shift = getShiftTo8(maximum);
  for (std::size_t i = 0; i < n; i++)
  {
    target[i] = static_cast<unsigned char>(source[i] >> shift);
  }
  return shift;
}

void convertImage8ToFloat(float* target, const unsigned char* source, int width, int height, int depth)
{
  const std::size_t n = count(width, height, depth);
  for (std::size_t i = 0; i < n; i++)
  {
    target[i] = static_cast<float>(source[i]);
  }
}

void convertImageFloatTo8(unsigned char* target, const float* source, int width, int height, int depth)
{
  const std::size_t n = count(width, height, depth);
  for (std::size_t i = 0; i < n; i++)
  {
    target[i] = convertFloatTo8(source[i]);
  }
}

#ifndef QZ_WITH_CUDA

void image8To16GPU(unsigned short*, const unsigned char*, int, int, CUstream_st*)
{
  throwNoGPU();
}

int image16To8GPU(unsigned char*, const unsigned short*, int width, int height, CUstream_st*)
{
  // Checked first, so that a too small image raises the same exception as in convertImage16To8. No
  // value is returned afterwards, which relies on throwNoGPU not returning.
  requireShiftableImage(width, height);
  throwNoGPU();
}

void image8ToFloatGPU(float*, const unsigned char*, int, int, int, CUstream_st*)
{
  throwNoGPU();
}

void imageFloatTo8GPU(unsigned char*, const float*, int, int, int, CUstream_st*)
{
  throwNoGPU();
}

#endif

}
