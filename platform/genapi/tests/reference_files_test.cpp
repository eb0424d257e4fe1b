// Reading the GenICam reference files: a file that is missing or empty fails
// the test that reads it with its path, instead of handing on an empty text.

#include "ReferenceFiles.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// EXPECT_FATAL_FAILURE takes no local variables.
std::string folder;
std::string text;

TEST(ReferenceFiles, UnusableFilesFailTheTest) {
    folder = ::testing::TempDir() + "/qz_reference_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/empty.xml", std::ios::binary).close();
    std::ofstream(folder + "/some.xml", std::ios::binary) << "<x/>";

    EXPECT_FATAL_FAILURE(qztest::readReferenceFile(folder, "missing.xml", text), "missing.xml: cannot be read");
    EXPECT_FATAL_FAILURE(qztest::readReferenceFile(folder, "empty.xml", text), "empty.xml: is empty");
    qztest::readReferenceFile(folder, "some.xml", text);
    EXPECT_EQ(text, "<x/>");

    std::filesystem::remove_all(folder);
}

} // namespace
