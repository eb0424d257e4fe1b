#ifndef GMATH_RATIONALTANGENTIALTHINPRISMDISTORTION_H
#define GMATH_RATIONALTANGENTIALTHINPRISMDISTORTION_H

#include <gmath/distortion/distortion.h>

namespace gmath
{

/**
  Rational radial distortion with the tangential terms p1, p2 and the thin
  prism terms s1*r^2 + s2*r^4 (added to x) and s3*r^2 + s4*r^4 (added to y).
  Parameters: 0 p1, 1 p2, 2 ... 7 k1 ... k6, 8 ... 11 s1 ... s4.
*/
class RationalTangentialThinPrismDistortion : public Distortion
{
  public:

    RationalTangentialThinPrismDistortion();

    /** Reads p1, p2, k1 ... k6, s1 ... s4 of camera id. */
    RationalTangentialThinPrismDistortion(const gutil::Properties &prop, int id);

    /** Whether one of s1 ... s4 is not 0. */
    bool hasThinPrism() const;

    Distortion *clone() const override;
    int countParameter() const override;
    double getParameter(int i) const override;
    void setParameter(int i, double v) override;
    void transform(double &xd, double &yd, double x, double y) const override;
    void invTransform(double &x, double &y, double xd, double yd) const override;
    void getProperties(gutil::Properties &prop, int id) const override;
    void cleanProperties(gutil::Properties &prop, int id) const override;

  private:

    double par[12];
};

}

#endif
