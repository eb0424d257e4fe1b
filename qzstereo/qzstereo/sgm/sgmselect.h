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
// are not interpolated.
float getSubPixelDisparity(const unsigned short* S, int i, unsigned short m, int D);

// 0.5 + 0.0625 for every one of the eight winners within 1 of r.
float getConfidence(int r, const unsigned short* winners);

// Writes disparity minDisparity + sub-pixel position, the confidence of the
// eight path winners and the error 0.5 into pixel (x, y) of result.
void selectDisparity(gimage::Image<float>& result, long x, long y, const unsigned short* S, int D,
                     const unsigned short* winners, int minDisparity);

// Invalidates the pixels of result row y whose disparity d is not finite,
// is limit - 1 or more, or differs by more than 1.5 from the right-image
// disparity at the matching column (right row column outside: invalid).
void checkLeftRightRow(const MatchingCost& cost, gimage::Image<float>& result, long y,
                       const gimage::Image<float>& right, int limit);

}
