// Per-element rules of the GPU semi-global matcher, shared by its CUDA
// kernels and their host model: bytewise arithmetic on packed 8-bit cost
// words, the path step, the selection rules, the confidence, the left-right
// remap, the sub-pixel refinement and the filling of single pixels.
//
// A packed word holds the values of disparity indices 4i ... 4i + 3 in its
// bytes 0 ... 3 (byte 0 the least significant).
#pragma once

#include <qzimage/gpu/hostdevice.h>

#include <math.h>

namespace qzstereo
{

// Lanes of a warp; lane l handles the words l, l + 32, ... of a vector.
constexpr int warpLanes = 32;

// No candidate in a lane; larger than every disparity index.
constexpr unsigned int noDisparityIndex = 0xFFFFFFFFu;

// The guard word framing a path row: every byte 255.
constexpr unsigned int pathGuardWord = 0xFFFFFFFFu;

// ---------------------------------------------------------------- bytes

// The 8-bit value in all four bytes.
QZ_HOST_DEVICE inline unsigned int setPackedU8(unsigned int v)
{
  return (v & 0xFFu) * 0x01010101u;
}

// Bytewise addition saturating at 255.
QZ_HOST_DEVICE inline unsigned int addPackedU8(unsigned int a, unsigned int b)
{
#if defined(__CUDA_ARCH__)
  return __vaddus4(a, b);
#else
  unsigned int r = 0;
  for (int s = 0; s < 32; s += 8)
  {
    const unsigned int v = ((a >> s) & 0xFFu) + ((b >> s) & 0xFFu);
    r |= (v > 255u ? 255u : v) << s;
  }
  return r;
#endif
}

// Bytewise unsigned minimum.
QZ_HOST_DEVICE inline unsigned int minPackedU8(unsigned int a, unsigned int b)
{
#if defined(__CUDA_ARCH__)
  return __vminu4(a, b);
#else
  unsigned int r = 0;
  for (int s = 0; s < 32; s += 8)
  {
    const unsigned int x = (a >> s) & 0xFFu;
    const unsigned int y = (b >> s) & 0xFFu;
    r |= (x < y ? x : y) << s;
  }
  return r;
#endif
}

// Bytewise subtraction saturating at 0.
QZ_HOST_DEVICE inline unsigned int subPackedU8(unsigned int a, unsigned int b)
{
#if defined(__CUDA_ARCH__)
  return __vsubus4(a, b);
#else
  unsigned int r = 0;
  for (int s = 0; s < 32; s += 8)
  {
    const unsigned int x = (a >> s) & 0xFFu;
    const unsigned int y = (b >> s) & 0xFFu;
    r |= (x > y ? x - y : 0u) << s;
  }
  return r;
#endif
}

// Byte b (0 ... 3) of a word.
QZ_HOST_DEVICE inline unsigned int packedByte(unsigned int word, int b)
{
  return (word >> (8 * b)) & 0xFFu;
}

// Smallest of the four bytes.
QZ_HOST_DEVICE inline unsigned int minByte(unsigned int word)
{
  const unsigned int m = minPackedU8(word, word >> 16);
  const unsigned int a = m & 0xFFu;
  const unsigned int b = (m >> 8) & 0xFFu;
  return a < b ? a : b;
}

// Largest index 4 * wordIndex + b with byte b zero, or noDisparityIndex.
QZ_HOST_DEVICE inline unsigned int lastZeroIndex(unsigned int word, unsigned int wordIndex)
{
  for (int b = 3; b >= 0; b--)
  {
    if (packedByte(word, b) == 0)
    {
      return 4 * wordIndex + b;
    }
  }
  return noDisparityIndex;
}

// -------------------------------------------------------------- penalties

// Single-precision division, approximate on the device as the kernels use
// it; the host computes it correctly rounded (the device may truncate one
// lower where the quotient is an integer).
QZ_HOST_DEVICE inline float fastDivide(float a, float b)
{
#if defined(__CUDA_ARCH__)
  return __fdividef(a, b);
#else
  return a / b;
#endif
}

// Penalty for a jump of more than one disparity between pixels of
// intensities a and b: P2 / max(1, |a - b|), truncated, at most 255.
QZ_HOST_DEVICE inline unsigned int adaptP2GPU(unsigned int P2, unsigned int a, unsigned int b)
{
  const int diff = static_cast<int>(a) - static_cast<int>(b);
  const int adiff = diff < 0 ? -diff : diff;
  const float q = fastDivide(static_cast<float>(P2), static_cast<float>(adiff < 1 ? 1 : adiff));
  const unsigned int t = static_cast<unsigned int>(q);
  return t > 255u ? 255u : t;
}

// Path step for word i: min(L[d], L[d - 1] + P1, L[d + 1] + P1, P2') per
// byte, previous the words i - 1, i, i + 1 of the predecessor's path cost
// (guard words outside the vector), then the pixel's cost added.
QZ_HOST_DEVICE inline unsigned int stepPathWord(unsigned int before, unsigned int word, unsigned int after,
                                                unsigned int cost, unsigned int P1x4, unsigned int P2x4)
{
  const unsigned int lower = (word << 8) | (before >> 24);  // L[d - 1]
  const unsigned int upper = (word >> 8) | (after << 24);   // L[d + 1]
  unsigned int t = minPackedU8(word, addPackedU8(lower, P1x4));
  t = minPackedU8(t, addPackedU8(upper, P1x4));
  t = minPackedU8(t, P2x4);
  return addPackedU8(t, cost);
}

// ------------------------------------------------------------- selection

// Running minimum of the final selection for one byte position of a lane.
struct SelectionSlot
{
  unsigned int value;
  unsigned int index;
};

// Per lane: the first word (in the lane's order) reaching the minimum of
// each byte position.
struct LaneSelection
{
  SelectionSlot slot[4];

  QZ_HOST_DEVICE void reset()
  {
    for (int b = 0; b < 4; b++)
    {
      slot[b].value = 256u;
      slot[b].index = noDisparityIndex;
    }
  }

  QZ_HOST_DEVICE void add(unsigned int word, unsigned int wordIndex)
  {
    for (int b = 0; b < 4; b++)
    {
      const unsigned int v = packedByte(word, b);
      if (v < slot[b].value)
      {
        slot[b].value = v;
        slot[b].index = 4 * wordIndex + b;
      }
    }
  }

  // Positions 0 and 2 (0 on equal values), 1 and 3 (1 on equal values);
  // the pair (1, 3) only when strictly smaller.
  QZ_HOST_DEVICE SelectionSlot candidate() const
  {
    const SelectionSlot even = slot[2].value < slot[0].value ? slot[2] : slot[0];
    const SelectionSlot odd = slot[3].value < slot[1].value ? slot[3] : slot[1];
    return odd.value < even.value ? odd : even;
  }
};

// One stage of the warp-wide selection: the partner's pair only when its
// value is strictly smaller.
QZ_HOST_DEVICE inline SelectionSlot combineSelection(SelectionSlot own, SelectionSlot partner)
{
  return partner.value < own.value ? partner : own;
}

// Disparity plane entry of the selection: the index, or +infinity for the
// largest index and for sums saturated everywhere.
QZ_HOST_DEVICE inline float selectedDisparity(SelectionSlot s, int disparities)
{
  if (s.value < 255u && s.index < static_cast<unsigned int>(disparities - 1))
  {
    return static_cast<float>(s.index);
  }
  return INFINITY;
}

// ----------------------------------------------------- refinement rules

// 0.5 + 0.0625 for each of the eight path winners within one of d.
QZ_HOST_DEVICE inline float pathConfidence(float d, const unsigned short* winners, unsigned long planeSize,
                                           unsigned long p)
{
  int count = 0;
  for (int r = 0; r < 8; r++)
  {
    if (fabsf(static_cast<float>(winners[r * planeSize + p]) - d) <= 1.0f)
    {
      count++;
    }
  }
  return 0.5f + 0.0625f * static_cast<float>(count);
}

// Rounding to the nearest integer, halves to even.
QZ_HOST_DEVICE inline int nearestInt(float v)
{
#if defined(__CUDA_ARCH__)
  return __float2int_rn(v);
#else
  return static_cast<int>(rintf(v));
#endif
}

// A left pixel of column x with disparity d has a cell in the remap (and a
// right column x - d whose cell it reads in the check).
QZ_HOST_DEVICE inline bool hasRemapCell(float d, int x, int disparities)
{
  return d >= 0.0f && static_cast<float>(x + disparities) - d >= 0.0f;
}

// Word of the remap for right column x - nearest(d) in row y; rows hold
// width + disparities words.
QZ_HOST_DEVICE inline unsigned long remapCell(float d, int x, int y, int width, int disparities)
{
  return static_cast<unsigned long>(y) * static_cast<unsigned long>(width + disparities) +
         static_cast<unsigned long>(x + disparities - nearestInt(d));
}

// Confidence in the high, disparity index in the low 16 bits.
QZ_HOST_DEVICE inline unsigned int remapValue(float confidence256, float d)
{
  return (static_cast<unsigned int>(nearestInt(confidence256)) << 16) |
         (static_cast<unsigned int>(nearestInt(d)) & 0xFFFFu);
}

// Entries of one left pixel into the remap: its own cell, and the cell left
// of it when the left neighbour (d2, c2) lies one disparity higher. update
// is called with (cell, value) for the atomic maximum.
template <class Update>
QZ_HOST_DEVICE inline void remapPixel(const float* confidence, const float* disparity, int width, int disparities,
                                      int x, int y, Update update)
{
  const unsigned long p = static_cast<unsigned long>(y) * width + x;
  const float d = disparity[p];
  if (!hasRemapCell(d, x, disparities))
  {
    return;
  }
  const float c = confidence[p];
  const int di = nearestInt(d);
  const unsigned long cell = remapCell(d, x, y, width, disparities);
  update(cell, remapValue(c * 256.0f, d));

  if (x > di)
  {
    const float d2 = disparity[p - 1];
    const float c2 = confidence[p - 1];
    if (d2 - d < 1.5f && nearestInt(d2) - di > 0)
    {
      update(cell - 1, remapValue((c + c2) * 128.0f, (d + d2) * 0.5f));
    }
  }
}

// Left-right check of one pixel against the remap: true when it stays valid.
QZ_HOST_DEVICE inline bool isConsistent(float d, const unsigned int* remap, int width, int disparities, int x, int y,
                                        int leftBorder)
{
  if (!(d >= 0.0f) || x <= leftBorder || !hasRemapCell(d, x, disparities))
  {
    return false;
  }
  const float e = static_cast<float>(remap[remapCell(d, x, y, width, disparities)] & 0xFFFFu);
  return fabsf(d - e) <= 1.5f;
}

// Sub-pixel disparity from the sums at index i - 1, i, i + 1 (i inside the
// range), before minDisparity is added.
QZ_HOST_DEVICE inline float subPixelFromSums(int i, float below, float centre, float above)
{
  const float u = below - centre;
  const float v = above - centre;
  if (u < v)
  {
    const float q = u / v;
    return fmaf(q, q * 0.5f, static_cast<float>(i) - 0.5f);
  }
  if (u > v)
  {
    const float q = v / u;
    return fmaf(-q, q * 0.5f, static_cast<float>(i) + 0.5f);
  }
  return static_cast<float>(i);
}

// Refined disparity of a pixel with index d (float) and its D' sums.
QZ_HOST_DEVICE inline float subPixelDisparity(float d, const unsigned char* sums, int disparities, float minDisparity)
{
  if (!(d < static_cast<float>(disparities)))
  {
    return d;
  }
  float r = d;
  if (d > 0.5f && d + 1.5f < static_cast<float>(disparities))
  {
    const int i = static_cast<int>(d);
    r = subPixelFromSums(i, static_cast<float>(sums[i - 1]), static_cast<float>(sums[i]),
                         static_cast<float>(sums[i + 1]));
  }
  return r + minDisparity;
}

// Disparity and confidence of one pixel after filling: interior pixels of
// confidence 0 take the mean of the qualifying horizontal and vertical
// neighbour pairs (both confidences above 0, disparities at most 2 apart).
struct FilledPixel
{
  float disparity;
  float confidence;
};

QZ_HOST_DEVICE inline FilledPixel fillPixel(const float* confidence, const float* disparity, int width, int height,
                                            int x, int y)
{
  const unsigned long p = static_cast<unsigned long>(y) * width + x;
  FilledPixel out = {disparity[p], confidence[p]};
  if (!(confidence[p] == 0.0f) || x < 1 || y < 1 || x > width - 2 || y > height - 2)
  {
    return out;
  }

  float sumD = 0.0f;
  float sumC = 0.0f;
  int n = 0;
  const unsigned long pairs[2][2] = {{p - 1, p + 1}, {p - width, p + width}};
  for (int k = 0; k < 2; k++)
  {
    const unsigned long a = pairs[k][0];
    const unsigned long b = pairs[k][1];
    if (confidence[a] > 0.0f && confidence[b] > 0.0f && fabsf(disparity[a] - disparity[b]) <= 2.0f)
    {
      sumD += disparity[a] + disparity[b];
      sumC += confidence[a] + confidence[b];
      n += 2;
    }
  }
  if (n > 0)
  {
    out.disparity = sumD / static_cast<float>(n);
    out.confidence = sumC / static_cast<float>(n);
  }
  return out;
}

// Error plane of the result: 0.5 for every finite disparity, else 0.
QZ_HOST_DEVICE inline float resultError(float d)
{
  return fabsf(d) <= 3.4028235e38f ? 0.5f : 0.0f;
}

}
