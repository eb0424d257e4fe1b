#ifndef GMATH_DISTORTIONPARAMETERS_H
#define GMATH_DISTORTIONPARAMETERS_H

#include <gutil/properties.h>

namespace gmath
{

/** Reads the named coefficients of camera id; missing keys give 0. */
void readDistortionParameters(const gutil::Properties &prop, int id, const char *const names[],
                              double values[], int count);

/** Writes the named coefficients of camera id, replacing present values. */
void writeDistortionParameters(gutil::Properties &prop, int id, const char *const names[],
                               const double values[], int count);

/** Erases the named coefficients of camera id. */
void eraseDistortionParameters(gutil::Properties &prop, int id, const char *const names[],
                               int count);

/** Throws gutil::InvalidArgumentException unless 0 <= i < count. */
void checkDistortionIndex(int i, int count);

/** True if one of the values is not 0 (NaN counts as not 0). */
bool anyNonZero(const double values[], int count);

/** Number of radial terms up to the last non-zero one of k1, k2, k3. */
int countRadialTerms(const double k[3]);

/** 1 + k1*r2 + k2*r2^2 + k3*r2^3. */
inline double radialPolynomial(double r2, const double k[3])
{
  return 1+r2*(k[0]+r2*(k[1]+r2*k[2]));
}

/** Radial factor f and the tangential terms p1, p2 applied to (x, y). */
inline void radialTangential(double &xd, double &yd, double x, double y, double f, double p1,
                             double p2)
{
  const double r2=x*x+y*y;
  const double xo=2*p1*x*y+x*f+p2*(2*x*x+r2);
  yd=p1*(2*y*y+r2)+y*f+2*p2*x*y;
  xd=xo;
}

/** Rational radial factor with the tangential terms; par holds p1, p2,
    k1 ... k6. */
inline void rationalTangential(double &xd, double &yd, double x, double y, const double par[8])
{
  const double r2=x*x+y*y;
  const double f=radialPolynomial(r2, par+2)/radialPolynomial(r2, par+5);
  radialTangential(xd, yd, x, y, f, par[0], par[1]);
}

/** Inverse of the radial-tangential model with the coefficients p1, p2, k
    by a fit with the analytic Jacobian. */
void invertRadialTangential(double &x, double &y, double xd, double yd, double p1, double p2,
                            const double k[3]);

/** Inverse of any model by a fit with a Jacobian by forward differences. */
class Distortion;
void invertByDifferences(const Distortion &d, double &x, double &y, double xd, double yd);

}

#endif
