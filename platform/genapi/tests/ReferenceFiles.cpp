/*
 * Loads reference files for tests and turns a missing folder or an unusable file into a skipped or
 * failed test.
 */
#include "ReferenceFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qztest {

const char* referenceFolder() { return QZ_GENICAM_REFERENCE_DIR; }

void readReferenceFile(const std::string& folder, const std::string& name, std::string& text) {
    // Cleared first, so the caller never sees text from an earlier read after a skip.
    text.clear();
    if (folder.empty())
        GTEST_SKIP() << "needs the GenICam reference file " << name
                     << ": configure with -DQZ_GENICAM_REFERENCE_DIR=<folder>";
    const std::string path = folder + "/" + name;
    // Binary mode keeps line ends and thus the exact bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) FAIL() << path << ": cannot be read (QZ_GENICAM_REFERENCE_DIR)";
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    if (text.empty()) FAIL() << path << ": is empty (QZ_GENICAM_REFERENCE_DIR)";
}

} // namespace qztest
