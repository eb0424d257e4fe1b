/*
 * Checks the pinhole and orthographic cameras against values worked out by hand: reading them from
 * text properties, projecting points and reconstructing them, scaling and cropping the image, and
 * writing them back. Each test fills its own property set, builds a camera from it and compares
 * the result, so no test depends on another having run. The pinhole tests mostly start from one
 * shared matrix with round numbers, which keeps the expected pixels easy to recompute. Rejected
 * input is checked by the exact message of the exception where callers see the offending key or
 * value, otherwise by its type.
 */
#include <support/thrown_message.h>

#include <gmath/camera/orthocamera.h>
#include <gmath/camera/pinholecamera.h>
#include <gmath/distortion/radialdistortion.h>
#include <gmath/linalg/rotation.h>
#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using V2=gmath::SVector<double, 2>;
using V3=gmath::SVector<double, 3>;
using M3=gmath::SMatrix<double, 3, 3>;

// Focal length 1000 and principal point (640, 480). Expected values in several tests follow from
// these numbers, so changing them means recomputing those.
const char *MATRIX="[1000 0 640; 0 1000 480; 0 0 1]";

// Returned by value, so a test can add or replace keys without affecting the others. Only camera 0
// has a matrix.
gutil::Properties baseProperties()
{
  gutil::Properties prop;
  prop.putString("camera.0.A", MATRIX);
  return prop;
}

TEST(Camera, KeysOfCameras)
{
  gmath::PinholeCamera cam;
  EXPECT_EQ("camera.1.R", cam.getCameraKey("R", 1));
  // A negative index leaves the number out of the key; that form is for settings not tied to one
  // numbered camera.
  EXPECT_EQ("camera.R", cam.getCameraKey("R", -1));
  EXPECT_EQ("camera.12.A", cam.getCameraKey("A", 12));
}

TEST(PinholeCamera, DefaultsFromMatrixAlone)
{
  const gmath::PinholeCamera cam(baseProperties(), 0);

  EXPECT_TRUE(cam.isPerspective());
  // A size of 0 and a rho of 0 stand for "not given", and the largest double as zmax for "no far
  // limit".
  EXPECT_EQ(0, cam.getWidth());
  EXPECT_EQ(0, cam.getHeight());
  EXPECT_EQ(M3(), cam.getR());
  EXPECT_EQ(V3(), cam.getT());
  EXPECT_EQ(0, cam.getZMin());
  EXPECT_EQ(std::numeric_limits<double>::max(), cam.getZMax());
  EXPECT_TRUE(cam.getMatch().empty());
  EXPECT_EQ(0, cam.getRho());
  EXPECT_EQ(nullptr, cam.getDistortion());
  EXPECT_EQ(1000, cam.getA()[0][0]);
  EXPECT_EQ(480, cam.getA()[1][2]);

  // Index 1 has no matrix in these properties. The matrix is the one key without a default, and
  // the message names the full key that was looked up.
  EXPECT_EQ("IO exception: Key not found: camera.1.A",
            qztest::thrownMessage<gutil::IOException>([] { gmath::PinholeCamera c(baseProperties(), 1); }));
}

TEST(PinholeCamera, OriginShiftsAndRho)
{
  // Each row adds keys to the base properties. Only "center" moves the principal point, by half a
  // pixel, and dx and dy add to that: 640 + 0.5 + 1.5 = 642. An unknown origin such as "middle"
  // counts as no shift. Rho is f * t = 1000 * 0.06 = 60 unless "rho" is given, and the camera's
  // own rho overrides both.
  struct Case
  {
    std::vector<std::pair<const char *, const char *> > keys;
    double cx, cy, rho;
  } cases[]={
    {{{"origin", "center"}}, 640.5, 480.5, 0},
    {{{"origin", "center"}, {"camera.0.dx", "1.5"}}, 642, 480.5, 0},
    {{{"origin", "corner"}, {"camera.0.dy", "-2"}}, 640, 478, 0},
    {{{"origin", "middle"}}, 640, 480, 0},
    {{{"f", "1000"}, {"t", "0.06"}}, 640, 480, 60},
    {{{"f", "1000"}, {"t", "0.06"}, {"rho", "70"}}, 640, 480, 70},
    {{{"f", "1000"}, {"t", "0.06"}, {"rho", "70"}, {"camera.0.rho", "50"}}, 640, 480, 50},
  };

  for (const Case &c : cases)
  {
    gutil::Properties prop=baseProperties();
    for (const auto &k : c.keys) prop.putString(k.first, k.second);

    const gmath::PinholeCamera cam(prop, 0);
    EXPECT_DOUBLE_EQ(c.cx, cam.getA()[0][2]) << c.keys[0].first;
    EXPECT_DOUBLE_EQ(c.cy, cam.getA()[1][2]) << c.keys[0].first;
    EXPECT_DOUBLE_EQ(c.rho, cam.getRho()) << c.keys[0].first;
  }
}

TEST(PinholeCamera, InvalidMatrixIsRejected)
{
  gutil::Properties prop;
  prop.putString("camera.0.A", "[1000 0 640; 0 1000 480; 0 0 2]");

  EXPECT_EQ("IO exception: Invalid camera matrix: [1000 0 640; 0 1000 480; 0 0 2]",
            qztest::thrownMessage<gutil::IOException>([&] { gmath::PinholeCamera c(prop, 0); }));

  gmath::PinholeCamera cam(baseProperties(), 0);
  const M3 before=cam.getA();

  // Spoils one entry per pass, starting from the valid matrix each time: the three below the
  // diagonal must be 0 and the last one 1. A refused matrix must leave the camera as it was, so
  // setA has to check before it stores.
  for (int e=0; e<4; e++)
  {
    M3 bad=before;
    const int idx[4][2]={{1, 0}, {2, 0}, {2, 1}, {2, 2}};
    bad[idx[e][0]][idx[e][1]]+=0.5;
    EXPECT_THROW(cam.setA(bad), gutil::IOException);
    EXPECT_EQ(before, cam.getA());
  }

  gutil::Properties text;
  text.putString("camera.0.A", "[1 0 0; 0 1 0]");
  EXPECT_THROW(gmath::PinholeCamera(text, 0), gutil::IOException);
}

// An empty shift is a format error, as for every other number of the camera;
// only an absent key gives 0.
TEST(PinholeCamera, EmptyShiftIsAFormatError)
{
  for (const char *key : {"camera.0.dx", "camera.0.dy"})
  {
    gutil::Properties prop=baseProperties();
    prop.putString(key, "");
    EXPECT_EQ(std::string("IO exception: Format error: ")+key+"=",
              qztest::thrownMessage<gutil::IOException>([&] { gmath::PinholeCamera c(prop, 0); }));
  }
}

TEST(PinholeCamera, ProjectionAndReconstruction)
{
  gutil::Properties prop=baseProperties();
  prop.putString("f", "1000");
  prop.putString("t", "0.06");
  const gmath::PinholeCamera cam(prop, 0);

  V2 p;
  // The return value is the disparity rho / z = 60 / 2 = 30. The pixel is 1000 * 0.1 / 2 + 640 =
  // 690 and 1000 * 0.05 / 2 + 480 = 505.
  EXPECT_DOUBLE_EQ(30, cam.projectPoint(p, V3(0.1, 0.05, 2)));
  EXPECT_DOUBLE_EQ(690, p[0]);
  EXPECT_DOUBLE_EQ(505, p[1]);

  V3 P;
  cam.reconstructPoint(P, V2(690, 505), 30);
  EXPECT_NEAR(0.1, P[0], 1e-12);
  EXPECT_NEAR(0.05, P[1], 1e-12);
  EXPECT_NEAR(2, P[2], 1e-12);

  // A point behind the camera gives -1, yet the pixel is still computed: 1000 * 0.1 / -2 + 640 =
  // 590. Callers must look at the return value before using p.
  EXPECT_EQ(-1, cam.projectPoint(p, V3(0.1, 0.05, -2)));
  EXPECT_DOUBLE_EQ(590, p[0]);

  const gmath::PinholeCamera norho(baseProperties(), 0);
  // Without rho the disparity is infinite for a point in front, and the way back has no depth to
  // work from, so it throws.
  EXPECT_EQ(std::numeric_limits<double>::infinity(), norho.projectPoint(p, V3(0.1, 0.05, 2)));
  EXPECT_EQ("IO exception: Cannot reconstruct point with unknown rho",
            qztest::thrownMessage<gutil::IOException>([&] { norho.reconstructPoint(P, p, 30); }));
}

TEST(PinholeCamera, PoseSkewAndDistortionRoundTrip)
{
  gutil::Properties prop;
  prop.putString("camera.1.A", "[1200 3 600; 0 1190 500; 0 0 1]");
  prop.putString("camera.1.k1", "-0.2");
  prop.putString("camera.1.k2", "0.05");
  prop.putString("camera.1.rho", "72");

  gmath::PinholeCamera cam(prop, 1);
  ASSERT_NE(nullptr, cam.getDistortion());
  cam.setR(gmath::getRotation(0.1, -0.2, 0.3));
  cam.setT(V3(0.5, -0.1, 0.2));

  for (const V3 &P : {V3(0.3, 0.2, 3), V3(-0.4, 0.6, 2.5), V3(0.5, -0.1, 4)})
  {
    V2 p;
    const double d=cam.projectPoint(p, P);
    // Must be positive before it is fed back, as -1 would mean that the point lies behind the
    // camera.
    ASSERT_GT(d, 0);

    V3 Q;
    cam.reconstructPoint(Q, p, d);
    for (int i=0; i<3; i++) EXPECT_NEAR(P[i], Q[i], 1e-5);

    V3 dir, origin;
    cam.reconstructRay(dir, origin, p);
    EXPECT_EQ(cam.getT(), origin);
    const V3 w=P-origin;
    // The cross product over both lengths is the sine of the angle between the ray and the line to
    // P, so dir need not have unit length.
    EXPECT_NEAR(0, gmath::norm(gmath::cross(dir, w))/(gmath::norm(dir)*gmath::norm(w)), 1e-6);
  }

  // copies own their distortion
  gmath::PinholeCamera copy(cam);
  EXPECT_NE(cam.getDistortion(), copy.getDistortion());
  gmath::PinholeCamera other;
  other=cam;
  // Self-assignment must not lose the distortion that the object owns, which the next check would
  // show.
  other=other;
  ASSERT_NE(nullptr, other.getDistortion());
  EXPECT_EQ(cam.getDistortion()->getParameter(1), other.getDistortion()->getParameter(1));

  const std::unique_ptr<gmath::Camera> clone(cam.clone());
  V2 a, b;
  cam.projectPoint(a, V3(0.3, 0.2, 3));
  clone->projectPoint(b, V3(0.3, 0.2, 3));
  EXPECT_EQ(a, b);
}

TEST(PinholeCamera, DownscaleAndPart)
{
  gutil::Properties prop=baseProperties();
  prop.putString("camera.0.width", "1281");
  prop.putString("camera.0.height", "961");
  prop.putString("camera.0.rho", "60");

  gmath::PinholeCamera cam(prop, 0);
  cam.setDownscaled(1);
  EXPECT_EQ(1281, cam.getWidth());
  EXPECT_EQ(1000, cam.getA()[0][0]);

  cam.setDownscaled(2);
  // Odd sizes round up, 1281 / 2 to 641 and 961 / 2 to 481, so the last column and row are kept.
  // Focal length, principal point and rho are halved, while the bottom right entry stays 1 to keep
  // the matrix valid.
  EXPECT_EQ(641, cam.getWidth());
  EXPECT_EQ(481, cam.getHeight());
  EXPECT_DOUBLE_EQ(500, cam.getA()[0][0]);
  EXPECT_DOUBLE_EQ(320, cam.getA()[0][2]);
  EXPECT_DOUBLE_EQ(240, cam.getA()[1][2]);
  EXPECT_EQ(1, cam.getA()[2][2]);
  EXPECT_DOUBLE_EQ(30, cam.getRho());

  gmath::PinholeCamera part(prop, 0);
  part.setPart(100, 50, 640, 480);
  EXPECT_EQ(640, part.getWidth());
  EXPECT_EQ(480, part.getHeight());
  // Cropping moves the pixel origin to (100, 50), so the principal point becomes 640 - 100 = 540
  // and 480 - 50 = 430.
  EXPECT_DOUBLE_EQ(540, part.getA()[0][2]);
  EXPECT_DOUBLE_EQ(430, part.getA()[1][2]);

  // The bounds are half open: 0 is inside, the width and the height themselves are outside.
  EXPECT_TRUE(part.isInside(V2(639.5, 0)));
  EXPECT_FALSE(part.isInside(V2(640, 0)));
  EXPECT_FALSE(part.isInside(V2(-0.01, 0)));
  EXPECT_FALSE(part.isInside(V2(3, 480)));
}

TEST(PinholeCamera, WritesItsProperties)
{
  gutil::Properties prop;
  prop.putString("camera.0.A", "[1081.3467 0 640; 0 1000 480; 0 0 1]");
  // A negative zmax is read as no far limit.
  prop.putString("camera.0.zmax", "-5");
  prop.putString("camera.0.match", "left,x");
  prop.putString("camera.0.k1", "-0.2");
  prop.putString("camera.0.width", "1280");

  gmath::PinholeCamera cam(prop, 0);
  EXPECT_EQ(2u, cam.getMatch().size());
  EXPECT_EQ(std::numeric_limits<double>::max(), cam.getZMax());

  gutil::Properties out;
  cam.getProperties(out, 3);
  // Numbers are written with six significant digits, so 1081.3467 becomes 1081.35. Sizes and depth
  // limits left at their defaults are omitted, but rho and the unset k3 are written as 0.
  EXPECT_EQ("[1081.35 0 640; 0 1000 480; 0 0 1]", out["camera.3.A"]);
  EXPECT_EQ("[1 0 0; 0 1 0; 0 0 1]", out["camera.3.R"]);
  EXPECT_EQ("[0 0 0]", out["camera.3.T"]);
  EXPECT_EQ("1280", out["camera.3.width"]);
  EXPECT_EQ(0u, out.count("camera.3.height"));
  EXPECT_EQ(0u, out.count("camera.3.zmin"));
  EXPECT_EQ(0u, out.count("camera.3.zmax"));
  EXPECT_EQ("left,x", out["camera.3.match"]);
  EXPECT_EQ("0", out["camera.3.rho"]);
  EXPECT_EQ("-0.2", out["camera.3.k1"]);
  EXPECT_EQ("0", out["camera.3.k3"]);

  // Setting zmin alone makes both limits appear. The unlimited zmax is written as 1.79769e+308,
  // which is slightly below the largest double and so can be read back without overflow.
  prop.putString("camera.0.zmin", "0.5");
  gmath::PinholeCamera near(prop, 0);
  out.clear();
  near.getProperties(out, 0);
  EXPECT_EQ("0.5", out["camera.0.zmin"]);
  EXPECT_EQ("1.79769e+308", out["camera.0.zmax"]);

  // what is written reads back as the same camera (to six digits)
  gmath::PinholeCamera back(out, 0);
  EXPECT_DOUBLE_EQ(1081.35, back.getA()[0][0]);
  EXPECT_EQ(0.5, back.getZMin());
  ASSERT_NE(nullptr, back.getDistortion());
}

TEST(OrthoCamera, ProjectsAndReconstructs)
{
  gutil::Properties prop;
  prop.putString("resolution", "0.01");
  prop.putString("depth.resolution", "0.001");
  prop.putString("camera.T", "[1 2 3]");
  prop.putString("camera.width", "200");

  gmath::OrthoCamera cam(prop);
  EXPECT_FALSE(cam.isPerspective());

  V2 p;
  // The depth value is the height above the camera in steps of the depth resolution: (3.5 - 3) /
  // 0.001 = 500. It may be negative, unlike a disparity.
  EXPECT_NEAR(500, cam.projectPoint(p, V3(1, 2, 3.5)), 1e-9);
  EXPECT_NEAR(0, p[0], 1e-12);

  // Rows count against the y axis: (1.2 - 1) / 0.01 = 20 for the column, but (2 - 1.7) / 0.01 = 30
  // for the row.
  EXPECT_NEAR(-1000, cam.projectPoint(p, V3(1.2, 1.7, 2)), 1e-9);
  EXPECT_NEAR(20, p[0], 1e-9);
  EXPECT_NEAR(30, p[1], 1e-9);

  V3 P;
  cam.reconstructPoint(P, p, -1000);
  EXPECT_NEAR(1.2, P[0], 1e-12);
  EXPECT_NEAR(1.7, P[1], 1e-12);
  EXPECT_NEAR(2, P[2], 1e-12);

  for (double bad : {std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
  {
    EXPECT_EQ("Invalid argument: Cannot reconstruct invalid point",
              qztest::thrownMessage<gutil::InvalidArgumentException>(
                [&] { cam.reconstructPoint(P, p, bad); }));
  }

  V3 dir, origin;
  cam.reconstructRay(dir, origin, V2(20, 30));
  EXPECT_EQ(V3(0, 0, -1), dir);
  EXPECT_NEAR(1.2, origin[0], 1e-12);
  EXPECT_NEAR(1.7, origin[1], 1e-12);

  gmath::OrthoCamera small(cam);
  small.setDownscaled(2);
  EXPECT_EQ(100, small.getWidth());
  EXPECT_DOUBLE_EQ(0.02, small.getResolution());
  EXPECT_DOUBLE_EQ(0.002, small.getDepthResolution());

  // Works on the downscaled copy, so the offsets count pixels of 0.02: x moves to 1 + 10 * 0.02 =
  // 1.2 and y to 2 - 5 * 0.02 = 1.9.
  small.setPart(10, 5, 50, 40);
  EXPECT_DOUBLE_EQ(1.2, small.getT()[0]);
  EXPECT_DOUBLE_EQ(1.9, small.getT()[1]);

  gutil::Properties out;
  cam.getProperties(out, 4);
  EXPECT_EQ("0.01", out["resolution"]);
  EXPECT_EQ("0.001", out["depth.resolution"]);
  EXPECT_EQ("[1 2 3]", out["camera.T"]);
  // The index passed in is not used for the position, which goes under the same unnumbered key it
  // is read from.
  EXPECT_EQ(0u, out.count("camera.4.T"));

  const std::unique_ptr<gmath::Camera> clone(cam.clone());
  clone->projectPoint(p, V3(1, 2, 3.5));
  EXPECT_NEAR(0, p[0], 1e-12);
}

TEST(OrthoCamera, OriginAndRequiredKeys)
{
  gutil::Properties prop;
  prop.putString("resolution", "0.5");
  prop.putString("origin.T", "[10 20 0]");
  prop.putString("origin", "center");
  prop.putString("camera.T", "[1 1 1]");

  const gmath::OrthoCamera cam(prop);
  // origin.T takes precedence over camera.T. With "center" the position moves by half a pixel, 0.5
  // * 0.5 = 0.25, left in x and up in y, so that pixel position (0.5, 0.5) falls on (10, 20).
  EXPECT_DOUBLE_EQ(9.75, cam.getT()[0]);
  EXPECT_DOUBLE_EQ(20.25, cam.getT()[1]);
  // Defaults to 1 when depth.resolution is absent, whereas resolution itself is required.
  EXPECT_EQ(1, cam.getDepthResolution());

  gutil::Properties missing;
  EXPECT_EQ("IO exception: Key not found: resolution",
            qztest::thrownMessage<gutil::IOException>([&] { gmath::OrthoCamera c(missing); }));
}

}
