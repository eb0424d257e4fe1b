// The tests' log helper: it logs at its level into the file it is given and
// never changes the environment, which a camera's threads read while a log
// starts or ends.
#include <support/scoped_logger.h>

#include <unistd.h>

#include <string>
#include <vector>

using namespace GenTLCore;

namespace {

// Copies the strings, so a later comparison also finds a value that was changed in place.
std::vector<std::string> environmentEntries()
{
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry)
    entries.emplace_back(*entry);
  return entries;
}

} // namespace

TEST(ScopedLogger, LogsAtItsLevelIntoItsFileAndLeavesTheEnvironmentAsItIs)
{
  const std::string path = qztest::TempPath("scoped.log");
  std::remove(path.c_str());
  // Adding a variable may move the environment to a new array while another thread still walks the
  // old one, so the pointer is compared as well as the contents.
  char** const array = environ;
  const std::vector<std::string> before = environmentEntries();
  {
    // Level 5 is the level of LOG_LEVEL_DEBUG: the debug line must appear and the trace line must
    // not.
    qztest::ScopedLogger logger("5", path.c_str());
    EXPECT_TRUE(environ == array) << "the environment's array was replaced";
    EXPECT_TRUE(environmentEntries() == before) << "the environment changed";
    QZ_TL_LOG("LogTest", LOG_LEVEL_DEBUG, "at the level");
    QZ_TL_LOG("LogTest", LOG_LEVEL_TRACE, "above the level");
  }
  // The end of the scope has shut the logger down, so not even this level is logged any more.
  EXPECT_FALSE(IsLogLevel(LOG_LEVEL_STAR));
  EXPECT_TRUE(environ == array) << "the environment's array was replaced";
  EXPECT_TRUE(environmentEntries() == before) << "the environment changed";
  const std::string text = qztest::ReadFile(path);
  EXPECT_NE(text.find(": LogTest: at the level\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("above the level"), std::string::npos) << text;
  std::remove(path.c_str());
}

TEST(ScopedLogger, WithoutALevelNothingIsWrittenAndNoFileMade)
{
  const std::string path = qztest::TempPath("unset.log");
  std::remove(path.c_str());
  {
    qztest::ScopedLogger logger(nullptr, path.c_str());
    QZ_TL_LOG("LogTest", LOG_LEVEL_ERROR, "never");
  }
  // The logger's fixed path was only a link to this name; the file itself would appear when the
  // logger opens it, which it must not do without a level.
  EXPECT_FALSE(qztest::FileExists(path));
}
