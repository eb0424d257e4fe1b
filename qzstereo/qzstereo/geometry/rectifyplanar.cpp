/*
 * Builds the rectified frame of a camera pair and maps pixels between it and one camera's image.
 * Both classes take rotation, focal length and size from the same helpers, so with equal arguments
 * their mappings are inverse to each other: RectifyPlanar turns a rectified pixel into a ray and
 * projects it into the camera, UnrectifyPlanar reconstructs the ray of a camera pixel and
 * intersects it with the rectified image plane.
 */
#include <qzstereo/geometry/rectifyplanar.h>

#include <gutil/exception.h>

#include <cmath>

namespace qzstereo
{

namespace
{

typedef gmath::SMatrix<double, 3, 3> Matrix;
typedef gmath::SVector<double, 3> Vector;

double meanFocalLength(const gmath::PinholeCamera& camera)
{
  return (camera.getA()[0][0] + camera.getA()[1][1]) / 2;
}

// Rotation from rectified into the coordinates of the left (useLeft) or
// right camera; also the baseline.
Matrix getPairRotation(const gmath::PinholeCamera& left, const gmath::PinholeCamera& right, bool useLeft,
                       double& baseline)
{
  // Baseline in left camera coordinates; the transpose of getR() turns the world offset into them.
  const Vector b = gmath::transpose(left.getR()) * (right.getT() - left.getT());
  const double bx = b[0];
  const double by = b[1];
  const double bz = b[2];
  const double length = std::sqrt(bx * bx + by * by + bz * bz);
  const double rho = std::sqrt(bx * bx + by * by);
  // The negated comparisons also reject NaN, and rho must not be 0 because it is a divisor below.
  if (!(length > 0) || !(rho > 0) || !std::isfinite(length))
  {
    throw gutil::InvalidArgumentException(
      "RectifyPlanar: The camera centres coincide or the baseline runs along the optical axis");
  }

  // The columns are the rectified axes: x along b, y perpendicular to b and to the left optical
  // axis, z their cross product. For b = (3, 0, 4), length 5 and rho 3 give (0.6, 0, 0.8), (0, 1,
  // 0) and (-0.8, 0, 0.6).
  Matrix m;
  m[0][0] = bx / length;
  m[0][1] = -by / rho;
  m[0][2] = -bx * bz / (rho * length);
  m[1][0] = by / length;
  m[1][1] = bx / rho;
  m[1][2] = -by * bz / (rho * length);
  m[2][0] = bz / length;
  m[2][1] = 0;
  m[2][2] = rho / length;

  baseline = length;
  if (!useLeft)
  {
    // Goes on from left camera over world to right camera coordinates, so the rectified axes stay
    // those of the left case.
    m = (gmath::transpose(right.getR()) * left.getR()) * m;
  }
  return m;
}

double getPairFocalLength(const gmath::PinholeCamera& left, const gmath::PinholeCamera& right, double f)
{
  // Averages both cameras whichever one is rectified, so both images get the same scale.
  return f > 0 ? f : (meanFocalLength(left) + meanFocalLength(right)) / 2;
}

long getSize(long size, long cameraSize)
{
  return size >= 1 ? size : cameraSize;
}

}

RectifyPlanar::RectifyPlanar() : targetWidth(0), targetHeight(0), f(0), baseline(0)
{ }

RectifyPlanar::RectifyPlanar(const gmath::PinholeCamera& left, const gmath::PinholeCamera& right, bool useLeft,
                             long width, long height, double fl) :
  camera(useLeft ? left : right), baseline(0)
{
  rotation = getPairRotation(left, right, useLeft, baseline);
  f = getPairFocalLength(left, right, fl);
  targetWidth = getSize(width, camera.getWidth());
  targetHeight = getSize(height, camera.getHeight());
}

RectifyPlanar::RectifyPlanar(const gmath::PinholeCamera& c, const gmath::SMatrix<double, 3, 3>& r, long width,
                             long height, double fl) :
  camera(c),
  rotation(r),
  targetWidth(getSize(width, c.getWidth())),
  targetHeight(getSize(height, c.getHeight())),
  f(fl > 0 ? fl : meanFocalLength(c)),
  baseline(0)
{ }

RectifyPlanar::~RectifyPlanar() = default;

void RectifyPlanar::getSourcePixel(float& x, float& y, long i, long k) const
{
  // Pixel centres lie at + 0.5: with a width of 640, columns 319 and 320 give -0.5 and 0.5.
  const Vector d(i + 0.5 - targetWidth / 2.0, k + 0.5 - targetHeight / 2.0, f);
  gmath::SVector<double, 2> p;
  camera.projectPointLocal(p, rotation * d);
  x = static_cast<float>(p[0]);
  y = static_cast<float>(p[1]);
}

UnrectifyPlanar::UnrectifyPlanar(const gmath::PinholeCamera& left, const gmath::PinholeCamera& right, bool useLeft,
                                 long width, long height, double fl) :
  camera(useLeft ? left : right), baseline(0)
{
  // The transpose of a rotation is its inverse, here from camera into rectified coordinates.
  rotation = gmath::transpose(getPairRotation(left, right, useLeft, baseline));
  f = getPairFocalLength(left, right, fl);
  rectifiedWidth = getSize(width, camera.getWidth());
  rectifiedHeight = getSize(height, camera.getHeight());
}

UnrectifyPlanar::~UnrectifyPlanar() = default;

void UnrectifyPlanar::getSourcePixel(float& x, float& y, long i, long k) const
{
  Vector r;
  camera.reconstructLocal(r, gmath::SVector<double, 2>(i + 0.5, k + 0.5));
  const Vector q = rotation * r;
  // Dividing by q[2] makes the length of r irrelevant.
  x = static_cast<float>(rectifiedWidth / 2.0 + f * q[0] / q[2]);
  y = static_cast<float>(rectifiedHeight / 2.0 + f * q[1] / q[2]);
}

}
