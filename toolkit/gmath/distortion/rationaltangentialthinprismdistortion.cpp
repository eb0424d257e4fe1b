/*
 * Extends the rational and tangential model by an offset that depends on the squared radius and
 * differs between x and y. The first eight entries of par have the same order as in
 * RationalTangentialDistortion, so the same helper computes that part, and the prism terms follow
 * from index 8. NAMES must keep this order too, since it ties stored properties to array
 * positions.
 */
#include <gmath/distortion/rationaltangentialthinprismdistortion.h>
#include <gmath/distortion/distortionparameters.h>

namespace gmath
{

namespace
{

const char *const NAMES[]={"p1", "p2", "k1", "k2", "k3", "k4", "k5", "k6",
                           "s1", "s2", "s3", "s4"};
const int COUNT=12;

}

RationalTangentialThinPrismDistortion::RationalTangentialThinPrismDistortion()
  : par{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
{ }

RationalTangentialThinPrismDistortion::RationalTangentialThinPrismDistortion(
  const gutil::Properties &prop, int id)
{
  readDistortionParameters(prop, id, NAMES, par, COUNT);
}

bool RationalTangentialThinPrismDistortion::hasThinPrism() const
{
  // Skips the eight rational and tangential values and tests s1 ... s4.
  return anyNonZero(par+8, 4);
}

Distortion *RationalTangentialThinPrismDistortion::clone() const
{
  return new RationalTangentialThinPrismDistortion(*this);
}

int RationalTangentialThinPrismDistortion::countParameter() const
{
  return COUNT;
}

double RationalTangentialThinPrismDistortion::getParameter(int i) const
{
  checkDistortionIndex(i, COUNT);
  return par[i];
}

void RationalTangentialThinPrismDistortion::setParameter(int i, double v)
{
  checkDistortionIndex(i, COUNT);
  par[i]=v;
}

void RationalTangentialThinPrismDistortion::transform(double &xd, double &yd, double x,
                                                      double y) const
{
  // The radius is that of the undistorted point, not of the result of rationalTangential.
  const double r2=x*x+y*y;
  double xt, yt;

  rationalTangential(xt, yt, x, y, par);
  // Factored form of s1*r^2+s2*r^4. For (1, 2), r2 is 5; with s1=0.01 and s2=0.001 x is shifted by
  // 5*(0.01+0.005)=0.075.
  xd=xt+r2*(par[8]+par[9]*r2);
  yd=yt+r2*(par[10]+par[11]*r2);
}

void RationalTangentialThinPrismDistortion::invTransform(double &x, double &y, double xd,
                                                         double yd) const
{
  invertByDifferences(*this, x, y, xd, yd);
}

void RationalTangentialThinPrismDistortion::getProperties(gutil::Properties &prop, int id) const
{
  writeDistortionParameters(prop, id, NAMES, par, COUNT);
}

void RationalTangentialThinPrismDistortion::cleanProperties(gutil::Properties &prop,
                                                            int id) const
{
  eraseDistortionParameters(prop, id, NAMES, COUNT);
}

}
