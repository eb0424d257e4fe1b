#ifndef GMATH_RATIONALTANGENTIALDISTORTION_H
#define GMATH_RATIONALTANGENTIALDISTORTION_H

#include <gmath/distortion/distortion.h>

namespace gmath
{

/**
  Rational radial distortion (1 + k1*r^2 + k2*r^4 + k3*r^6) /
  (1 + k4*r^2 + k5*r^4 + k6*r^6) with the tangential terms p1, p2.
  Parameters: 0 p1, 1 p2, 2 ... 7 k1 ... k6.
*/
class RationalTangentialDistortion : public Distortion
{
  public:

    RationalTangentialDistortion();

    /** Reads p1, p2, k1 ... k6 of camera id. */
    RationalTangentialDistortion(const gutil::Properties &prop, int id);

    /** Whether one of k4 ... k6 is not 0. */
    bool hasRationalTerms() const;

    Distortion *clone() const override;
    int countParameter() const override;
    double getParameter(int i) const override;
    void setParameter(int i, double v) override;
    void transform(double &xd, double &yd, double x, double y) const override;
    void invTransform(double &x, double &y, double xd, double yd) const override;
    void getProperties(gutil::Properties &prop, int id) const override;
    void cleanProperties(gutil::Properties &prop, int id) const override;

  private:

    double par[8];
};

}

#endif
