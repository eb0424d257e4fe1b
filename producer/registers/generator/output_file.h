// Writing generated files: only when their content changes, so that the
// build does not recompile what depends on them for nothing.
#pragma once

#include <string>

namespace qzgen {

void writeIfChanged(const std::string& path, const std::string& content);

} // namespace qzgen
