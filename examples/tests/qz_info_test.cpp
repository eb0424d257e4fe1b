// qz_info reports the version that the producer reports.
#include <producer_version.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(QzInfo, PrintsTheProducerVersion)
{
  FILE* pipe = popen(QZ_INFO, "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  // Only the first line matters, and fgets keeps its newline.
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  // Closing precedes the assertion, which would leave the test with the pipe open.
  pclose(pipe);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(line), std::string("qz_depth_engine ") + GenTLCore::qz_depth_engine::producerVersionText + "\n");
}

} // namespace
