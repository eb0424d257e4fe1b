#include <gmath/linalg/smatrix.h>
#include <gmath/linalg/svector.h>

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

namespace
{

using M3=gmath::SMatrix<double, 3, 3>;
using V3=gmath::SVector<double, 3>;
using V2=gmath::SVector<double, 2>;

TEST(SMatrix, DefaultsAndRowMajorLayout)
{
  const V3 v;
  const V2 w;
  EXPECT_EQ(0, v[0]);
  EXPECT_EQ(0, v[2]);
  EXPECT_EQ(0, w[1]);

  const M3 m;
  for (int i=0; i<3; i++)
  {
    for (int j=0; j<3; j++) EXPECT_EQ(i == j ? 1 : 0, m(i, j));
  }

  M3 a;
  a[0][2]=5;
  EXPECT_EQ(5, a(0, 2));
  EXPECT_EQ(5, reinterpret_cast<const double *>(&a)[2]);
  EXPECT_EQ(sizeof(double)*9, sizeof(M3));
  EXPECT_EQ(sizeof(double)*3, sizeof(V3));
}

TEST(SMatrix, Arithmetic)
{
  const V3 a(1, 2, 3), b(4, 5, 6);

  EXPECT_EQ(V3(5, 7, 9), a+b);
  EXPECT_EQ(V3(-3, -3, -3), a-b);
  EXPECT_EQ(V3(2, 4, 6), a*2.0);
  EXPECT_EQ(V3(2, 4, 6), 2.0*a);
  EXPECT_EQ(V3(0.5, 1, 1.5), a/2.0);
  EXPECT_EQ(32, gmath::dot(a, b));
  EXPECT_EQ(5, gmath::norm(V2(3, 4)));
  EXPECT_EQ(V3(-3, 6, -3), gmath::cross(a, b));

  M3 m;
  m[0][1]=2;
  m[1][2]=3;
  m[2][0]=4;
  EXPECT_EQ(V3(5, 11, 7), m*a);

  const M3 t=gmath::transpose(m);
  EXPECT_EQ(2, t[1][0]);
  EXPECT_EQ(4, t[0][2]);

  const M3 p=m*t;
  EXPECT_EQ(5, p[0][0]);   // (1 2 0).(1 2 0)
  EXPECT_EQ(2, p[0][1]);   // (1 2 0).(0 1 3)
  EXPECT_EQ(17, p[2][2]);  // (4 0 1).(4 0 1)
  EXPECT_EQ(m, m*M3());
  EXPECT_EQ(M3()*2.0, M3()+M3());
}

TEST(SMatrix, TextFormsUseStreamFormat)
{
  M3 m;
  m[0][1]=0.123456789;

  std::ostringstream out;
  out << m << ' ' << V3(1, -2, 0.5);
  EXPECT_EQ("[1 0.123457 0; 0 1 0; 0 0 1] [1 -2 0.5]", out.str());

  std::ostringstream precise;
  precise << std::setprecision(9) << m;
  EXPECT_EQ("[1 0.123456789 0; 0 1 0; 0 0 1]", precise.str());

  std::istringstream in(out.str());
  M3 r;
  V3 v;
  in >> r >> v;
  ASSERT_FALSE(in.fail());
  EXPECT_NEAR(0.123457, r[0][1], 1e-12);
  EXPECT_EQ(V3(1, -2, 0.5), v);
}

}
