/*
 * Builds 3x3 rotations from a single axis, three angles or an axis with an angle, and recovers
 * these parameters from a matrix. Angle recovery solves for several candidates, rebuilds each with
 * the three-angle builder and keeps the closest, so both must follow the same sign convention.
 * Orthonormalizing is a round trip through axis and angle. The functions share no state.
 */
#include <gmath/linalg/rotation.h>

#include <cmath>

namespace gmath
{

namespace
{

const double PI=3.14159265358979323846;

/** Brings a finite angle into the window (-pi, pi]. */
double wrapAngle(double a)
{
  if (!std::isfinite(a))
  {
    return a;
  }

  // Reducing a huge angle first keeps the loops below to a few steps.
  if (std::abs(a) > 8*PI)
  {
    a=std::fmod(a, 2*PI);
  }

  // Lifting the angle above pi before bringing it down makes -pi end as pi: -pi, pi, 3*pi, pi.
  if (a <= PI)
  {
    do a+=2*PI; while (a <= PI);
  }

  while (a > PI)
  {
    a-=2*PI;
  }

  return a;
}

/** Rotation by a in the plane of the axes i and j, turning i towards j. */
SMatrix<double, 3, 3> planeRotation(int i, int j, double a)
{
  const double c=std::cos(a), s=std::sin(a);
  // Starts as the identity, so the axis that is not turned keeps its 1.
  SMatrix<double, 3, 3> ret;

  ret[i][i]=c;
  ret[i][j]=-s;
  ret[j][i]=s;
  ret[j][j]=c;

  return ret;
}

// Sum of absolute differences over the diagonal and the elements below it.
double residual(const SMatrix<double, 3, 3> &M, const SMatrix<double, 3, 3> &R)
{
  return std::abs(M[0][0]-R[0][0])+std::abs(M[1][0]-R[1][0])+std::abs(M[1][1]-R[1][1])+
    std::abs(M[2][0]-R[2][0])+std::abs(M[2][1]-R[2][1])+std::abs(M[2][2]-R[2][2]);
}

/** The angle of a row or column from its sine term s and cosine term c,
    both scaled by 1/cb. */
double angleFrom(double s, double c, double cb, bool useSine)
{
  return useSine ? std::asin(-s/cb) : std::acos(c/cb);
}

}

SMatrix<double, 3, 3> getRotationX(double a)
{
  return planeRotation(1, 2, a);
}

SMatrix<double, 3, 3> getRotationY(double a)
{
  // The order z, x gives the right-handed sign, since a turn about y takes z towards x.
  return planeRotation(2, 0, a);
}

SMatrix<double, 3, 3> getRotationZ(double a)
{
  return planeRotation(0, 1, a);
}

SMatrix<double, 3, 3> getRotation(double a1, double a2, double a3)
{
  const double c1=std::cos(a1), s1=std::sin(a1);
  const double c2=std::cos(a2), s2=std::sin(a2);
  const double c3=std::cos(a3), s3=std::sin(a3);
  SMatrix<double, 3, 3> ret;

  ret[0][0]=c2*c3;
  ret[0][1]=-c2*s3;
  ret[0][2]=-s2;
  ret[1][0]=c1*s3-s1*s2*c3;
  ret[1][1]=c1*c3+s1*s2*s3;
  ret[1][2]=-s1*c2;
  ret[2][0]=c1*s2*c3+s1*s3;
  ret[2][1]=s1*c3-c1*s2*s3;
  ret[2][2]=c1*c2;

  return ret;
}

bool getAngles(const SMatrix<double, 3, 3> &R, double &a1, double &a2, double &a3, bool force)
{
  for (int i=0; i<3; i++)
  {
    for (int j=0; j<3; j++)
    {
      if (!std::isfinite(R[i][j]))
      {
        return false;
      }
    }
  }

  double x1, x2, x3;

  // Near 1 the cosine of the second angle vanishes and cannot serve as a divisor.
  if (std::abs(R[0][2]) < 0.9999999999)
  {
    const double b=std::asin(-R[0][2]);
    // The sine fixes the second angle only up to b or pi-b. Their cosines have opposite signs, so
    // each needs its own outer angles.
    const double bb=PI-b;
    const double cb=std::cos(b);
    const double cbb=std::cos(bb);

    // Rounding can push the sine ratio just beyond 1, outside the domain of asin; the cosine
    // elements are used then.
    const bool sx=(std::abs(R[1][2]/cb) <= 1 || std::abs(R[1][2]/cbb) <= 1);
    const double x=angleFrom(R[1][2], R[2][2], cb, sx);
    const double xx=angleFrom(R[1][2], R[2][2], cbb, sx);

    const bool sz=(std::abs(R[0][1]/cb) <= 1 || std::abs(R[0][1]/cbb) <= 1);
    const double z=angleFrom(R[0][1], R[0][0], cb, sz);
    const double zz=angleFrom(R[0][1], R[0][0], cbb, sz);

    // x and pi-x have the same sine, as do z and pi-z, which makes four combinations for each of
    // the two middle angles.
    const double cand[8][3]={
      {x, b, z}, {x, b, PI-z}, {PI-x, b, z}, {PI-x, b, PI-z},
      {xx, bb, zz}, {xx, bb, PI-zz}, {PI-xx, bb, zz}, {PI-xx, bb, PI-zz}};

    int best=0;
    double bestResidual=residual(getRotation(cand[0][0], cand[0][1], cand[0][2]), R);

    for (int i=1; i<8; i++)
    {
      const double r=residual(getRotation(cand[i][0], cand[i][1], cand[i][2]), R);

      if (r < bestResidual)
      {
        best=i;
        bestResidual=r;
      }
    }

    if (!force && bestResidual > 1e-6)
    {
      return false;
    }

    x1=cand[best][0];
    x2=cand[best][1];
    x3=cand[best][2];
  }
  else
  {
    // Here only a combination of the first and third angle is determined. With the first set to 0,
    // R[1][0] is the sine of the third and R[1][1] its cosine.
    x1=0;
    x2=(R[0][2] > 0 ? -PI/2 : PI/2);
    x3=std::asin(R[1][0]);

    // asin covers only -pi/2 to pi/2; a cosine that disagrees selects the other half.
    if (std::abs(R[1][1]-std::cos(x3)) > 1e-6)
    {
      x3=PI-x3;
    }
  }

  a1=wrapAngle(x1);
  a2=wrapAngle(x2);
  a3=wrapAngle(x3);

  return true;
}

SMatrix<double, 3, 3> getRotation(const SVector<double, 3> &axis, double angle)
{
  SMatrix<double, 3, 3> ret;
  const double n=norm(axis);

  if (!(n > 0))
  {
    return ret;
  }

  const SVector<double, 3> u=axis/n;
  const double c=std::cos(angle), s=std::sin(angle);

  for (int i=0; i<3; i++)
  {
    for (int j=0; j<3; j++)
    {
      // Symmetric part of the rotation; the sine terms after the loop add the antisymmetric part.
      ret[i][j]=(i == j ? c : 0)+(1-c)*u[i]*u[j];
    }
  }

  ret[0][1]-=s*u[2];
  ret[0][2]+=s*u[1];
  ret[1][0]+=s*u[2];
  ret[1][2]-=s*u[0];
  ret[2][0]-=s*u[1];
  ret[2][1]+=s*u[0];

  return ret;
}

double getAxisAngle(const SMatrix<double, 3, 3> &R, SVector<double, 3> &axis)
{
  // The trace of a rotation is 1+2*cos(angle), so x is the cosine.
  const double x=(R[0][0]+R[1][1]+R[2][2]-1)*0.5;

  // Angles below about 4.5e-5 also count as none, because the axis is poorly defined there.
  if (x > 0.999999999)
  {
    axis=SVector<double, 3>(1, 0, 0);
    return 0;
  }

  if (x < -0.999999999)
  {
    // At pi the differences used further down vanish, so the axis is taken from R=2*u*u^T-I.
    // Starting at the largest diagonal element keeps h away from 0: the diagonal (1, -1, -1) gives
    // h=0.5*sqrt(4)=1.
    if (R[0][0] >= R[1][1] && R[0][0] >= R[2][2])
    {
      const double h=0.5*std::sqrt(R[0][0]-R[1][1]-R[2][2]+1);
      axis=SVector<double, 3>(h, R[0][1]/(2*h), R[0][2]/(2*h));
    }
    else if (R[1][1] >= R[2][2])
    {
      const double h=0.5*std::sqrt(R[1][1]-R[0][0]-R[2][2]+1);
      axis=SVector<double, 3>(R[0][1]/(2*h), h, R[1][2]/(2*h));
    }
    else
    {
      const double h=0.5*std::sqrt(R[2][2]-R[0][0]-R[1][1]+1);
      axis=SVector<double, 3>(R[0][2]/(2*h), R[1][2]/(2*h), h);
    }

    return PI;
  }

  // For a rotation this is the unit axis times 2*sin(angle). Its length is not negative, so atan2
  // stays within 0 and pi.
  const SVector<double, 3> v(R[2][1]-R[1][2], R[0][2]-R[2][0], R[1][0]-R[0][1]);
  const double n=norm(v);

  axis=v/n;

  return std::atan2(n*0.5, x);
}

SMatrix<double, 3, 3> orthonormalize(const SMatrix<double, 3, 3> &R)
{
  SVector<double, 3> axis;
  const double angle=getAxisAngle(R, axis);

  return getRotation(axis, angle);
}

SMatrix<double, 3, 3> inv(const SMatrix<double, 3, 3> &A)
{
  const double d=A[2][0]*A[0][1]*A[1][2]+A[0][0]*A[1][1]*A[2][2]+A[1][0]*A[2][1]*A[0][2]-
    A[1][1]*A[0][2]*A[2][0]-A[0][0]*A[2][1]*A[1][2]-A[1][0]*A[2][2]*A[0][1];
  const double m=1/d;
  SMatrix<double, 3, 3> ret;

  // Element (i, j) comes from the cofactor of (j, i), hence the swapped indices.
  ret[0][0]=(A[1][1]*A[2][2]-A[2][1]*A[1][2])*m;
  ret[0][1]=(A[2][1]*A[0][2]-A[2][2]*A[0][1])*m;
  ret[0][2]=(A[0][1]*A[1][2]-A[1][1]*A[0][2])*m;
  ret[1][0]=(A[2][0]*A[1][2]-A[2][2]*A[1][0])*m;
  ret[1][1]=(A[2][2]*A[0][0]-A[0][2]*A[2][0])*m;
  ret[1][2]=(A[0][2]*A[1][0]-A[1][2]*A[0][0])*m;
  ret[2][0]=(A[1][0]*A[2][1]-A[1][1]*A[2][0])*m;
  ret[2][1]=(A[2][0]*A[0][1]-A[0][0]*A[2][1])*m;
  ret[2][2]=(A[0][0]*A[1][1]-A[1][0]*A[0][1])*m;

  return ret;
}

}
