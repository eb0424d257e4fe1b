#ifndef GMATH_CAMERA_H
#define GMATH_CAMERA_H

#include <gmath/linalg/smatrix.h>
#include <gmath/linalg/svector.h>
#include <gutil/properties.h>

#include <string>
#include <vector>

namespace gmath
{

/**
  Camera model that maps world points to image points and back. R rotates
  camera into world coordinates and T is the camera's position, so a world
  point P has the camera coordinates R^T * (P - T). Image coordinates follow
  the pixel corner convention: pixel (i, j) covers i <= x < i + 1 and
  j <= y < j + 1.

  Parameters are stored as properties under the keys of getCameraKey. Const
  operations may run on any number of threads at once.
*/
class Camera
{
  public:

    virtual ~Camera();

    /** New copy, owned by the caller. */
    virtual Camera *clone() const=0;

    virtual bool isPerspective() const;

    /** Adapts the model to images reduced by the factor f (sizes rounded up);
        f <= 1 changes nothing. */
    virtual void setDownscaled(int f);

    /** Adapts the model to the part of the image with the top-left corner
        (x, y) and the size w x h. */
    virtual void setPart(long x, long y, long w, long h);

    /** Writes the parameters of camera id with six significant digits. */
    virtual void getProperties(gutil::Properties &prop, int id) const;

    /** Image point p of the world point P; the result is the value that the
        camera measures for P (see the models). */
    virtual double projectPoint(SVector<double, 2> &p, const SVector<double, 3> &P) const=0;

    /** World point P of the image point p with the measured value d. */
    virtual void reconstructPoint(SVector<double, 3> &P, const SVector<double, 2> &p,
                                  double d) const=0;

    /** Viewing ray of the image point p in world coordinates. */
    virtual void reconstructRay(SVector<double, 3> &direction, SVector<double, 3> &origin,
                                const SVector<double, 2> &p) const=0;

    /** "camera.", then for id >= 0 the id and ".", then key. */
    std::string getCameraKey(const char *key, int id) const;

    /** Whether 0 <= x < width and 0 <= y < height. */
    bool isInside(const SVector<double, 2> &p) const;

    long getWidth() const { return width; }
    long getHeight() const { return height; }
    const SMatrix<double, 3, 3> &getR() const { return R; }
    const SVector<double, 3> &getT() const { return T; }
    void setR(const SMatrix<double, 3, 3> &r) { R=r; }
    void setT(const SVector<double, 3> &t) { T=t; }
    double getZMin() const { return zmin; }

    /** Upper end of the z range; the largest finite double means unlimited. */
    double getZMax() const { return zmax; }
    const std::vector<std::string> &getMatch() const { return match; }

  protected:

    /** Size 0 x 0, R identity, T zero, z range 0 ... unlimited, no match. */
    Camera();

    /** Reads R, T, width, height, zmin, zmax (negative: unlimited) and match
        of camera id. */
    Camera(const gutil::Properties &prop, int id);

    long width;
    long height;
    SMatrix<double, 3, 3> R;
    SVector<double, 3> T;
    double zmin;
    double zmax;
    std::vector<std::string> match;
};

}

#endif
