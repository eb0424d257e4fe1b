#ifndef GMATH_ORTHOCAMERA_H
#define GMATH_ORTHOCAMERA_H

#include <gmath/camera/camera.h>

namespace gmath
{

/**
  Orthographic camera: pixel (i, j) lies at the world position T + R * (r*i,
  -r*j, 0) with the resolution r (world units per pixel; image y grows
  towards -y of the camera axes), and an image value measures the camera z
  coordinate in units of the depth resolution. Its keys carry no camera
  number.
*/
class OrthoCamera : public Camera
{
  public:

    /**
      Reads the keys of Camera (without number), the required "resolution",
      "depth.resolution" (default 1) and, if present, "origin.T", which
      replaces T (moved by half a pixel if "origin" is "center"). Missing or
      malformed keys throw gutil::IOException.
    */
    explicit OrthoCamera(const gutil::Properties &prop);

    Camera *clone() const override;
    void setDownscaled(int f) override;
    void setPart(long x, long y, long w, long h) override;

    /** Writes the keys without camera number; id is not used. */
    void getProperties(gutil::Properties &prop, int id) const override;

    /** Returns the camera z coordinate in units of the depth resolution. */
    double projectPoint(SVector<double, 2> &p, const SVector<double, 3> &P) const override;

    /** Throws gutil::InvalidArgumentException for a value d that is not
        finite. */
    void reconstructPoint(SVector<double, 3> &P, const SVector<double, 2> &p,
                          double d) const override;

    /** Ray along R * (0, 0, -1) from the world position of p. */
    void reconstructRay(SVector<double, 3> &direction, SVector<double, 3> &origin,
                        const SVector<double, 2> &p) const override;

    double getResolution() const { return resolution; }
    double getDepthResolution() const { return depthResolution; }

  private:

    double resolution;
    double depthResolution;
};

}

#endif
