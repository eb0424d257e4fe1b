// The chunk data writer's layout and the document's version, for the code.
#pragma once

#include "device_model.h"

#include <string>

namespace qzgen {

// Chunk ids, kinds, entry sizes and counts in layout order, and one field
// constant per chunk register.
std::string chunkLayoutHeader(const DeviceModel& model);
// The version of the description document.
std::string documentHeader(const DeviceModel& model);

} // namespace qzgen
