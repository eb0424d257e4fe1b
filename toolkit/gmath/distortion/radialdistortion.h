#ifndef GMATH_RADIALDISTORTION_H
#define GMATH_RADIALDISTORTION_H

#include <gmath/distortion/distortion.h>

namespace gmath
{

/**
  Polynomial radial distortion: (x, y) * (1 + k1*r^2 + k2*r^4 + k3*r^6).
  Parameters 0 ... 2 are k1 ... k3; only the first n count for
  countParameter, but transform always uses all three.
*/
class RadialDistortion : public Distortion
{
  public:

    /** All coefficients 0; n is limited to 0 ... 3. */
    explicit RadialDistortion(int n);

    /** Reads k1 ... k3 of camera id; n is the number of terms up to the last
        non-zero one. */
    RadialDistortion(const gutil::Properties &prop, int id);

    Distortion *clone() const override;
    int countParameter() const override;
    double getParameter(int i) const override;
    void setParameter(int i, double v) override;
    void transform(double &xd, double &yd, double x, double y) const override;
    void invTransform(double &x, double &y, double xd, double yd) const override;
    void getProperties(gutil::Properties &prop, int id) const override;
    void cleanProperties(gutil::Properties &prop, int id) const override;

  private:

    int n;
    double k[3];
};

}

#endif
