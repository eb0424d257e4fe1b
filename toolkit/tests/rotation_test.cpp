/*
 * Checks the construction of rotation matrices from angles or an axis, the way back to angles, and
 * the orthonormalization and inversion of 3x3 matrices. Most tests go forward and back and compare
 * matrices instead of angles, because different angles can describe the same rotation. Tolerances
 * cover rounding; exact comparison is kept for results that have none.
 */
#include <gmath/linalg/rotation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using M3=gmath::SMatrix<double, 3, 3>;
using V3=gmath::SVector<double, 3>;

const double PI=3.14159265358979323846;

// Returns the largest absolute difference between elements at the same position.
double maxDiff(const M3 &a, const M3 &b)
{
  double d=0;
  for (int i=0; i<3; i++) for (int j=0; j<3; j++) d=std::max(d, std::abs(a[i][j]-b[i][j]));
  return d;
}

TEST(Rotation, SingleAxesAndThreeAngleForm)
{
  const V3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);

  // A quarter turn moves y to z, z to x and x to y, which fixes the right-handed direction of
  // rotation.
  EXPECT_LT(gmath::norm(gmath::getRotationX(PI/2)*y-z), 1e-15);
  EXPECT_LT(gmath::norm(gmath::getRotationY(PI/2)*z-x), 1e-15);
  EXPECT_LT(gmath::norm(gmath::getRotationZ(PI/2)*x-y), 1e-15);

  const double a1=0.3, a2=-0.7, a3=1.1;
  // The combined form negates the second angle: Rx(a1) * Ry(-a2) * Rz(a3). Code that composes the
  // axes itself has to do the same.
  const M3 r=gmath::getRotationX(a1)*gmath::getRotationY(-a2)*gmath::getRotationZ(a3);
  EXPECT_LT(maxDiff(r, gmath::getRotation(a1, a2, a3)), 1e-15);
}

TEST(Rotation, GetAnglesReproducesRotation)
{
  const struct { double a1, a2, a3; } cases[]={
    {0.3, -0.7, 1.1}, {0, 0, 0}, {-3, 1.4, 3}, {PI, 0.2, -PI}, {2.5, -1.5, -2.9},
  };

  for (const auto &c : cases)
  {
    const M3 r=gmath::getRotation(c.a1, c.a2, c.a3);
    // 9 lies outside the range checked below, so an angle that was left unset fails the test.
    double a1=9, a2=9, a3=9;

    ASSERT_TRUE(gmath::getAngles(r, a1, a2, a3, false)) << c.a1 << " " << c.a2 << " " << c.a3;
    EXPECT_LT(maxDiff(r, gmath::getRotation(a1, a2, a3)), 1e-6);

    for (double a : {a1, a2, a3})
    {
      EXPECT_GT(a, -PI);
      EXPECT_LE(a, PI);
    }
  }
}

TEST(Rotation, GetAnglesGimbalLock)
{
  double a1=9, a2=9, a3=9;
  // With the second angle at PI/2, the first and third turn about the same line and only their
  // difference counts. a1 is set to 0 and a3 takes 0.2 - 0.3 = -0.1.
  ASSERT_TRUE(gmath::getAngles(gmath::getRotation(0.3, PI/2, 0.2), a1, a2, a3));
  EXPECT_EQ(0, a1);
  EXPECT_NEAR(PI/2, a2, 1e-12);
  EXPECT_NEAR(-0.1, a3, 1e-9);

  ASSERT_TRUE(gmath::getAngles(gmath::getRotation(0.3, -PI/2, 0.2), a1, a2, a3));
  EXPECT_NEAR(-PI/2, a2, 1e-12);
  EXPECT_LT(maxDiff(gmath::getRotation(0.3, -PI/2, 0.2), gmath::getRotation(a1, a2, a3)), 1e-6);
}

TEST(Rotation, GetAnglesOfNoRotation)
{
  // Stretching and shearing the identity gives a matrix that isn't a rotation. The last argument
  // decides whether angles are returned for it anyway. On refusal the three outputs keep their
  // values.
  M3 m;
  m[1][1]=2;
  m[2][0]=0.5;

  double a1=9, a2=8, a3=7;
  EXPECT_FALSE(gmath::getAngles(m, a1, a2, a3, false));
  EXPECT_EQ(9, a1);
  EXPECT_EQ(8, a2);
  EXPECT_EQ(7, a3);

  EXPECT_TRUE(gmath::getAngles(m, a1, a2, a3, true));
  EXPECT_LE(a1, PI);
  EXPECT_GT(a1, -PI);
}

TEST(Rotation, GetAnglesRefusesNonFiniteInput)
{
  const double values[]={std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};

  for (double v : values)
  {
    for (int k=0; k<9; k++)
    {
      M3 m=gmath::getRotation(0.3, -0.7, 1.1);
      // k/3 is the row and k%3 the column. One non-finite element is enough for a refusal, even
      // with the last argument true.
      m[k/3][k%3]=v;

      double a1=9, a2=8, a3=7;
      EXPECT_FALSE(gmath::getAngles(m, a1, a2, a3, true)) << "element " << k << " = " << v;
      EXPECT_EQ(9, a1);
      EXPECT_EQ(8, a2);
      EXPECT_EQ(7, a3);
    }
  }
}

TEST(Rotation, AxisAngle)
{
  // The axis comes back with length 1 and the angle not negative, so -0.5 around (0, 0, 5) is
  // returned as 0.5 around (0, 0, -1). With angle 0 no axis is determined, and the x axis is
  // expected.
  const struct { V3 axis; double angle; V3 expectedAxis; double expectedAngle; } cases[]={
    {V3(0, 1, 0), PI, V3(0, 1, 0), PI},
    {V3(1, 0, 0), PI, V3(1, 0, 0), PI},
    {V3(0, 0, 1), PI, V3(0, 0, 1), PI},
    {V3(0, 0, -1), 0.5, V3(0, 0, -1), 0.5},
    {V3(0, 0, 5), -0.5, V3(0, 0, -1), 0.5},
    {V3(1, 2, 3), 1.2, V3(1, 2, 3)/std::sqrt(14.0), 1.2},
    {V3(1, 0, 0), 0, V3(1, 0, 0), 0},
  };

  for (const auto &c : cases)
  {
    const M3 r=gmath::getRotation(c.axis, c.angle);
    V3 axis;
    EXPECT_NEAR(c.expectedAngle, gmath::getAxisAngle(r, axis), 1e-9);
    EXPECT_LT(gmath::norm(axis-c.expectedAxis), 1e-7);
  }

  V3 axis(5, 5, 5);
  EXPECT_EQ(0, gmath::getAxisAngle(M3(), axis));
  EXPECT_EQ(V3(1, 0, 0), axis);
}

TEST(Rotation, AxisAngleForm)
{
  // An axis without a usable direction, zero or NaN, gives the identity and not a matrix full of
  // NaN.
  EXPECT_EQ(M3(), gmath::getRotation(V3(), 1.0));
  EXPECT_EQ(M3(), gmath::getRotation(V3(std::nan(""), 0, 0), 1.0));
  EXPECT_LT(maxDiff(gmath::getRotation(V3(0, 5, 0), 0.7), gmath::getRotation(V3(0, 1, 0), 0.7)), 1e-15);
  EXPECT_LT(maxDiff(gmath::getRotation(V3(0, 0, 1), 0.7), gmath::getRotationZ(0.7)), 1e-15);
  EXPECT_LT(maxDiff(gmath::getRotation(V3(1, 0, 0), -0.3), gmath::getRotationX(-0.3)), 1e-15);

  const M3 r=gmath::getRotation(V3(1, -2, 0.5), 2.1);
  // The transpose of a rotation is its inverse, so the product has to be the identity.
  EXPECT_LT(maxDiff(r*gmath::transpose(r), M3()), 1e-15);
}

TEST(Rotation, Orthonormalize)
{
  const M3 r=gmath::getRotation(V3(0.2, 0.3, -1), 0.8);
  M3 noisy=r;
  // The errors of 1e-4 break the right angles and unit lengths. The result must be orthonormal to
  // 1e-14 and still close to r.
  noisy[0][1]+=1e-4;
  noisy[2][2]-=1e-4;

  const M3 o=gmath::orthonormalize(noisy);
  EXPECT_LT(maxDiff(o*gmath::transpose(o), M3()), 1e-14);
  EXPECT_LT(maxDiff(o, r), 1e-3);
  EXPECT_LT(maxDiff(gmath::orthonormalize(r), r), 1e-12);
}

TEST(Rotation, Inverse)
{
  // Powers of two have exact reciprocals, so the inverse can be compared without a tolerance.
  M3 d;
  d[0][0]=2;
  d[1][1]=4;
  d[2][2]=8;

  M3 expected;
  expected[0][0]=0.5;
  expected[1][1]=0.25;
  expected[2][2]=0.125;
  EXPECT_EQ(expected, gmath::inv(d));

  // The determinant is 1 - 6 - 1.5 = -6.5, well away from zero.
  M3 a;
  a[0][1]=2;
  a[0][2]=-1;
  a[1][0]=3;
  a[2][1]=0.5;
  EXPECT_LT(maxDiff(a*gmath::inv(a), M3()), 1e-14);

  M3 s;
  // With a zero row, inv doesn't throw but returns elements that aren't finite. Callers have to
  // check for that themselves.
  s[1][1]=0;
  const M3 i=gmath::inv(s);
  bool allFinite=true;
  for (int k=0; k<9; k++) allFinite=allFinite && std::isfinite(i[k/3][k%3]);
  EXPECT_FALSE(allFinite);
}

}
