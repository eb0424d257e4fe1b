// Reading and writing a whole file that a device keeps in its own memory,
// through GenICam file access on the device's node map, in 512-byte blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace GenApi {
class CNodeMapRef;
}

namespace qzg {

// Largest file read from a device.
constexpr uint64_t kMaxDeviceFileSize = 16ull << 20;

// The content of the file (an entry of FileSelector). A failure throws
// std::invalid_argument (exception true) or gives an empty result: the file
// cannot be opened, fewer bytes arrive than FileSize announced, or the file
// grows past kMaxDeviceFileSize. The file is closed again in every case.
std::string loadFile(const std::shared_ptr<GenApi::CNodeMapRef>& nodemap, const char* name, bool exception = false);
// Writes the whole content; false (or std::invalid_argument) when the file
// cannot be opened or not every byte was taken.
bool saveFile(const std::shared_ptr<GenApi::CNodeMapRef>& nodemap, const char* name, const std::string& data,
              bool exception = false);

} // namespace qzg
