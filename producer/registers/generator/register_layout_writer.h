// The register layout for the code: the rows RegisterMapStereo is built from
// and the named register addresses.
#pragma once

#include "device_model.h"

#include <string>

namespace qzgen {

// Initialisers of StereoRegisterRow, one per register, in address order.
std::string registerRows(const DeviceModel& model);
// A header with one address constant per register, named after it.
std::string registerAddressHeader(const DeviceModel& model);

} // namespace qzgen
