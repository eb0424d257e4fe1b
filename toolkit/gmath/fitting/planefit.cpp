/*
 * Fits a plane as a height over x and y, either directly through three points or from running
 * sums, so single points are not stored. An infinite a marks the plane as not fitted; clear and
 * add set it, and getPlane then triggers the fit.
 */
#include <gmath/fitting/planefit.h>

#include <cmath>
#include <limits>

namespace
{

double det3(double a00, double a01, double a02, double a10, double a11, double a12,
            double a20, double a21, double a22)
{
  return a00*(a11*a22-a12*a21)-a01*(a10*a22-a12*a20)+a02*(a10*a21-a11*a20);
}

}

PlaneFit::PlaneFit()
{
  clear();
}

PlaneFit::PlaneFit(const gmath::SVector<double, 3> &p0, const gmath::SVector<double, 3> &p1,
                   const gmath::SVector<double, 3> &p2)
{
  clear();

  // Cramer's rule relative to p0. The points (0, 0, 1), (1, 0, 3) and (0, 1, 4) give D=1, a=2,
  // b=3, c=1.
  const double D=(p1[0]-p0[0])*(p2[1]-p0[1])-(p2[0]-p0[0])*(p1[1]-p0[1]);

  if (D != 0)
  {
    a=((p1[2]-p0[2])*(p2[1]-p0[1])-(p2[2]-p0[2])*(p1[1]-p0[1]))/D;
    b=((p1[0]-p0[0])*(p2[2]-p0[2])-(p2[0]-p0[0])*(p1[2]-p0[2]))/D;
    c=p0[2]-a*p0[0]-b*p0[1];
  }
}

void PlaneFit::clear()
{
  sx=sy=sz=0;
  sxx=sxy=sxz=0;
  syy=syz=0;
  a=b=c=std::numeric_limits<double>::infinity();
  n=0;
}

void PlaneFit::add(double x, double y, double z)
{
  sx+=x;
  sy+=y;
  sz+=z;
  sxx+=x*x;
  sxy+=x*y;
  sxz+=x*z;
  syy+=y*y;
  syz+=y*z;
  n++;
  // Also discards a plane made from three points, which are not part of the sums.
  a=std::numeric_limits<double>::infinity();
}

void PlaneFit::compute()
{
  fit();
}

void PlaneFit::fit() const
{
  if (n < 3)
  {
    return;
  }

  const double dn=n;
  // Determinant of the normal equations; below, the right side (sxz, syz, sz) replaces one column
  // for each unknown.
  const double D=det3(sxx, sxy, sx, sxy, syy, sy, sx, sy, dn);

  if (D == 0)
  {
    return;
  }

  a=det3(sxz, sxy, sx, syz, syy, sy, sz, sy, dn)/D;
  b=det3(sxx, sxz, sx, sxy, syz, sy, sx, sz, dn)/D;
  c=det3(sxx, sxy, sxz, sxy, syy, syz, sx, sy, sz)/D;
}

double PlaneFit::getPlane(gmath::SVector<double, 3> &normal) const
{
  if (!std::isfinite(a))
  {
    fit();
  }

  // Length of (-a, -b, 1), the normal of -a*x-b*y+z=c; dividing c by it gives the distance.
  const double m=std::sqrt(a*a+b*b+1);

  normal=gmath::SVector<double, 3>(-a/m, -b/m, 1/m);

  return c/m;
}
