/*
 * Checks the stereo error model against closed formulas and against random sampling. Point
 * covariances are compared with terms worked out from focal length f and baseline t, and distance
 * errors are checked for symmetry and growth with depth. The cell of a disparity is first bounded
 * by the depths of its neighbouring disparities. It is then rebuilt from five tetrahedra, whose
 * sampled mean and covariance must match the returned centre and spread.
 */
#include <qzstereo/geometry/stereogeometry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

typedef gmath::SMatrix<double, 3, 3> M3;
typedef gmath::SVector<double, 3> V3;

// Triple product of a, b and c; its absolute value is six times the volume of the tetrahedron they
// span from a common corner.
double det(const V3& a, const V3& b, const V3& c)
{
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

}

TEST(StereoGeometry, PointCovariance)
{
  const double f = 800;
  const double t = 0.1;
  const double s = 1 / (f * t);
  const V3 points[] = {V3(0.05, 0.2, 2.0), V3(-0.3, 0.1, 1.2), V3(0.7, -0.4, 4.5)};
  for (const V3& p : points)
  {
    const M3 C = qzstereo::getPointCovariance(p, f, t);
    const double X = p[0];
    const double Z = p[2];
    EXPECT_NEAR(Z * Z * Z * s * s * (2 * X - t), C[0][2], 1e-15);
    // For the first point, with Z = 2 and f * t = 80, this is 2 * 16 / 6400 = 0.005.
    EXPECT_NEAR(2 * Z * Z * Z * Z / (f * f * t * t), C[2][2], 1e-15);
    for (int i = 0; i < 3; i++)
    {
      EXPECT_GT(C[i][i], 0);
      for (int j = 0; j < 3; j++)
      {
        EXPECT_DOUBLE_EQ(C[i][j], C[j][i]);
      }
    }
  }
  // The X-Z term has the factor 2 * X - t, so it vanishes midway between the cameras, at X = t /
  // 2.
  EXPECT_NEAR(0, qzstereo::getPointCovariance(V3(t / 2, 0.3, 3), f, t)[0][2], 1e-18);
}

TEST(StereoGeometry, DistanceErrorIsSymmetric)
{
  const V3 a(0.1, 0.2, 2.0);
  const V3 b(-0.2, 0.25, 2.6);
  const double e = qzstereo::getDistanceError(a, b, 800, 0.1);
  EXPECT_GT(e, 0);
  EXPECT_DOUBLE_EQ(e, qzstereo::getDistanceError(b, a, 800, 0.1));
  // Farther away, the same distance is less certain.
  EXPECT_GT(qzstereo::getDistanceError(a * 2.0, b * 2.0, 800, 0.1), e);
}

TEST(StereoGeometry, DisparityCell)
{
  const double f = 700;
  const double t = 0.12;
  const float disparities[] = {3.0f, 20.5f, 100.0f};
  for (float g : disparities)
  {
    M3 spread;
    const V3 c = qzstereo::getDisparityCell(spread, 640, 480, 400, 100, f, t, g);
    // Depth is f * t / disparity, here 84 / g: for g = 3 the centre must lie between 84 / 4 = 21
    // and 84 / 2 = 42.
    EXPECT_GT(c[2], f * t / (g + 1));
    EXPECT_LT(c[2], f * t / (g - 1));
    for (int i = 0; i < 3; i++)
    {
      EXPECT_GT(spread[i][i], 0);
      for (int j = 0; j < 3; j++)
      {
        EXPECT_NEAR(spread[i][j], spread[j][i], 1e-12 * std::fabs(spread[i][i]));
      }
    }
  }

  // The spread is twelve times the covariance of points spread evenly over
  // the cell (sampled through the same five tetrahedra).
  const double g = 4.0;
  const double x0 = 400 - 320.0;
  const double x1 = x0 + 1;
  const double y0 = 100 - 240.0;
  const double y1 = y0 + 1;
  auto point = [f, t](double x, double y, double d) { return V3(x * t / d, y * t / d, f * t / d); };
  // The cell is slanted: its disparities run from g - 1 to g at the left edge x0 and from g to g +
  // 1 at the right edge x1. Corners 4 to 7 repeat 0 to 3 at y0.
  const V3 corner[8] = {point(x1, y1, g + 1), point(x0, y1, g), point(x0, y1, g - 1), point(x1, y1, g),
                        point(x1, y0, g + 1), point(x0, y0, g), point(x0, y0, g - 1), point(x1, y0, g)};
  const int tetrahedra[5][4] = {{0, 1, 3, 4}, {1, 2, 3, 6}, {4, 5, 6, 1}, {4, 6, 7, 3}, {1, 3, 6, 4}};
  double volume[5];
  double total = 0;
  for (int n = 0; n < 5; n++)
  {
    const V3& a = corner[tetrahedra[n][0]];
    // The corner order gives determinants of either sign, hence the absolute value.
    volume[n] = std::fabs(det(corner[tetrahedra[n][1]] - a, corner[tetrahedra[n][2]] - a, corner[tetrahedra[n][3]] - a)) / 6;
    total += volume[n];
  }
  EXPECT_GT(total, 0);

  std::mt19937 random(5);
  std::uniform_real_distribution<double> u(0, 1);
  const int samples = 200000;
  std::vector<V3> points;
  points.reserve(samples);
  V3 mean;
  for (int s = 0; s < samples; s++)
  {
    double pick = u(random) * total;
    int n = 0;
    // Picks a tetrahedron with probability proportional to its volume, which keeps the density
    // even over the cell. The bound n < 4 keeps rounding from running past the last one.
    while (n < 4 && pick > volume[n])
    {
      pick -= volume[n];
      n++;
    }
    // Uniform point of a tetrahedron from sorted barycentric coordinates.
    double r[3] = {u(random), u(random), u(random)};
    // Sorted cuts split the unit interval into four weights that sum to 1: 0.2, 0.5, 0.9 give 0.2,
    // 0.3, 0.4, 0.1.
    std::sort(r, r + 3);
    const double b[4] = {r[0], r[1] - r[0], r[2] - r[1], 1 - r[2]};
    V3 p;
    for (int k = 0; k < 4; k++)
    {
      p += corner[tetrahedra[n][k]] * b[k];
    }
    points.push_back(p);
    mean += p;
  }
  mean /= static_cast<double>(samples);

  M3 spread;
  const V3 c = qzstereo::getDisparityCell(spread, 640, 480, 400, 100, f, t, static_cast<float>(g));
  for (int i = 0; i < 3; i++)
  {
    EXPECT_NEAR(mean[i], c[i], 0.01 * std::sqrt(spread[i][i]));
    for (int j = 0; j < 3; j++)
    {
      double cov = 0;
      for (const V3& p : points)
      {
        cov += (p[i] - mean[i]) * (p[j] - mean[j]);
      }
      // An even spread over a width w has variance w * w / 12, so the factor 12 turns the variance
      // into the squared width.
      cov = 12 * cov / samples;
      EXPECT_NEAR(cov, spread[i][j], 0.02 * std::sqrt(spread[i][i] * spread[j][j])) << i << " " << j;
    }
  }
}
