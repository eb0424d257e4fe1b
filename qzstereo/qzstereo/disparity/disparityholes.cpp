#include <qzstereo/disparity/disparityholes.h>
#include <qzstereo/disparity/disparity_check.h>
#include <qzstereo/sgm/matchresult.h>

#include <cmath>

namespace qzstereo
{

bool fillDisparityHoles(gimage::Image<float>& result)
{
  requireMatchResult(result, "fillDisparityHoles()");
  const long width = result.getWidth();
  const long height = result.getHeight();
  if (height < 3 || width < 3)
  {
    return false;
  }

  float* const* D = result[disparityPlane];
  float* const* C = result[confidencePlane];
  float* const* E = result[errorPlane];
  bool filled = false;
  for (long y = 1; y + 1 < height; y++)
  {
    for (long x = 1; x + 1 < width; x++)
    {
      if (isValidDisparity(D[y][x]))
      {
        continue;
      }

      float sumD = 0, sumC = 0, sumE = 0;
      int n = 0;
      const float l = D[y][x - 1];
      const float r = D[y][x + 1];
      if (isValidDisparity(l) && isValidDisparity(r) && std::fabs(l - r) <= 2.0f)
      {
        sumD = r + l;
        sumC = C[y][x + 1] + C[y][x - 1];
        sumE = E[y][x + 1] + E[y][x - 1];
        n = 2;
      }
      const float u = D[y - 1][x];
      const float b = D[y + 1][x];
      if (isValidDisparity(u) && isValidDisparity(b) && std::fabs(u - b) <= 2.0f)
      {
        sumD += b + u;
        sumC += C[y + 1][x] + C[y - 1][x];
        sumE += E[y + 1][x] + E[y - 1][x];
        n += 2;
      }
      if (n > 0)
      {
        const float k = static_cast<float>(n);
        D[y][x] = sumD / k;
        C[y][x] = sumC / k;
        E[y][x] = sumE / k;
        filled = true;
      }
    }
  }
  return filled;
}

}
