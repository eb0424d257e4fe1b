#ifndef GMATH_PLANEFIT_H
#define GMATH_PLANEFIT_H

#include <gmath/linalg/svector.h>

/**
  Least-squares plane z = a*x + b*y + c over accumulated points, or the plane
  through three points. a = +infinity means that no plane is fitted to the
  current sums; users call compute() before evaluating the plane whenever a
  is not finite.
*/
class PlaneFit
{
  public:

    double sx, sy, sz;
    double sxx, sxy, sxz;
    double syy, syz;
    mutable double a, b, c;
    int n;

    PlaneFit();

    /** Plane through three points; not fitted when their projections onto
        the x-y plane are collinear. No point is added to the sums. */
    PlaneFit(const gmath::SVector<double, 3> &p0, const gmath::SVector<double, 3> &p1,
             const gmath::SVector<double, 3> &p2);

    /** Removes all points; no plane is fitted. */
    void clear();

    /** Adds a point; the plane must be fitted again. */
    void add(double x, double y, double z);

    /** Fits the plane to the points. With fewer than three points or a
        singular system the plane stays not fitted. */
    void compute();

    /**
      Unit normal (towards positive z) of the plane, which is fitted first if
      needed; the result d is the distance term, so that normal * p = d for
      the points p of the plane. Both are not finite when no plane can be
      fitted.
    */
    double getPlane(gmath::SVector<double, 3> &normal) const;

  private:

    void fit() const;
};

#endif
