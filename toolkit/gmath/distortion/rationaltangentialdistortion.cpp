/*
 * Applies a radial factor that is a quotient of two polynomials, plus tangential terms, with all
 * coefficients in par. The shared helpers take par as a bare array, so its order must match NAMES
 * and what rationalTangential expects. There is no separate term count: the number of parameters
 * is fixed.
 */
#include <gmath/distortion/rationaltangentialdistortion.h>
#include <gmath/distortion/distortionparameters.h>

namespace gmath
{

namespace
{

// The position of a name is its index in par and its parameter number; reordering one without the
// other would load values into the wrong terms.
const char *const NAMES[]={"p1", "p2", "k1", "k2", "k3", "k4", "k5", "k6"};
const int COUNT=8;

}

RationalTangentialDistortion::RationalTangentialDistortion() : par{0, 0, 0, 0, 0, 0, 0, 0}
{ }

RationalTangentialDistortion::RationalTangentialDistortion(const gutil::Properties &prop,
                                                           int id)
{
  readDistortionParameters(prop, id, NAMES, par, COUNT);
}

bool RationalTangentialDistortion::hasRationalTerms() const
{
  // The denominator coefficients k4 ... k6 are at indices 5 ... 7; while they are all 0 the
  // denominator is 1.
  return anyNonZero(par+5, 3);
}

Distortion *RationalTangentialDistortion::clone() const
{
  return new RationalTangentialDistortion(*this);
}

int RationalTangentialDistortion::countParameter() const
{
  return COUNT;
}

double RationalTangentialDistortion::getParameter(int i) const
{
  checkDistortionIndex(i, COUNT);
  return par[i];
}

void RationalTangentialDistortion::setParameter(int i, double v)
{
  checkDistortionIndex(i, COUNT);
  par[i]=v;
}

void RationalTangentialDistortion::transform(double &xd, double &yd, double x, double y) const
{
  rationalTangential(xd, yd, x, y, par);
}

void RationalTangentialDistortion::invTransform(double &x, double &y, double xd,
                                                double yd) const
{
  // The inverse gets the whole object instead of coefficients, unlike the purely polynomial
  // models.
  invertByDifferences(*this, x, y, xd, yd);
}

void RationalTangentialDistortion::getProperties(gutil::Properties &prop, int id) const
{
  writeDistortionParameters(prop, id, NAMES, par, COUNT);
}

void RationalTangentialDistortion::cleanProperties(gutil::Properties &prop, int id) const
{
  eraseDistortionParameters(prop, id, NAMES, COUNT);
}

}
