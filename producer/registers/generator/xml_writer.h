// The GenICam description document of the virtual device.
#pragma once

#include "device_model.h"

#include <string>

namespace qzgen {

std::string deviceDocument(const DeviceModel& model);

} // namespace qzgen
