/*
 * Keeps the size, pose, z range and match list that the camera models share, and moves them
 * between members and properties. The constructor and getProperties use the same keys; sizes and z
 * limits at their defaults are left out on writing because reading a missing key restores them.
 * Derived models call setDownscaled and setPart here and then adapt their own parameters.
 */
#include <gmath/camera/camera.h>
#include <gmath/camera/camerakey.h>

#include <limits>

namespace gmath
{

Camera::Camera()
  : width(0), height(0), zmin(0), zmax(std::numeric_limits<double>::max())
{ }

Camera::Camera(const gutil::Properties &prop, int id)
{
  prop.getValue(getCameraKey("R", id).c_str(), R, "[1 0 0; 0 1 0; 0 0 1]");
  prop.getValue(getCameraKey("T", id).c_str(), T, "[0 0 0]");
  prop.getValue(getCameraKey("width", id).c_str(), width, "0");
  prop.getValue(getCameraKey("height", id).c_str(), height, "0");
  prop.getValue(getCameraKey("zmin", id).c_str(), zmin, "0");
  prop.getValue(getCameraKey("zmax", id).c_str(), zmax, "-1");

  // Covers both an explicit negative value and the default -1 of a missing key.
  if (zmax < 0)
  {
    zmax=std::numeric_limits<double>::max();
  }

  prop.getStringVector(getCameraKey("match", id).c_str(), match, "", ',');
}

Camera::~Camera()
{ }

bool Camera::isPerspective() const
{
  return false;
}

void Camera::setDownscaled(int f)
{
  if (f > 1)
  {
    // Integer division rounded up: width 5 with f 2 gives (5+2-1)/2 = 3, so a partly filled last
    // column still counts.
    width=(width+f-1)/f;
    height=(height+f-1)/f;
  }
}

void Camera::setPart(long, long, long w, long h)
{
  width=w;
  height=h;
}

void Camera::getProperties(gutil::Properties &prop, int id) const
{
  prop.putValue(getCameraKey("R", id).c_str(), R);
  prop.putValue(getCameraKey("T", id).c_str(), T);

  if (width != 0) prop.putValue(getCameraKey("width", id).c_str(), width);
  if (height != 0) prop.putValue(getCameraKey("height", id).c_str(), height);

  if (zmin != 0 || zmax != std::numeric_limits<double>::max())
  {
    prop.putValue(getCameraKey("zmin", id).c_str(), zmin);
    prop.putValue(getCameraKey("zmax", id).c_str(), zmax);
  }

  if (!match.empty())
  {
    std::string text;

    for (size_t i=0; i<match.size(); i++)
    {
      if (i > 0) text+=',';
      text+=match[i];
    }

    prop.putString(getCameraKey("match", id).c_str(), text);
  }
}

std::string Camera::getCameraKey(const char *key, int id) const
{
  return gmath::getCameraKey(key, id);
}

bool Camera::isInside(const SVector<double, 2> &p) const
{
  // With width 640, x = 639.9 is inside and 640 is not. NaN fails the comparisons and counts as
  // outside.
  return p[0] >= 0 && p[0] < static_cast<double>(width) && p[1] >= 0 &&
    p[1] < static_cast<double>(height);
}

}
