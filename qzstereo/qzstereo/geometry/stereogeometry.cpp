/*
 * Propagates pixel errors to reconstructed points and distances to first order, and computes
 * centroid and spread of the space cell behind one disparity by exact integration over tetrahedra.
 * All of it rests on Z = f * t / d, with X and Y scaled by the same t / d.
 */
#include <qzstereo/geometry/stereogeometry.h>

#include <cmath>

namespace qzstereo
{

namespace
{

typedef gmath::SVector<double, 3> Vector;
typedef gmath::SMatrix<double, 3, 3> Matrix;

double det(const Vector& a, const Vector& b, const Vector& c)
{
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Products of f * delta with the derivative columns of point p (see
// getDistanceError).
void distanceTerms(double& a, double& b, double& m, const Vector& p, const Vector& delta, double t)
{
  const double X = p[0];
  const double Y = p[1];
  const double Z = p[2];
  // a belongs to u_l, b to u_r; m is the sum of the two equal v terms.
  a = ((t - X) * delta[0] * Z - delta[1] * Z * Y - delta[2] * Z * Z) / t;
  b = (delta[0] * Z * X + delta[1] * Z * Y + delta[2] * Z * Z) / t;
  m = delta[1] * Z;
}

}

Matrix getPointCovariance(const Vector& p, double f, double t)
{
  const double X = p[0];
  const double Y = p[1];
  const double Z = p[2];
  const double s = 1 / (f * t);

  // Derivatives by u_l, u_r, v_l, v_r (rows X, Y, Z).
  const double J[3][4] = {{Z * (t - X) * s, Z * X * s, 0, 0},
                          {-Z * Y * s, Z * Y * s, Z / (2 * f), Z / (2 * f)},
                          {-Z * Z * s, Z * Z * s, 0, 0}};

  Matrix C;
  for (int i = 0; i < 3; i++)
  {
    for (int j = 0; j < 3; j++)
    {
      // J times its transpose, as the errors have unit variance. For p = (0, 0, 10), f = 1000 and
      // t = 0.1 the Z row is (-1, 1, 0, 0), so the variance of Z is 2.
      C[i][j] = J[i][0] * J[j][0] + J[i][1] * J[j][1] + J[i][2] * J[j][2] + J[i][3] * J[j][3];
    }
  }
  return C;
}

double getDistanceError(const Vector& p1, const Vector& p2, double f, double t)
{
  const Vector delta = p1 - p2;
  double a1 = 0;
  double b1 = 0;
  double m1 = 0;
  double a2 = 0;
  double b2 = 0;
  double m2 = 0;
  distanceTerms(a1, b1, m1, p1, delta, t);
  distanceTerms(a2, b2, m2, p2, delta, t);
  // Each point has two v terms of m / 2, whose squares add up to m * m / 2.
  const double sum = a1 * a1 + b1 * b1 + m1 * m1 / 2 + a2 * a2 + b2 * b2 + m2 * m2 / 2;
  // Removes the factor f and normalises delta; the points must differ, or this is 0 / 0.
  return std::sqrt(sum) / (gmath::norm(delta) * f);
}

Vector getDisparityCell(Matrix& spread, long width, long height, long column, long row, double f, double t,
                        float disparity)
{
  const double x0 = column - width / 2.0;
  const double x1 = column + 1 - width / 2.0;
  const double y0 = row - height / 2.0;
  const double y1 = row + 1 - height / 2.0;
  const double g = disparity;

  auto point = [f, t](double x, double y, double d) { return Vector(x * t / d, y * t / d, f * t / d); };
  // The cell is where the left pixel's column meets a right pixel spanning x0 - g to x0 - g + 1.
  // With x0 = 0 and g = 5, corner 0 joins the edges 1 and -5 at disparity 6, corner 2 the edges 0
  // and -4 at disparity 4. The far corners divide by g - 1.
  const Vector corner[8] = {point(x1, y1, g + 1), point(x0, y1, g), point(x0, y1, g - 1), point(x1, y1, g),
                            point(x1, y0, g + 1), point(x0, y0, g), point(x0, y0, g - 1), point(x1, y0, g)};

  // Four tetrahedra cut off corners 0, 2, 5 and 7; the fifth fills the middle.
  static const int tetrahedra[5][4] = {{0, 1, 3, 4}, {1, 2, 3, 6}, {4, 5, 6, 1}, {4, 6, 7, 3}, {1, 3, 6, 4}};
  double volume = 0;
  Vector centroid;
  for (const auto& q : tetrahedra)
  {
    const Vector& a = corner[q[0]];
    const double v = std::fabs(det(corner[q[1]] - a, corner[q[2]] - a, corner[q[3]] - a)) / 6;
    const Vector mean = (corner[q[0]] + corner[q[1]] + corner[q[2]] + corner[q[3]]) * 0.25;
    volume += v;
    centroid += mean * v;
  }
  centroid /= volume;

  static const int triangles[12][3] = {{0, 1, 2}, {2, 3, 0}, {7, 6, 5}, {5, 4, 7}, {4, 5, 1}, {1, 0, 4},
                                       {1, 5, 6}, {6, 2, 1}, {2, 6, 7}, {7, 3, 2}, {4, 0, 3}, {3, 7, 4}};
  Matrix s;
  // A default matrix is the identity, so the sum must be cleared first.
  s *= 0.0;
  for (const auto& q : triangles)
  {
    const Vector a = corner[q[0]] - centroid;
    const Vector b = corner[q[1]] - centroid;
    const Vector c = corner[q[2]] - centroid;
    // Signed, unlike the volumes above: the triangles share one winding, which must be kept when
    // editing the table.
    const double d = det(a, b, c);
    for (int i = 0; i < 3; i++)
    {
      for (int j = 0; j < 3; j++)
      {
        // Second moment of the tetrahedron from the centroid to this triangle, times twelve. A box
        // edge e has variance e * e / 12, so its spread is e * e.
        s[i][j] += d * (0.2 * a[i] * a[j] + 0.1 * a[i] * b[j] + 0.1 * a[i] * c[j] + 0.1 * b[i] * a[j] +
                        0.2 * b[i] * b[j] + 0.1 * b[i] * c[j] + 0.1 * c[i] * a[j] + 0.1 * c[i] * b[j] +
                        0.2 * c[i] * c[j]);
      }
    }
  }
  spread = s / volume;
  return centroid;
}

}
