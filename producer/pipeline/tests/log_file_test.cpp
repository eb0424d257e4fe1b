// The tests' log helper: it never changes the environment, which the
// camera's threads read while a log starts or ends.
#include "depth_fixture.h"

#include <unistd.h>

#include <string>
#include <vector>

using namespace qztest;

namespace {

// Copies the strings themselves, up to the null pointer that ends environ, so a later change made
// in place still shows in a comparison.
std::vector<std::string> environmentEntries()
{
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry)
    entries.emplace_back(*entry);
  return entries;
}

} // namespace

TEST(PipelineLogFile, LogsAtItsLevelAndLeavesTheEnvironmentAsItIs)
{
  // Replacing the array can leave every entry equal, so the pointer is compared as well.
  char** const array = environ;
  const std::vector<std::string> before = environmentEntries();
  {
    LogFile log("5");
    EXPECT_TRUE(environ == array) << "the environment's array was replaced";
    EXPECT_TRUE(environmentEntries() == before) << "the environment changed";
    QZ_TL_LOG("LogTest", LOG_LEVEL_DEBUG, "at the level");
    QZ_TL_LOG("LogTest", LOG_LEVEL_TRACE, "above the level");
    // Read inside the scope, because the destructor of LogFile removes the file.
    const std::string text = log.text();
    EXPECT_EQ(countLogLines(text, "DEBUG", "LogTest", "at the level"), 1);
    EXPECT_EQ(countLogLines(text, "TRACE", "LogTest", "above the level"), 0);
  }
  // Deinit has run by now, so not even this level may still be on.
  EXPECT_FALSE(IsLogLevel(LOG_LEVEL_STAR));
  EXPECT_TRUE(environ == array) << "the environment's array was replaced";
  EXPECT_TRUE(environmentEntries() == before) << "the environment changed";
}
