/*
 * Combines the radial polynomial with two tangential terms, all kept in the single array par. The
 * tangential pair comes first and the radial coefficients start at par+2, an offset that the
 * constructor, the tests and both transforms rely on. NAMES follows the same order.
 */
#include <gmath/distortion/radialtangentialdistortion.h>
#include <gmath/distortion/distortionparameters.h>

#include <algorithm>

namespace gmath
{

namespace
{

const char *const NAMES[]={"p1", "p2", "k1", "k2", "k3"};
const int COUNT=5;

}

RadialTangentialDistortion::RadialTangentialDistortion(int _n)
  : n(std::max(0, std::min(_n, 3))), par{0, 0, 0, 0, 0}
{ }

RadialTangentialDistortion::RadialTangentialDistortion(const gutil::Properties &prop, int id)
{
  readDistortionParameters(prop, id, NAMES, par, COUNT);
  // Counts radial terms alone: if p1 is the sole non-zero value, n is 0 and countParameter returns
  // 2.
  n=countRadialTerms(par+2);
}

bool RadialTangentialDistortion::hasTangential() const
{
  return anyNonZero(par, 2);
}

bool RadialTangentialDistortion::hasRadial() const
{
  return anyNonZero(par+2, 3);
}

Distortion *RadialTangentialDistortion::clone() const
{
  return new RadialTangentialDistortion(*this);
}

int RadialTangentialDistortion::countParameter() const
{
  return n+2;
}

double RadialTangentialDistortion::getParameter(int i) const
{
  // The index is checked against the five stored values, not against n+2, so terms beyond
  // countParameter can be read as well.
  checkDistortionIndex(i, COUNT);
  return par[i];
}

void RadialTangentialDistortion::setParameter(int i, double v)
{
  checkDistortionIndex(i, COUNT);
  par[i]=v;
}

void RadialTangentialDistortion::transform(double &xd, double &yd, double x, double y) const
{
  // The radial factor is computed from the undistorted point first and then handed on together
  // with p1 and p2.
  radialTangential(xd, yd, x, y, radialPolynomial(x*x+y*y, par+2), par[0], par[1]);
}

void RadialTangentialDistortion::invTransform(double &x, double &y, double xd, double yd) const
{
  invertRadialTangential(x, y, xd, yd, par[0], par[1], par+2);
}

void RadialTangentialDistortion::getProperties(gutil::Properties &prop, int id) const
{
  writeDistortionParameters(prop, id, NAMES, par, COUNT);
}

void RadialTangentialDistortion::cleanProperties(gutil::Properties &prop, int id) const
{
  eraseDistortionParameters(prop, id, NAMES, COUNT);
}

}
