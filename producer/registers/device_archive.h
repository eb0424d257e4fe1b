// The zipped description document of the virtual device, built with the
// program from the device table.
#pragma once

#include <cstdint>

namespace GenTLCore {
namespace qz_depth_engine {

extern const uint8_t kDeviceArchive[];
extern const uint32_t kDeviceArchiveSize;

// File name (without extension) and member of the archive.
constexpr const char kDeviceArchiveName[] = "qz_depth_engine_v1";
constexpr const char kDeviceArchiveMember[] = "qz_depth_engine_v1.xml";

} // namespace qz_depth_engine
} // namespace GenTLCore
