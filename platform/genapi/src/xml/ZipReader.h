#pragma once
// Takes the description document out of a zip archive.

#include <cstddef>
#include <string>

namespace GenApi {
namespace impl {

/// The content of the archive's XML entry (the only entry, or the first one whose name ends in
/// ".xml"), stored or deflated. Raises RuntimeException naming the problem for anything else.
std::string unzipDocument(const void* data, size_t size);

} // namespace impl
} // namespace GenApi
