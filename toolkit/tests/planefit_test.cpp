/*
 * Fits z = a*x + b*y + c to points collected with add, and reads the plane back as a unit normal
 * and a distance. Infinite coefficients mark a plane that isn't computed, or can't be.
 */
#include <gmath/fitting/planefit.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using V3=gmath::SVector<double, 3>;

TEST(PlaneFit, FitsPlaneAndNormal)
{
  PlaneFit fit;
  EXPECT_TRUE(std::isinf(fit.a));

  // The points lie exactly on z = 2x + 3y + 1.
  fit.add(0, 0, 1);
  fit.add(1, 0, 3);
  fit.add(0, 1, 4);
  fit.add(1, 1, 6);
  EXPECT_EQ(4, fit.n);
  EXPECT_TRUE(std::isinf(fit.a));

  V3 normal;
  // getPlane computes the pending fit itself. Writing the plane as -2x - 3y + z = 1 and dividing
  // by sqrt(14) gives the normal and d.
  const double d=fit.getPlane(normal);
  EXPECT_NEAR(2, fit.a, 1e-12);
  EXPECT_NEAR(3, fit.b, 1e-12);
  EXPECT_NEAR(1, fit.c, 1e-12);

  const double m=std::sqrt(14.0);
  EXPECT_NEAR(-2/m, normal[0], 1e-12);
  EXPECT_NEAR(-3/m, normal[1], 1e-12);
  EXPECT_NEAR(1/m, normal[2], 1e-12);
  EXPECT_NEAR(1/m, d, 1e-12);

  // A new point discards the solution, so old coefficients can't be mistaken for current ones.
  fit.add(2, 2, 11);
  EXPECT_TRUE(std::isinf(fit.a));
  fit.compute();
  EXPECT_NEAR(2, fit.a, 1e-9);

  fit.clear();
  EXPECT_EQ(0, fit.n);
  EXPECT_EQ(0, fit.sxx);
  EXPECT_TRUE(std::isinf(fit.c));
}

TEST(PlaneFit, DegenerateInputStaysNotFitted)
{
  PlaneFit two;
  two.add(0, 0, 0);
  two.add(1, 0, 1);
  two.compute();
  EXPECT_TRUE(std::isinf(two.a));

  // Points on one line leave the tilt around it open.
  PlaneFit line;
  line.add(0, 0, 0);
  line.add(1, 1, 1);
  line.add(2, 2, 2);
  line.compute();
  EXPECT_TRUE(std::isinf(line.a));

  V3 normal;
  EXPECT_FALSE(std::isfinite(line.getPlane(normal)));
  EXPECT_FALSE(std::isfinite(normal[0]));

  // These points span the vertical plane y = 0, which has no form z = f(x, y).
  PlaneFit flat(V3(0, 0, 0), V3(1, 0, 0), V3(2, 0, 5));
  EXPECT_TRUE(std::isinf(flat.a));
}

TEST(PlaneFit, ThroughThreePoints)
{
  PlaneFit fit(V3(0, 0, 1), V3(1, 0, 3), V3(0, 1, 4));
  EXPECT_DOUBLE_EQ(2, fit.a);
  EXPECT_DOUBLE_EQ(3, fit.b);
  EXPECT_DOUBLE_EQ(1, fit.c);
  // This constructor sets the coefficients without counting its points.
  EXPECT_EQ(0, fit.n);

  V3 normal;
  EXPECT_NEAR(1/std::sqrt(14.0), fit.getPlane(normal), 1e-12);
}

}
