#ifndef GMATH_PINHOLECAMERA_H
#define GMATH_PINHOLECAMERA_H

#include <gmath/camera/camera.h>
#include <gmath/distortion/distortion.h>

#include <memory>

namespace gmath
{

/**
  Perspective camera with the camera matrix A = [fx s cx; 0 fy cy; 0 0 1], an
  optional lens distortion (owned; copies clone it) and the stereo factor
  rho (focal length times baseline), which turns a disparity d into the
  depth rho / d; rho 0 means unknown. The camera looks along +z of its
  camera coordinates.
*/
class PinholeCamera : public Camera
{
  public:

    /** Identity A, rho 0, no distortion and the defaults of Camera. */
    PinholeCamera();

    /**
      Camera id of the properties: the keys of Camera, the required A
      (shifted by 0.5 pixel if "origin" is "center", and by the camera keys
      dx, dy), rho from the camera key "rho", else "rho", else "f" * "t", and
      the distortion. Missing or malformed keys and an invalid A throw
      gutil::IOException.
    */
    PinholeCamera(const gutil::Properties &prop, int id);

    PinholeCamera(const PinholeCamera &c);
    PinholeCamera &operator=(const PinholeCamera &c);
    ~PinholeCamera() override;

    Camera *clone() const override;
    bool isPerspective() const override;
    void setDownscaled(int f) override;
    void setPart(long x, long y, long w, long h) override;
    void getProperties(gutil::Properties &prop, int id) const override;

    /** Returns rho / depth, +infinity if rho is 0 and -1 for a point that is
        not in front of the camera. p is written in every case. */
    double projectPoint(SVector<double, 2> &p, const SVector<double, 3> &P) const override;

    /** Point of the disparity d. Throws gutil::IOException if rho is 0. */
    void reconstructPoint(SVector<double, 3> &P, const SVector<double, 2> &p,
                          double d) const override;

    /** Direction R * reconstructLocal(p) (not normalised) from T. */
    void reconstructRay(SVector<double, 3> &direction, SVector<double, 3> &origin,
                        const SVector<double, 2> &p) const override;

    /** Image point of the point Pc given in camera coordinates. */
    void projectPointLocal(SVector<double, 2> &p, const SVector<double, 3> &Pc) const;

    /** Viewing direction (x, y, 1) in camera coordinates of the image point. */
    void reconstructLocal(SVector<double, 3> &v, const SVector<double, 2> &p) const;

    /**
      Sets the camera matrix. A matrix whose last row is not (0, 0, 1) or
      whose element (1, 0) is not 0 throws gutil::IOException "Invalid camera
      matrix: " + the matrix text, and the camera keeps its matrix.
    */
    void setA(const SMatrix<double, 3, 3> &A);

    const SMatrix<double, 3, 3> &getA() const { return A; }
    double getRho() const { return rho; }

    /** Lens distortion; null for none. */
    const Distortion *getDistortion() const { return distortion.get(); }

  private:

    SMatrix<double, 3, 3> A;
    double rho;
    std::unique_ptr<Distortion> distortion;
};

}

#endif
