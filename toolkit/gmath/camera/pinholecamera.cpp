/*
 * Projects by moving a world point into the camera frame, dividing by its depth, applying the
 * optional distortion and then the camera matrix; reconstruction runs the same steps backwards.
 * projectPointLocal and reconstructLocal do the part within the camera frame, while their callers
 * add the pose and the conversion between depth and disparity through rho. Changes of the image
 * size or part must adapt A, and rho where disparities scale, to keep both directions consistent.
 */
#include <gmath/camera/pinholecamera.h>

#include <limits>
#include <locale>
#include <sstream>

namespace gmath
{

PinholeCamera::PinholeCamera() : rho(0)
{ }

PinholeCamera::PinholeCamera(const gutil::Properties &prop, int id) : Camera(prop, id), rho(0)
{
  SMatrix<double, 3, 3> a;
  prop.getValue(getCameraKey("A", id).c_str(), a);

  std::string origin;
  prop.getValue("origin", origin, "corner");

  if (origin == "center")
  {
    // A given for pixel centres at whole numbers is moved to the corner convention, where the
    // centre of pixel (0, 0) is (0.5, 0.5).
    a[0][2]+=0.5;
    a[1][2]+=0.5;
  }

  double dx, dy;
  prop.getValue(getCameraKey("dx", id).c_str(), dx, "0");
  prop.getValue(getCameraKey("dy", id).c_str(), dy, "0");
  a[0][2]+=dx;
  a[1][2]+=dy;

  setA(a);

  prop.getValue(getCameraKey("rho", id).c_str(), rho, "0");

  // A stored 0 counts like a missing key, so the search goes on to "rho" and then to the product:
  // f = 1000 and t = 0.1 give 100.
  if (rho == 0)
  {
    prop.getValue("rho", rho, "0");
  }

  if (rho == 0)
  {
    double f, t;
    prop.getValue("f", f, "0");
    prop.getValue("t", t, "0");
    rho=f*t;
  }

  distortion.reset(Distortion::create(prop, id));
}

PinholeCamera::PinholeCamera(const PinholeCamera &c)
  : Camera(c), A(c.A), rho(c.rho),
    distortion(c.distortion ? c.distortion->clone() : nullptr)
{ }

PinholeCamera &PinholeCamera::operator=(const PinholeCamera &c)
{
  if (this != &c)
  {
    // Cloned before any member changes, so an exception from clone leaves this camera as it was.
    std::unique_ptr<Distortion> d(c.distortion ? c.distortion->clone() : nullptr);

    Camera::operator=(c);
    A=c.A;
    rho=c.rho;
    distortion=std::move(d);
  }

  return *this;
}

PinholeCamera::~PinholeCamera()
{ }

Camera *PinholeCamera::clone() const
{
  return new PinholeCamera(*this);
}

bool PinholeCamera::isPerspective() const
{
  return true;
}

void PinholeCamera::setDownscaled(int f)
{
  if (f <= 1)
  {
    return;
  }

  Camera::setDownscaled(f);

  for (int i=0; i<3; i++)
  {
    for (int j=0; j<3; j++) A[i][j]/=f;
  }

  // The loop divided this element too, but setA and the projection rely on a last row of (0, 0,
  // 1). rho shrinks with the focal length, as disparities are measured in the larger pixels.
  A[2][2]=1;
  rho/=f;
}

void PinholeCamera::setPart(long x, long y, long w, long h)
{
  Camera::setPart(x, y, w, h);
  A[0][2]-=x;
  A[1][2]-=y;
}

void PinholeCamera::getProperties(gutil::Properties &prop, int id) const
{
  Camera::getProperties(prop, id);

  prop.putValue(getCameraKey("A", id).c_str(), A);
  prop.putValue(getCameraKey("rho", id).c_str(), rho);

  if (distortion)
  {
    distortion->getProperties(prop, id);
  }
}

void PinholeCamera::projectPointLocal(SVector<double, 2> &p, const SVector<double, 3> &Pc) const
{
  double x=Pc[0]/Pc[2];
  double y=Pc[1]/Pc[2];

  if (distortion)
  {
    distortion->transform(x, y, x, y);
  }

  p[0]=A[0][0]*x+A[0][1]*y+A[0][2];
  p[1]=A[1][1]*y+A[1][2];
}

double PinholeCamera::projectPoint(SVector<double, 2> &p, const SVector<double, 3> &P) const
{
  const SVector<double, 3> Pc=transpose(R)*(P-T);

  projectPointLocal(p, Pc);

  // p is already written here. For a point behind the camera it is mirrored, as x = 1, z = -2
  // gives -0.5, so only the result -1 tells such a point apart.
  if (Pc[2] <= 0)
  {
    return -1;
  }

  if (rho == 0)
  {
    return std::numeric_limits<double>::infinity();
  }

  return rho/Pc[2];
}

void PinholeCamera::reconstructLocal(SVector<double, 3> &v, const SVector<double, 2> &p) const
{
  const double fx=A[0][0], s=A[0][1], cx=A[0][2];
  const double fy=A[1][1], cy=A[1][2];

  double y=(p[1]-cy)/fy;
  // Solves the first row of A for x with the skew share removed. With fx = fy = 100, s = 10 and cx
  // = cy = 50, p = (160, 150) gives y = 1 and x = 1.1 - 0.1 = 1.
  double x=(p[0]-cx)/fx-s*(p[1]-cy)/(fx*fy);

  if (distortion)
  {
    distortion->invTransform(x, y, x, y);
  }

  v=SVector<double, 3>(x, y, 1);
}

void PinholeCamera::reconstructPoint(SVector<double, 3> &P, const SVector<double, 2> &p,
                                     double d) const
{
  if (rho == 0)
  {
    throw gutil::IOException("Cannot reconstruct point with unknown rho");
  }

  SVector<double, 3> v;
  reconstructLocal(v, p);

  // v has z = 1, so scaling it by the depth rho/d puts the point at that depth: rho 100 and d 4
  // give z = 25.
  P=R*(v*(rho/d))+T;
}

void PinholeCamera::reconstructRay(SVector<double, 3> &direction, SVector<double, 3> &origin,
                                   const SVector<double, 2> &p) const
{
  SVector<double, 3> v;
  reconstructLocal(v, p);

  direction=R*v;
  origin=T;
}

void PinholeCamera::setA(const SMatrix<double, 3, 3> &a)
{
  // The projection formulas read just the other five elements, so these four must have their fixed
  // values. NaN is rejected as well.
  if (a[1][0] != 0 || a[2][0] != 0 || a[2][1] != 0 || a[2][2] != 1)
  {
    std::ostringstream out;
    // Keeps the number format of the message independent of the global locale.
    out.imbue(std::locale::classic());
    out << a;

    throw gutil::IOException("Invalid camera matrix: "+out.str());
  }

  A=a;
}

}
