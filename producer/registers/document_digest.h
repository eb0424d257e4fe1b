// SHA-1 digest of a description document, as a GenTL port's URL information
// (URL_INFO_FILE_SHA1_HASH) reports it for the documents the producer serves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// The 20 bytes of the SHA-1 digest of the text's bytes.
std::vector<uint8_t> sha1Digest(const std::string& text);

} // namespace qz_depth_engine
} // namespace GenTLCore
