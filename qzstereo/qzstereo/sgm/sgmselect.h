// Disparity selection of the CPU semi-global matcher: sub-pixel position of
// the winner of the summed path costs, confidence from the agreement of the
// eight path winners, and the left-right check of a finished result row.
#pragma once

#include <qzstereo/cost/matchingcost.h>

#include <gimage/image.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qzstereo
{

// Sub-pixel position of winner i (minimum m) of the D sums S, in
// disparity-index units, within [i - 0.5, i + 0.5]; the winners 0 and D - 1
// are not interpolated. (Inline: the matcher selects every pixel.)
inline float getSubPixelDisparity(const unsigned short* S, int i, unsigned short m, int D)
{
  float s = static_cast<float>(i);
  if (i > 0 && i + 1 < D)
  {
    const float u = static_cast<float>(static_cast<unsigned short>(S[i - 1] - m));
    const float v = static_cast<float>(static_cast<unsigned short>(S[i + 1] - m));
    if (u < v)
    {
      const float q = u / v;
      s = q * 0.5f * q + (static_cast<float>(i) - 0.5f);
    }
    else if (v < u)
    {
      const float q = v / u;
      s = (static_cast<float>(i) + 0.5f) - q * 0.5f * q;
    }
  }
  return s;
}

// 0.5 + 0.0625 for every one of the eight winners within 1 of r.
inline float getConfidence(int r, const unsigned short* winners)
{
  int n = 0;
  for (int k = 0; k < 8; k++)
  {
    const int diff = static_cast<int>(winners[k]) - r;
    n += diff >= -1 && diff <= 1 ? 1 : 0;
  }
  return 0.5f + 0.0625f * static_cast<float>(n);
}

// getConfidence of the eight winners a[0] ... a[3], b[0] ... b[3] (each at
// most 65535).
template <class T>
inline float getConfidence(int r, const T* a, const int* b)
{
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i wa;
  if (sizeof(T) == 1)
  {
    int bytes;
    std::memcpy(&bytes, a, 4);
    wa = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
  }
  else
  {
    wa = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)), zero);
  }
  const __m128i wb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  // Within 1 of r: r - 2 < w < r + 2; a lane holding -1 for each.
  const __m128i low = _mm_set1_epi32(r - 2);
  const __m128i high = _mm_set1_epi32(r + 2);
  __m128i near = _mm_add_epi32(_mm_and_si128(_mm_cmpgt_epi32(wa, low), _mm_cmpgt_epi32(high, wa)),
                               _mm_and_si128(_mm_cmpgt_epi32(wb, low), _mm_cmpgt_epi32(high, wb)));
  near = _mm_add_epi32(near, _mm_shuffle_epi32(near, 0x4e));
  near = _mm_add_epi32(near, _mm_shuffle_epi32(near, 0xb1));
  const int n = -_mm_cvtsi128_si32(near);
  return 0.5f + 0.0625f * static_cast<float>(n);
#else
  unsigned short winners[8];
  for (int k = 0; k < 4; k++)
  {
    winners[k] = a[k];
    winners[4 + k] = static_cast<unsigned short>(b[k]);
  }
  return getConfidence(r, winners);
#endif
}

// Writes disparity minDisparity + sub-pixel position, the confidence of the
// eight path winners and the error 0.5 into pixel (x, y) of result.
void selectDisparity(gimage::Image<float>& result, long x, long y, const unsigned short* S, int D,
                     const unsigned short* winners, int minDisparity);

// Invalidates the pixels of result row y whose disparity d is not finite,
// is limit - 1 or more, or differs by more than 1.5 from the right-image
// disparity at the matching column (right row column outside: invalid).
void checkLeftRightRow(const MatchingCost& cost, gimage::Image<float>& result, long y,
                       const gimage::Image<float>& right, int limit);

// The same with the right-image disparities of the row given as winner
// indices: column x holds minDisparity + winners[x * stride] (bytes or 16-bit
// values), the row as wide as the result.
void checkLeftRightRow(const MatchingCost& cost, gimage::Image<float>& result, long y,
                       const unsigned char* winners, long stride, int minDisparity, int limit);
void checkLeftRightRow(const MatchingCost& cost, gimage::Image<float>& result, long y,
                       const unsigned short* winners, long stride, int minDisparity, int limit);

}
