// The feature sets of the simulated Basler ace 2 cameras.
#pragma once

#include "camera_features.h"

#include <string>
#include <vector>

namespace simcam {

// The set "ace2gige" or "ace2usb" into `out`; false for any other name.
bool BaslerFeatureSet(const std::string& name, std::vector<FeatureSpec>& out);

} // namespace simcam
