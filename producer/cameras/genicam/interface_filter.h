// The list of vendor interface IDs that QZ_DEPTH_ENGINE_TL_INTERFACES admits.
#pragma once

#include <string>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// The tokens of the variable's value (null or empty: none). A token is a
// maximal run of characters that are neither white space (C locale) nor ",";
// they stay in their order, duplicates included.
std::vector<std::string> parseInterfaceFilter(const char* value);

// An empty filter admits every interface, any other only the IDs it lists
// (byte-wise equal).
bool admitsInterface(const std::vector<std::string>& filter, const std::string& id);

// The filter of the variable as it is set now.
std::vector<std::string> interfaceFilterFromEnvironment();

} // namespace qz_depth_engine
} // namespace GenTLCore
