// Disparity selection of the CPU semi-global matcher: sub-pixel position of
// the winner of the summed path costs, confidence from the agreement of the
// eight path winners, and the left-right check of a finished result row.
#pragma once

#include <qzstereo/cost/matchingcost.h>

#include <gimage/image.h>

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
