#pragma once
// Builds a node map from the XML text of a description document.

#include <memory>
#include <string>

namespace GenApi {
namespace impl {

class NodeMapImpl;

/// Raises RuntimeException for text that is no XML description document and
/// LogicalErrorException for an inconsistent document.
std::unique_ptr<NodeMapImpl> loadDocument(const std::string& xml, const std::string& deviceName);

} // namespace impl
} // namespace GenApi
