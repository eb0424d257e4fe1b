// The pair's calibration as property text in the left camera's file
// "UserFile", read and written through GenICam file access.
#pragma once

#include <gutil/properties.h>
#include <qzg/nodes/features.h>

namespace GenTLCore {
namespace qz_depth_engine {
namespace mvpair {

// The calibration in the file, reduced by `downscale` (camera matrices and
// image sizes) when it is above 1. A file that cannot be opened ("Cannot
// open user file", ERROR), holds 8192 bytes or more ("User file does not
// contain calibration data", WARN) or cannot be read completely gives an
// empty calibration; so does any exception (logged at ERROR with its text).
// "Calibration data loaded" (INFO) when it was read. Logs with `logTag`.
gutil::Properties readUserFileCalibration(const qzg::NodeMapPtr& left, const char* logTag, int downscale);

// Writes the calibration into the file, replacing its content. Throws
// gutil::IOException when the file cannot be opened ("Cannot open user
// file") or not every line reached the camera ("Cannot write user file");
// GenICam exceptions of the transfer pass on.
void writeUserFileCalibration(const qzg::NodeMapPtr& left, const gutil::Properties& calibration);

// The calibration of reduced images (by `downscale`) for images of
// `width` x `height` pixels at full size: camera matrices scaled up, sizes
// set to the full ones. The copy unchanged when `downscale` is below 2.
gutil::Properties fullSizeCalibration(const gutil::Properties& calibration, int downscale, int64_t width,
                                      int64_t height);

} // namespace mvpair
} // namespace qz_depth_engine
} // namespace GenTLCore
