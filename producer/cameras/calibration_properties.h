// The stereo calibration of a camera pair as the drivers hand it out.
#pragma once

#include <gmath/camera/pinholecamera.h>
#include <gutil/properties.h>

namespace GenTLCore {
namespace qz_depth_engine {

// Writes "camera.<id>." A, R, T, width and height and the camera's
// distortion keys (written by its model) into calibration. Matrices are
// "[a b c; d e f; g h i]", vectors "[x y z]", numbers with up to 16
// significant digits and no trailing zeros.
void putCameraCalibration(gutil::Properties& calibration, const gmath::PinholeCamera& camera, int id);

} // namespace qz_depth_engine
} // namespace GenTLCore
