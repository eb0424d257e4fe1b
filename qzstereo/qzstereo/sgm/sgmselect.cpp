#include <qzstereo/sgm/sgmselect.h>
#include <qzstereo/sgm/matchresult.h>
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
  const int r = static_cast<int>(s + 0.5f);
  result[confidencePlane][y][x] = getConfidence(r, winners);
  result[errorPlane][y][x] = 0.5f;
}

void checkLeftRightRow(const MatchingCost& cost, gimage::Image<float>& result, long y,
                       const gimage::Image<float>& right, int limit)
{
  const long width = result.getWidth();
  const long rightWidth = right.getWidth();
  const float top = static_cast<float>(limit - 1);
  const float* rightRow = right[0][0];
  float* row = result[disparityPlane][y];
  for (long x = 0; x < width; x++)
  {
    const float d = row[x];
    bool valid = isValidDisparity(d) && d < top;
    if (valid)
    {
      const int xr = cost.getMatchingX(0, x, static_cast<int>(d + 0.5f));
      const float dr = xr >= 0 && xr < rightWidth ? rightRow[xr] : std::numeric_limits<float>::max();
      valid = !(std::fabs(d - dr) > 1.5f);
    }
    if (!valid)
    {
      invalidateMatch(result, x, y);
    }
  }
}

}
