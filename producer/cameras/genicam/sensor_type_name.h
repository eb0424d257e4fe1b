// The sensor type text that camera pairs report as their model, for example
// "qz_kelvore 160c-4-5M-H3": baseline in mm (multiple of 5), colour mark,
// focal length in mm, megapixels, family code.
#pragma once

#include <gutil/properties.h>
#include <qzg/nodes/features.h>

#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

// From the pair's calibration ("camera.1.T" in m, "camera.0.A" in pixels)
// and the left camera's features ("PixelFormat", "SensorPixelWidth",
// "SensorPixelHeight", "WidthMax", "HeightMax", "DeviceModelName").
// scaleFactor: sensor pixels per image pixel in each direction (at least 1);
// mono writes "m-" for a colour camera too. Throws the feature reads'
// std::invalid_argument for a missing "PixelFormat", "WidthMax", "HeightMax"
// or "DeviceModelName", gutil::IOException for a malformed "camera.1.T" or
// "camera.0.A", and std::invalid_argument for a scale factor below 1.
std::string makeSensorTypeName(const std::string& prefix, const gutil::Properties& calibration,
                               const qzg::NodeMapPtr& leftNodeMap, int scaleFactor, bool mono);

} // namespace qz_depth_engine
} // namespace GenTLCore
