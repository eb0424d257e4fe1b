#ifndef GMATH_RADIALTANGENTIALDISTORTION_H
#define GMATH_RADIALTANGENTIALDISTORTION_H

#include <gmath/distortion/distortion.h>

namespace gmath
{

/**
  Polynomial radial distortion (k1 ... k3) with the tangential terms p1, p2.
  Parameters: 0 p1, 1 p2, 2 ... 4 k1 ... k3; countParameter is n + 2, while
  transform always uses all three radial terms.
*/
class RadialTangentialDistortion : public Distortion
{
  public:

    /** All coefficients 0; n is limited to 0 ... 3. */
    explicit RadialTangentialDistortion(int n);

    /** Reads p1, p2, k1 ... k3 of camera id; n is the number of radial terms
        up to the last non-zero one. */
    RadialTangentialDistortion(const gutil::Properties &prop, int id);

    /** Whether p1 or p2 is not 0. */
    bool hasTangential() const;

    /** Whether one of k1 ... k3 is not 0. */
    bool hasRadial() const;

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
    double par[5];
};

}

#endif
