// Pixel format conversions of dense row-major images: host references and
// their GPU launchers on device memory. Every launcher enqueues its work on
// the stream and returns without waiting, except image16To8GPU, which waits
// for the image maximum. Without a usable GPU the launchers throw.
#pragma once

#include <qzimage/gpu/hostdevice.h>

#include <math.h>

namespace qzimage
{

// Rounds half up and clamps to 0 ... 255; NaN gives 255.
QZ_HOST_DEVICE inline unsigned char convertFloatTo8(float value)
{
  float v = value + 0.5f;
  v = fminf(255.0f, v);  // takes the number when v is NaN
  v = fmaxf(0.0f, v);
  return static_cast<unsigned char>(static_cast<int>(v));
}

// Smallest right shift that brings maximum to 255 or less.
QZ_HOST_DEVICE inline int getShiftTo8(unsigned int maximum)
{
  int shift = 0;
  while ((maximum >> shift) > 255)
  {
    shift++;
  }
  return shift;
}

// Host references, over width x height values (x depth planes for the float
// conversions).
void convertImage8To16(unsigned short* target, const unsigned char* source, int width, int height);

// Throws gutil::InvalidArgumentException unless width * height >= 4: the
// 16-to-8 conversions need a maximum over at least 4 pixels (the GPU one
// keeps it in the first 4 bytes of its target).
void requireShiftableImage(int width, int height);

// Returns the shift used; fewer than 4 pixels throw as requireShiftableImage
// and write nothing.
int convertImage16To8(unsigned char* target, const unsigned short* source, int width, int height);
void convertImage8ToFloat(float* target, const unsigned char* source, int width, int height, int depth);
void convertImageFloatTo8(unsigned char* target, const float* source, int width, int height, int depth);

// GPU launchers with the same results as the host references.
void image8To16GPU(unsigned short* target, const unsigned char* source, int width, int height, CUstream_st* stream);

// Uses the first 4 bytes of target as scratch; fewer than 4 pixels throw as
// requireShiftableImage before any device work.
int image16To8GPU(unsigned char* target, const unsigned short* source, int width, int height, CUstream_st* stream);
void image8ToFloatGPU(float* target, const unsigned char* source, int width, int height, int depth,
                      CUstream_st* stream);
void imageFloatTo8GPU(unsigned char* target, const float* source, int width, int height, int depth,
                      CUstream_st* stream);

}
