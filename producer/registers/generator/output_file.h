// The files of the build-time tools: inputs read whole, outputs written
// only when their content changes (so that the build does not recompile what
// depends on them for nothing), bytes as C++ source.
#pragma once

#include <string>

namespace qzgen {

// The whole file; throws when it cannot be read.
std::string readFile(const std::string& path);

void writeIfChanged(const std::string& path, const std::string& content);

// The bytes as the elements of a C++ array initialiser, 16 to a line.
std::string byteList(const std::string& bytes);

} // namespace qzgen
