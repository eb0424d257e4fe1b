/*
 * Maps between world and image with a rotation, a shift and a scale but no division by depth, so
 * the image position does not depend on the distance. projectPoint and reconstructPoint undo each
 * other: both go through camera coordinates, flip y and scale z by the depth resolution. The base
 * class is given id -1 for reading and writing, which leads to keys without a number.
 */
#include <gmath/camera/orthocamera.h>

#include <cmath>

namespace gmath
{

OrthoCamera::OrthoCamera(const gutil::Properties &prop) : Camera(prop, -1)
{
  prop.getValue("resolution", resolution);
  prop.getValue("depth.resolution", depthResolution, "1");

  if (prop.find("origin.T") != prop.end())
  {
    SVector<double, 3> t;
    prop.getValue("origin.T", t);

    std::string origin;
    prop.getValue("origin", origin, "corner");

    if (origin == "center")
    {
      t[0]-=0.5*resolution;
      t[1]+=0.5*resolution;
    }

    T=t;
  }
}

Camera *OrthoCamera::clone() const
{
  return new OrthoCamera(*this);
}

void OrthoCamera::setDownscaled(int f)
{
  if (f > 1)
  {
    // T stays as it is, because pixel (0, 0) keeps its top-left corner when pixels become f times
    // larger.
    Camera::setDownscaled(f);
    resolution*=f;
    depthResolution*=f;
  }
}

void OrthoCamera::setPart(long x, long y, long w, long h)
{
  Camera::setPart(x, y, w, h);
  T[0]+=x*resolution;
  T[1]-=y*resolution;
}

void OrthoCamera::getProperties(gutil::Properties &prop, int) const
{
  Camera::getProperties(prop, -1);
  prop.putValue("resolution", resolution);
  prop.putValue("depth.resolution", depthResolution);
}

double OrthoCamera::projectPoint(SVector<double, 2> &p, const SVector<double, 3> &P) const
{
  const SVector<double, 3> Pc=transpose(R)*(P-T);

  // With resolution 0.5, the camera coordinates (2, -3) give the image point (4, 6).
  p[0]=Pc[0]/resolution;
  p[1]=-Pc[1]/resolution;

  return Pc[2]/depthResolution;
}

void OrthoCamera::reconstructPoint(SVector<double, 3> &P, const SVector<double, 2> &p,
                                   double d) const
{
  // NaN and infinity are refused here since they would spread into the coordinates of P.
  if (!std::isfinite(d))
  {
    throw gutil::InvalidArgumentException("Cannot reconstruct invalid point");
  }

  P=R*SVector<double, 3>(resolution*p[0], -resolution*p[1], depthResolution*d)+T;
}

void OrthoCamera::reconstructRay(SVector<double, 3> &direction, SVector<double, 3> &origin,
                                 const SVector<double, 2> &p) const
{
  direction=R*SVector<double, 3>(0, 0, -1);
  origin=T+SVector<double, 3>(resolution*p[0], -resolution*p[1], 0);
}

}
