// The module description documents as the build embeds them from the .xml
// files beside the modules (system_module.xml, interface_module.xml,
// local_device_module.xml, data_stream_module.xml).
#pragma once

#include <cstddef>
#include <cstdint>

namespace GenTLCore {
namespace qz_depth_engine {

extern const uint8_t kSystemDocument[];
extern const size_t kSystemDocumentSize;
extern const uint8_t kInterfaceDocument[];
extern const size_t kInterfaceDocumentSize;
extern const uint8_t kLocalDeviceDocument[];
extern const size_t kLocalDeviceDocumentSize;
extern const uint8_t kDataStreamDocument[];
extern const size_t kDataStreamDocumentSize;

} // namespace qz_depth_engine
} // namespace GenTLCore
