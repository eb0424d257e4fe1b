/*
 * Turns the summed path costs of a pixel into a disparity, confidence and error, and later strikes
 * out the pixels of a finished row that disagree with the right image. The check reads disparities
 * that selection has already written to the same row; its three entry points differ only in how
 * they supply the right disparity of a column to one shared loop.
 */
#include <qzstereo/sgm/sgmselect.h>
#include <qzstereo/match/matchresult.h>
#include <qzstereo/sgm/sgmvector.h>

#include <cmath>
#include <limits>

namespace qzstereo
{

void selectDisparity(gimage::Image<float>& result, long x, long y, const unsigned short* S, int D,
                     const unsigned short* winners, int minDisparity)
{
  unsigned short m;
  const int i = findMinimum(S, D, m);
  const float s = getSubPixelDisparity(S, i, m, D);
  result[disparityPlane][y][x] = static_cast<float>(minDisparity) + s;
  // Rounded in index units, before minDisparity is added, because the path winners are indices
  // too: s = 6.7 gives r = 7, which winners 6 to 8 support.
  const int r = static_cast<int>(s + 0.5f);
  result[confidencePlane][y][x] = getConfidence(r, winners);
  result[errorPlane][y][x] = 0.5f;
}

namespace
{

// checkLeftRightRow with the right row's disparity of column xr from
// right(xr), for 0 <= xr < rightWidth.
template <class Right>
void checkRow(const MatchingCost& cost, gimage::Image<float>& result, long y, long rightWidth, Right right,
              int limit)
{
  const long width = result.getWidth();
  const float top = static_cast<float>(limit - 1);
  float* row = result[disparityPlane][y];
  for (long x = 0; x < width; x++)
  {
    const float d = row[x];
    bool valid = isValidDisparity(d) && d < top;
    if (valid)
    {
      const int xr = cost.getMatchingX(0, x, static_cast<int>(d + 0.5f));
      // A column outside the right row gets a disparity so far from d that the test below rejects
      // the pixel. A difference of exactly 1.5 still passes.
      const float dr = xr >= 0 && xr < rightWidth ? right(xr) : std::numeric_limits<float>::max();
      valid = !(std::fabs(d - dr) > 1.5f);
    }
    if (!valid)
    {
      invalidateMatch(result, x, y);
    }
  }
}

template <class T>
void checkWinnerRow(const MatchingCost& cost, gimage::Image<float>& result, long y, const T* winners, long stride,
                    int minDisparity, int limit)
{
  // Winners are whole indices without a sub-pixel part: minDisparity 10 and winner 5 give 15, so d
  // from 13.5 to 16.5 is kept.
  checkRow(cost, result, y, result.getWidth(),
           [=](long xr) { return static_cast<float>(minDisparity + static_cast<int>(winners[xr * stride])); },
           limit);
}

}

void checkLeftRightRow(const MatchingCost& cost, gimage::Image<float>& result, long y,
                       const gimage::Image<float>& right, int limit)
{
  // Row 0 is read whatever y is, so right must hold the disparities belonging to row y there.
  const float* rightRow = right[0][0];
  checkRow(cost, result, y, right.getWidth(), [rightRow](long xr) { return rightRow[xr]; }, limit);
}

void checkLeftRightRow(const MatchingCost& cost, gimage::Image<float>& result, long y,
                       const unsigned char* winners, long stride, int minDisparity, int limit)
{
  checkWinnerRow(cost, result, y, winners, stride, minDisparity, limit);
}

void checkLeftRightRow(const MatchingCost& cost, gimage::Image<float>& result, long y,
                       const unsigned short* winners, long stride, int minDisparity, int limit)
{
  checkWinnerRow(cost, result, y, winners, stride, minDisparity, limit);
}

}
