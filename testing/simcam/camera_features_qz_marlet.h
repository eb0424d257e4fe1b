// The feature set "qz_marlet": the network stereo camera that sends its left
// and right image as one combined image, left above right.
#pragma once

#include "camera_features.h"

#include <vector>

namespace simcam {

std::vector<FeatureSpec> QzMarletFeatureSet();

} // namespace simcam
