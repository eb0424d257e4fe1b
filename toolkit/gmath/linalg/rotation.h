#ifndef GMATH_ROTATION_H
#define GMATH_ROTATION_H

#include <gmath/linalg/smatrix.h>
#include <gmath/linalg/svector.h>

namespace gmath
{

/** Rotations by the angle a (radians) about the x, y or z axis. */
SMatrix<double, 3, 3> getRotationX(double a);
SMatrix<double, 3, 3> getRotationY(double a);
SMatrix<double, 3, 3> getRotationZ(double a);

/** The three-angle form getRotationX(a1) * getRotationY(-a2) * getRotationZ(a3). */
SMatrix<double, 3, 3> getRotation(double a1, double a2, double a3);

/**
  Inverts the three-angle form. Returns true and writes angles in (-pi, pi]
  whose rotation reproduces R. If no candidate reproduces R within 1e-6 and
  force is false, or if R holds a value that is not finite, false is
  returned and the outputs are not changed.
*/
bool getAngles(const SMatrix<double, 3, 3> &R, double &a1, double &a2, double &a3,
               bool force=false);

/** Rotation by angle about axis (of any length). A zero or not-a-number
    length gives the identity. */
SMatrix<double, 3, 3> getRotation(const SVector<double, 3> &axis, double angle);

/** Angle in [0, pi] of the rotation R; axis receives its unit axis. The
    identity gives 0 and the axis (1, 0, 0). */
double getAxisAngle(const SMatrix<double, 3, 3> &R, SVector<double, 3> &axis);

/** The proper rotation rebuilt from the axis and angle of R. */
SMatrix<double, 3, 3> orthonormalize(const SMatrix<double, 3, 3> &R);

/** Inverse by cofactors. A singular matrix gives non-finite elements. */
SMatrix<double, 3, 3> inv(const SMatrix<double, 3, 3> &A);

}

#endif
