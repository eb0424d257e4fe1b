/*
 * Checks planar rectification of a camera pair against geometry worked out independently in the
 * tests. The helpers build cameras from text properties and rotations from angles, and project a
 * world point through a given rectifying rotation. The tests pass these cameras to the rectifying
 * and unrectifying mappings and compare rotation, baseline, focal length, sizes and single pixel
 * positions. Later tests cover default arguments, the empty object and baselines that must be
 * refused.
 */
#include <qzstereo/geometry/rectifyplanar.h>

#include <qzimage/warping/bufferedimagewarping.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>

namespace
{

typedef gmath::SMatrix<double, 3, 3> M3;
typedef gmath::SVector<double, 3> V3;
typedef gmath::SVector<double, 2> V2;

std::string text(const V3& v)
{
  std::ostringstream out;
  // Seventeen significant digits let a double survive the trip through text unchanged, which the
  // tolerances of 1e-15 below depend on.
  out.precision(17);
  out << "[" << v[0] << " " << v[1] << " " << v[2] << "]";
  return out.str();
}

std::string text(const M3& m)
{
  std::ostringstream out;
  out.precision(17);
  out << "[";
  for (int i = 0; i < 3; i++)
  {
    out << (i > 0 ? "; " : "") << m[i][0] << " " << m[i][1] << " " << m[i][2];
  }
  out << "]";
  return out.str();
}

// A distortion-free camera.
gmath::PinholeCamera camera(const M3& A, const M3& R, const V3& T, long width, long height)
{
  // The number in the property keys and the 0 given to the constructor have to agree, as they
  // select the same camera.
  gutil::Properties prop;
  prop.putString("camera.0.A", text(A));
  prop.putString("camera.0.R", text(R));
  prop.putString("camera.0.T", text(T));
  prop.putString("camera.0.width", std::to_string(width));
  prop.putString("camera.0.height", std::to_string(height));
  return gmath::PinholeCamera(prop, 0);
}

M3 matrix(double fx, double skew, double cx, double fy, double cy)
{
  // Only the upper entries are written: a default M3 is the identity, so A[2][2] stays 1 and the
  // other entries below the diagonal stay 0. The rotation helper relies on the same default.
  M3 A;
  A[0][0] = fx;
  A[0][1] = skew;
  A[0][2] = cx;
  A[1][1] = fy;
  A[1][2] = cy;
  return A;
}

M3 rotation(double ax, double ay, double az)
{
  M3 rx;
  rx[1][1] = std::cos(ax);
  rx[1][2] = -std::sin(ax);
  rx[2][1] = std::sin(ax);
  rx[2][2] = std::cos(ax);
  M3 ry;
  ry[0][0] = std::cos(ay);
  ry[0][2] = std::sin(ay);
  ry[2][0] = -std::sin(ay);
  ry[2][2] = std::cos(ay);
  M3 rz;
  rz[0][0] = std::cos(az);
  rz[0][1] = -std::sin(az);
  rz[1][0] = std::sin(az);
  rz[1][1] = std::cos(az);
  // The product applies the turn about x first, then y, then z. Another order gives another
  // rotation as soon as two angles are non-zero.
  return rz * ry * rx;
}

void expectMatrix(const M3& expected, const M3& actual, double tolerance)
{
  for (int i = 0; i < 3; i++)
  {
    for (int j = 0; j < 3; j++)
    {
      EXPECT_NEAR(expected[i][j], actual[i][j], tolerance) << i << " " << j;
    }
  }
}

// Rectified image position of the world point P seen by camera c through
// the rotation M of its rectification.
V2 rectifiedPosition(const gmath::PinholeCamera& c, const M3& M, const V3& P, double f, long w, long h)
{
  // The transposed rotation is the inverse, so this takes P from world to camera coordinates. M
  // maps rectified to camera directions, hence its transpose in the next step.
  const V3 local = gmath::transpose(c.getR()) * (P - c.getT());
  const V3 r = gmath::transpose(M) * local;
  // The rectified principal point is the middle of the image. For example, with f = 500, w = 640
  // and r = (0.1, 0, 1) the column is 320 + 50 = 370. Nothing is clipped, so positions outside the
  // image are valid results.
  return V2(w / 2.0 + f * r[0] / r[2], h / 2.0 + f * r[1] / r[2]);
}

}

TEST(RectifyPlanar, IdentityPair)
{
  const double t = 0.12;
  const gmath::PinholeCamera left = camera(matrix(500, 0, 320, 500, 240), M3(), V3(0, 0, 0), 640, 480);
  const gmath::PinholeCamera right = camera(matrix(500, 0, 320, 500, 240), M3(), V3(t, 0, 0), 640, 480);

  for (bool useLeft : {true, false})
  {
    // The three values of -1 ask for default width, height and focal length, which here must come
    // out as 640, 480 and 500.
    const qzstereo::RectifyPlanar r(left, right, useLeft, -1, -1, -1);
    expectMatrix(M3(), r.getRotation(), 1e-15);
    EXPECT_DOUBLE_EQ(t, r.getBaseline());
    EXPECT_DOUBLE_EQ(500, r.getFocalLength());
    EXPECT_EQ(640, r.getTargetWidth());
    EXPECT_EQ(480, r.getTargetHeight());
    EXPECT_EQ(640, r.getSourceWidth());
    const long pixels[][2] = {{0, 0}, {17, 301}, {639, 479}};
    for (const auto& p : pixels)
    {
      float x = 0;
      float y = 0;
      r.getSourcePixel(x, y, p[0], p[1]);
      // Pixel centres lie at half-integer positions, so the identity mapping sends pixel 17 to
      // 17.5 and not to 17.
      EXPECT_FLOAT_EQ(p[0] + 0.5f, x);
      EXPECT_FLOAT_EQ(p[1] + 0.5f, y);
    }
  }

  // The table of an identity mapping reproduces the image.
  const qzstereo::RectifyPlanar r(left, right, true, -1, -1, -1);
  const qzimage::BufferedImageWarping table(r);
  gimage::Image<unsigned char> source(640, 480, 1);
  // The pattern repeats only after 251 pixels. A step of one column changes the value by 7 modulo
  // 251 and a step of one row by 640 * 7 modulo 251 = 213, so a table displaced by one pixel in
  // either direction would fail the comparison.
  for (long i = 0; i < 640 * 480; i++)
  {
    (&source[0][0][0])[i] = static_cast<unsigned char>(i * 7 % 251);
  }
  gimage::Image<unsigned char> target;
  table.warp(target, source);
  EXPECT_TRUE(std::equal(&source[0][0][0], &source[0][0][0] + 640 * 480, &target[0][0][0]));

  const qzstereo::UnrectifyPlanar u(left, right, true, -1, -1, -1);
  float x = 0;
  float y = 0;
  u.getSourcePixel(x, y, 33, 44);
  EXPECT_FLOAT_EQ(33.5f, x);
  EXPECT_FLOAT_EQ(44.5f, y);
}

TEST(RectifyPlanar, ReversedPairIsTurned)
{
  const gmath::PinholeCamera left = camera(matrix(500, 0, 320, 500, 240), M3(), V3(0, 0, 0), 640, 480);
  const gmath::PinholeCamera right = camera(matrix(500, 0, 320, 500, 240), M3(), V3(-0.1, 0, 0), 640, 480);
  // The rectified x axis points from the left to the right camera. With the right camera at
  // negative x this is a half turn about the optical axis, which negates x and y and keeps z.
  M3 turned;
  turned[0][0] = -1;
  turned[1][1] = -1;
  for (bool useLeft : {true, false})
  {
    const qzstereo::RectifyPlanar r(left, right, useLeft, -1, -1, -1);
    expectMatrix(turned, r.getRotation(), 1e-15);
    float x = 0;
    float y = 0;
    // The centre of pixel (0, 0) is (-319.5, -239.5) from the image centre. Turned, it becomes
    // (319.5, 239.5), which lands on (639.5, 479.5).
    r.getSourcePixel(x, y, 0, 0);
    EXPECT_FLOAT_EQ(639.5f, x);
    EXPECT_FLOAT_EQ(479.5f, y);
  }
}

TEST(RectifyPlanar, RotatedPairKeepsRowsAligned)
{
  const M3 Rl = rotation(0.02, -0.03, 0.01);
  const M3 Rr = rotation(-0.01, 0.05, -0.02);
  const gmath::PinholeCamera left = camera(matrix(800, 0.5, 330, 790, 250), Rl, V3(0.1, 0.2, 0.3), 640, 480);
  const gmath::PinholeCamera right = camera(matrix(810, 0, 315, 805, 236), Rr, V3(0.22, 0.21, 0.29), 600, 500);

  const qzstereo::RectifyPlanar rl(left, right, true, 700, 520, 0);
  const qzstereo::RectifyPlanar rr(left, right, false, 700, 520, 0);
  // A focal length of 0 also selects the default, the mean over both cameras of their mean fx and
  // fy: (795 + 807.5) / 2 = 801.25.
  EXPECT_DOUBLE_EQ(((800 + 790) / 2.0 + (810 + 805) / 2.0) / 2, rl.getFocalLength());
  EXPECT_EQ(700, rr.getTargetWidth());
  EXPECT_EQ(600, rr.getSourceWidth());
  EXPECT_NEAR(std::sqrt(0.12 * 0.12 + 0.01 * 0.01 + 0.01 * 0.01), rl.getBaseline(), 1e-12);
  // Rearranged, this says Rl * Ml = Rr * Mr: seen from the world, both rectified cameras have the
  // same orientation. Aligned rows depend on it.
  expectMatrix((gmath::transpose(Rr) * Rl) * rl.getRotation(), rr.getRotation(), 1e-12);

  // Any world point appears on the same rectified row in both images, left
  // of its position in the left image by a positive disparity.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> lateral(-1.0, 1.0);
  std::uniform_real_distribution<double> depth(1.0, 5.0);
  const double f = rl.getFocalLength();
  for (int n = 0; n < 50; n++)
  {
    // The point is drawn in the left camera's frame with a depth of at least 1, which keeps it in
    // front of both cameras. It may project outside the 700 x 520 image, since only its computed
    // position is compared.
    const V3 P = left.getT() + Rl * V3(lateral(random), lateral(random), depth(random));
    const V2 pl = rectifiedPosition(left, rl.getRotation(), P, f, 700, 520);
    const V2 pr = rectifiedPosition(right, rr.getRotation(), P, f, 700, 520);
    EXPECT_NEAR(pl[1], pr[1], 1e-9);
    EXPECT_GT(pl[0] - pr[0], 0);
  }
}

TEST(RectifyPlanar, UnrectifyInvertsRectify)
{
  const M3 Rl = rotation(0.02, -0.03, 0.01);
  const M3 Rr = rotation(-0.01, 0.05, -0.02);
  const V3 Tl(0.1, 0.2, 0.3);
  const V3 Tr(0.22, 0.21, 0.29);
  const M3 Al = matrix(800, 0.5, 330, 790, 250);
  const M3 Ar = matrix(810, 0, 315, 805, 236);

  // Rectified pixel (i, k) maps to a camera position; shifting the camera's
  // principal point puts that position on a pixel centre, which changes
  // neither the rotation nor (with f given) the rectified camera.
  for (bool useLeft : {true, false})
  {
    const gmath::PinholeCamera left = camera(Al, Rl, Tl, 640, 480);
    const gmath::PinholeCamera right = camera(Ar, Rr, Tr, 640, 480);
    const qzstereo::RectifyPlanar r(left, right, useLeft, 660, 500, 795);
    const long pixels[][2] = {{10, 20}, {330, 250}, {600, 470}};
    for (const auto& p : pixels)
    {
      float u = 0;
      float v = 0;
      r.getSourcePixel(u, v, p[0], p[1]);
      // The shift moves the position to the centre of the pixel containing it. If u is 123.3, du
      // is 0.2 and the same ray then meets the shifted camera at 123.5, the centre of pixel 123.
      const double du = std::floor(u) + 0.5 - u;
      const double dv = std::floor(v) + 0.5 - v;

      const M3& A = useLeft ? Al : Ar;
      const M3 shifted = matrix(A[0][0], A[0][1], A[0][2] + du, A[1][1], A[1][2] + dv);
      const gmath::PinholeCamera l2 = useLeft ? camera(shifted, Rl, Tl, 640, 480) : left;
      // Only the camera under test gets the shifted matrix; the other one still has to be passed
      // because the pair defines the baseline direction.
      const gmath::PinholeCamera r2 = useLeft ? right : camera(shifted, Rr, Tr, 640, 480);
      const qzstereo::UnrectifyPlanar inverse(l2, r2, useLeft, 660, 500, 795);
      // Source and target swap roles here: the source is the rectified image, the target the
      // camera image.
      EXPECT_EQ(660, inverse.getSourceWidth());
      EXPECT_EQ(640, inverse.getTargetWidth());
      expectMatrix(gmath::transpose(r.getRotation()), inverse.getRotation(), 1e-15);

      float x = 0;
      float y = 0;
      inverse.getSourcePixel(x, y, static_cast<long>(std::floor(u)), static_cast<long>(std::floor(v)));
      EXPECT_NEAR(p[0] + 0.5, x, 1e-3) << useLeft;
      EXPECT_NEAR(p[1] + 0.5, y, 1e-3) << useLeft;
    }
  }
}

TEST(RectifyPlanar, SingleCameraAndDefaults)
{
  const gmath::PinholeCamera c = camera(matrix(600, 0, 300, 620, 200), M3(), V3(), 640, 400);
  // Width 0, height -5 and focal length -1 show that zero and any of these negative values mean
  // default. The focal length becomes (600 + 620) / 2 = 610.
  const qzstereo::RectifyPlanar single(c, rotation(0, 0, 0.1), 0, -5, -1);
  EXPECT_DOUBLE_EQ(610, single.getFocalLength());
  EXPECT_EQ(0, single.getBaseline());
  EXPECT_EQ(640, single.getTargetWidth());
  EXPECT_EQ(400, single.getTargetHeight());
  // A rotation given by the caller is taken over bit for bit, hence the tolerance of 0.
  expectMatrix(rotation(0, 0, 0.1), single.getRotation(), 0);

  const qzstereo::RectifyPlanar empty;
  EXPECT_EQ(0, empty.getTargetWidth());
  EXPECT_EQ(0, empty.getSourceWidth());
  EXPECT_EQ(0, empty.getFocalLength());
  EXPECT_EQ(0, empty.getBaseline());
}

TEST(RectifyPlanar, DegenerateBaselineIsRejected)
{
  const gmath::PinholeCamera left = camera(matrix(500, 0, 320, 500, 240), M3(), V3(1, 2, 3), 640, 480);
  // The baselines are (0, 0, 0) and (0, 0, 0.5). The first has no direction and the second is
  // perpendicular to the image plane, so neither yields a direction for the rectified rows.
  const V3 rights[] = {V3(1, 2, 3), V3(1, 2, 3.5)};  // coincident, along the optical axis
  for (const V3& T : rights)
  {
    const gmath::PinholeCamera right = camera(matrix(500, 0, 320, 500, 240), M3(), T, 640, 480);
    EXPECT_THROW(qzstereo::RectifyPlanar(left, right, true, -1, -1, -1), gutil::InvalidArgumentException);
    EXPECT_THROW(qzstereo::UnrectifyPlanar(left, right, false, -1, -1, -1), gutil::InvalidArgumentException);
  }
}
