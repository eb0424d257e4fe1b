#pragma once
// The GenICam reference files that some tests read from the folder the build
// names (QZ_GENICAM_REFERENCE_DIR); they are not part of the tree.

#include <gtest/gtest.h>

#include <string>

namespace qztest {

/// Reads the reference file `name` of `folder` into `text`. An empty folder
/// skips the current test (GTEST_SKIP), a file that cannot be read or is empty
/// fails it (FAIL); the caller returns when either happened.
void readReferenceFile(const std::string& folder, const std::string& name, std::string& text);

/// The folder of the build, empty when it names none.
const char* referenceFolder();

} // namespace qztest

/// Reads a reference file in a test body or a void helper: returns from it when
/// the test was skipped or failed.
#define QZ_READ_REFERENCE_FILE(name, text)                                                        \
    do {                                                                                          \
        qztest::readReferenceFile(qztest::referenceFolder(), name, text);                         \
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;           \
    } while (0)
