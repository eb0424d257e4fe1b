#ifndef GMATH_DISTORTION_H
#define GMATH_DISTORTION_H

#include <gutil/properties.h>

namespace gmath
{

/**
  Lens distortion on normalised image coordinates (x = X/Z, y = Y/Z in the
  camera frame). This class is the interface and the identity model; the
  models derive from it. transform maps an undistorted point to its
  distorted position, invTransform maps back. Outputs come first and inputs
  are passed by value, so the same variables may be given for both.

  The coefficients are stored in properties under the keys of a camera
  (getCameraKey with the parameter names p1, p2, k1 ... k6, s1 ... s4,
  e1 ... e4).

  Const operations have no side effects; one model may serve several threads
  as long as none changes it.
*/
class Distortion
{
  public:

    virtual ~Distortion();

    /** New copy, owned by the caller. */
    virtual Distortion *clone() const;

    /** Number of parameters that a calibration optimises. */
    virtual int countParameter() const;

    /**
      Parameter with the given index (0 ... number of coefficients of the
      model - 1, in the order of the property keys). An index outside throws
      gutil::InvalidArgumentException. The identity model has no parameters:
      it gives 0 and ignores setParameter.
    */
    virtual double getParameter(int i) const;
    virtual void setParameter(int i, double v);

    virtual void transform(double &xd, double &yd, double x, double y) const;
    virtual void invTransform(double &x, double &y, double xd, double yd) const;

    /** Writes all keys of the model (zeros included) with six significant
        digits. */
    virtual void getProperties(gutil::Properties &prop, int id) const;

    /** Removes all keys of the model. */
    virtual void cleanProperties(gutil::Properties &prop, int id) const;

    /**
      Model described by the distortion keys of camera id, from the most to
      the least general: equidistant (any e), thin prism (any s), rational
      (any of k4 ... k6), radial-tangential (p1 or p2), radial (k1 ... k3).
      Returns null (not an identity model) if no key is non-zero. A value
      that is not a number throws gutil::IOException.
    */
    static Distortion *create(const gutil::Properties &prop, int id);

    /** Removes every distortion key of camera id, so that no coefficient of
        an earlier model remains. */
    static void cleanAllProperties(gutil::Properties &prop, int id);
};

}

#endif
