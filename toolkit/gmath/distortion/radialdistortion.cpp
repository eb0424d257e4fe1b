/*
 * Holds the coefficients of a radial lens model in k and scales each point by a polynomial in its
 * squared radius. NAMES, k and the parameter index share one order, so loading, saving and index
 * access agree.
 */
#include <gmath/distortion/radialdistortion.h>
#include <gmath/distortion/distortionparameters.h>

#include <algorithm>

namespace gmath
{

namespace
{

const char *const NAMES[]={"k1", "k2", "k3"};
const int COUNT=3;

}

// A request for 5 terms gives n=3, and -1 gives n=0.
RadialDistortion::RadialDistortion(int _n) : n(std::max(0, std::min(_n, 3))), k{0, 0, 0}
{ }

RadialDistortion::RadialDistortion(const gutil::Properties &prop, int id)
{
  readDistortionParameters(prop, id, NAMES, k, COUNT);
  n=countRadialTerms(k);
}

Distortion *RadialDistortion::clone() const
{
  return new RadialDistortion(*this);
}

int RadialDistortion::countParameter() const
{
  return n;
}

double RadialDistortion::getParameter(int i) const
{
  checkDistortionIndex(i, COUNT);
  return k[i];
}

void RadialDistortion::setParameter(int i, double v)
{
  checkDistortionIndex(i, COUNT);
  // n stays as it was, so countParameter does not follow a coefficient set here.
  k[i]=v;
}

void RadialDistortion::transform(double &xd, double &yd, double x, double y) const
{
  // With k1=0.1 and the rest 0, (1, 2) has r^2=5 and f=1.5, which gives (1.5, 3).
  const double f=radialPolynomial(x*x+y*y, k);
  xd=x*f;
  yd=y*f;
}

void RadialDistortion::invTransform(double &x, double &y, double xd, double yd) const
{
  invertRadialTangential(x, y, xd, yd, 0, 0, k);
}

void RadialDistortion::getProperties(gutil::Properties &prop, int id) const
{
  writeDistortionParameters(prop, id, NAMES, k, COUNT);
}

void RadialDistortion::cleanProperties(gutil::Properties &prop, int id) const
{
  eraseDistortionParameters(prop, id, NAMES, COUNT);
}

}
