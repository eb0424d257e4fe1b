// Planar rectification of the cameras of a calibrated stereo pair.
#pragma once

#include <qzimage/warping/imagewarping.h>

#include <gmath/camera/pinholecamera.h>
#include <gmath/linalg/smatrix.h>

namespace qzstereo
{

// Maps the image of a virtual, distortion-free pinhole camera whose x axis
// runs along the baseline (the rectified image) to the image of one camera
// of the pair. Both rectifications of a pair share the rectified frame, so
// corresponding points lie on the same rectified row. The rectified camera
// has the focal length f on both axes and its principal point at the image
// centre (width / 2, height / 2).
class RectifyPlanar : public qzimage::ImageWarping
{
  public:

    // Default camera, identity rotation, size 0 x 0, f 0, baseline 0.
    RectifyPlanar();

    // Rectification of the left (useLeft) or right camera. A width or
    // height below 1 takes the camera's, an f of 0 or less the mean focal
    // length of both cameras. Throws gutil::InvalidArgumentException when
    // the camera centres coincide or the baseline runs along the left
    // camera's optical axis, which leave the rectified frame undefined.
    RectifyPlanar(const gmath::PinholeCamera& left, const gmath::PinholeCamera& right, bool useLeft, long width,
                  long height, double f);

    // Rectification of one camera with the rotation from rectified into
    // camera coordinates; f of 0 or less takes the camera's mean focal
    // length. The baseline is 0.
    RectifyPlanar(const gmath::PinholeCamera& camera, const gmath::SMatrix<double, 3, 3>& rotation, long width,
                  long height, double f);

    ~RectifyPlanar() override;

    void getSourcePixel(float& x, float& y, long i, long k) const override;

    long getSourceWidth() const override { return camera.getWidth(); }
    long getSourceHeight() const override { return camera.getHeight(); }
    long getTargetWidth() const override { return targetWidth; }
    long getTargetHeight() const override { return targetHeight; }

    double getFocalLength() const { return f; }
    double getBaseline() const { return baseline; }
    const gmath::PinholeCamera& getCamera() const { return camera; }

    // Rotation M from rectified into camera coordinates.
    const gmath::SMatrix<double, 3, 3>& getRotation() const { return rotation; }

  private:

    gmath::PinholeCamera camera;
    gmath::SMatrix<double, 3, 3> rotation;
    long targetWidth;
    long targetHeight;
    double f;
    double baseline;
};

// The inverse mapping: from the camera image to the rectified image. Its
// source is the rectified image, its target the camera image.
class UnrectifyPlanar : public qzimage::ImageWarping
{
  public:

    // Arguments and failures as for the pair constructor of RectifyPlanar.
    UnrectifyPlanar(const gmath::PinholeCamera& left, const gmath::PinholeCamera& right, bool useLeft, long width,
                    long height, double f);
    ~UnrectifyPlanar() override;

    void getSourcePixel(float& x, float& y, long i, long k) const override;

    long getSourceWidth() const override { return rectifiedWidth; }
    long getSourceHeight() const override { return rectifiedHeight; }
    long getTargetWidth() const override { return camera.getWidth(); }
    long getTargetHeight() const override { return camera.getHeight(); }

    double getFocalLength() const { return f; }
    double getBaseline() const { return baseline; }

    // Rotation N from camera into rectified coordinates.
    const gmath::SMatrix<double, 3, 3>& getRotation() const { return rotation; }

  private:

    gmath::PinholeCamera camera;
    gmath::SMatrix<double, 3, 3> rotation;
    long rectifiedWidth;
    long rectifiedHeight;
    double f;
    double baseline;
};

}
