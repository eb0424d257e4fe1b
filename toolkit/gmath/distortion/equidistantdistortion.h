#ifndef GMATH_EQUIDISTANTDISTORTION_H
#define GMATH_EQUIDISTANTDISTORTION_H

#include <gmath/distortion/distortion.h>

namespace gmath
{

/**
  Equidistant (fisheye) distortion: with r = |(x, y)| and theta = atan(r),
  the distorted radius is theta * (1 + e1*theta^2 + e2*theta^4 + e3*theta^6 +
  e4*theta^8). Points with r <= 1e-9 are not changed. Parameters 0 ... 3 are
  e1 ... e4.
*/
class EquidistantDistortion : public Distortion
{
  public:

    EquidistantDistortion();

    /** Reads e1 ... e4 of camera id. */
    EquidistantDistortion(const gutil::Properties &prop, int id);

    /** Whether one of e1 ... e4 is not 0. */
    bool hasCoefficients() const;

    Distortion *clone() const override;
    int countParameter() const override;
    double getParameter(int i) const override;
    void setParameter(int i, double v) override;
    void transform(double &xd, double &yd, double x, double y) const override;
    void invTransform(double &x, double &y, double xd, double yd) const override;
    void getProperties(gutil::Properties &prop, int id) const override;
    void cleanProperties(gutil::Properties &prop, int id) const override;

    /** Distorted radius of the undistorted radius r. */
    double distortRadius(double r) const;

  private:

    double e[4];
};

}

#endif
