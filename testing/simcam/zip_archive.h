// A zip archive in memory, as cameras serve their zipped description documents.
#pragma once

#include <string>

namespace simcam {

// An archive with one deflated entry; std::runtime_error when libzip fails.
std::string ZipOne(const std::string& entryName, const std::string& content);

} // namespace simcam
