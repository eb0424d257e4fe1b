#include <qzstereo/sgm/sgmselect.h>
#include <qzstereo/sgm/matchresult.h>
#include <qzstereo/sgm/sgmvector.h>

#include <cmath>
#include <limits>

namespace qzstereo
{

float getSubPixelDisparity(const unsigned short* S, int i, unsigned short m, int D)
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

float getConfidence(int r, const unsigned short* winners)
{
  int n = 0;
  for (int k = 0; k < 8; k++)
  {
    const int diff = static_cast<int>(winners[k]) - r;
    if (diff >= -1 && diff <= 1)
    {
      n++;
    }
  }
  return 0.5f + 0.0625f * static_cast<float>(n);
}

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
