/*
 * Checks the logger by what reaches its output: a case starts a logger, writes lines at chosen
 * levels, lets the logger shut down at the end of a block and only then reads the file back.
 * LogEveryLevel and LevelsIn work as a pair, one writing a numbered line per level and the other
 * telling which numbers arrived. The logger is a singleton and its settings come from environment
 * variables, so the cases share process-wide state: one logger must end before the next begins.
 * The line prefix is also tested directly, with fixed times.
 */
#include <support/scoped_logger.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

using namespace GenTLCore;
using qztest::ScopedLogger;

namespace {

void LogEveryLevel()
{
  for (uint64_t level = 1; level <= 6; ++level)
    QZ_TL_LOG("Tag", level, "L" << level);
}

// Returns the digits of the levels found, in ascending order and each at most once, such as "1234"
// for a log at level 4. The tag before and the line end after the number keep other text from
// matching.
std::string LevelsIn(const std::string& text)
{
  std::string found;
  for (char c = '1'; c <= '6'; ++c)
    if (text.find(std::string(": Tag: L") + c + "\n") != std::string::npos)
      found += c;
  return found;
}

// The logger's own reading of its variables, with any level text and an
// empty file name: these cases set the variables themselves, while no other
// thread runs, and put back the log file of the tests' log helpers.
class EnvironmentLogger
{
public:
  // A null level removes the variable, which is a different case from "0". Both variables must be
  // in place before Init, which reads them.
  EnvironmentLogger(const char* level, const char* file)
  {
    if (level)
      setenv("QZ_DEPTH_ENGINE_LEVEL", level, 1);
    else
      unsetenv("QZ_DEPTH_ENGINE_LEVEL");
    setenv("QZ_DEPTH_ENGINE_LOG", file, 1);
    LoggerInit::Instance()->Init(qztest::LoggingContext());
  }
  // Shuts down first, so the file is complete before the test reads it, and then restores the
  // variables for the cases that follow.
  ~EnvironmentLogger()
  {
    LoggerInit::Instance()->Deinit();
    unsetenv("QZ_DEPTH_ENGINE_LEVEL");
    setenv("QZ_DEPTH_ENGINE_LOG", qztest::logenv::path().c_str(), 1);
  }
};

} // namespace

TEST(Logger, LevelVariableSelectsLinesAndFile)
{
  struct Case
  {
    const char* level;
    const char* expectedLevels;
    bool fileOpened;
  };
  // The number may be decimal, hexadecimal or octal: "010" is 8, above the highest level, so all
  // six lines appear. "abc" counts as 0, which opens the file but lets no line through. A negative
  // number and 2^64, one more than 64 bits hold, act like an unset variable: not even the file is
  // created.
  const Case cases[] = {
      {nullptr, "", false},    {"0", "", true},          {"4", "1234", true},
      {"0x5", "12345", true},  {"010", "123456", true},  {"abc", "", true},
      {"-1", "", false},       {"18446744073709551616", "", false}, {"3", "123", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = qztest::TempPath("levels" + std::to_string(n++) + ".log");
    std::remove(path.c_str());
    {
      EnvironmentLogger logger(c.level, path.c_str());
      LogEveryLevel();
    }
    SCOPED_TRACE(c.level ? c.level : "(unset)");
    EXPECT_EQ(qztest::FileExists(path), c.fileOpened);
    EXPECT_EQ(LevelsIn(qztest::ReadFile(path)), c.expectedLevels);
    std::remove(path.c_str());
  }
}

TEST(Logger, LineFormat)
{
  const std::string path = qztest::TempPath("format.log");
  std::remove(path.c_str());
  {
    ScopedLogger logger("4", path.c_str());
    QZ_TL_LOG("Tag", LOG_LEVEL_INFO, "text");
    // The line break inside the message is kept as it is, the second line gets no prefix, and the
    // logger ends the message with a line break of its own.
    QZ_TL_LOG("TLErr", LOG_LEVEL_ERROR, "two" << std::endl << "lines");
  }
  const std::string text = qztest::ReadFile(path);
  EXPECT_TRUE(std::regex_search(text, std::regex("^\\[INFO\\]\t\\[[1-9][0-9]*\\.[0-9]{3}\\] \\[qz_depth_engine\\]: Tag: text\n")))
      << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\n\\[ERROR\\]\t\\[[0-9]+\\.[0-9]{3}\\] \\[qz_depth_engine\\]: TLErr: two\nlines\n$")))
      << text;
  std::remove(path.c_str());

  struct Case
  {
    uint64_t level;
    uint64_t ms;
    const char* expected;
  };
  // Milliseconds are split into seconds and three padded digits: 1700000000005 gives
  // 1700000000.005, and 999 gives 0.999. Level 1 has "*" for a name, and a level above 6 gets "?".
  const Case cases[] = {
      {4, 1700000000005u, "[INFO]\t[1700000000.005] [qz_depth_engine]: Tag: "},
      {2, 1700000000000u, "[ERROR]\t[1700000000.000] [qz_depth_engine]: Tag: "},
      {1, 999u, "[*]\t[0.999] [qz_depth_engine]: Tag: "},
      {6, 12345u, "[TRACE]\t[12.345] [qz_depth_engine]: Tag: "},
      {7, 1000u, "[?]\t[1.000] [qz_depth_engine]: Tag: "},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    WriteLogPrefix(out, "Tag", c.level, c.ms);
    EXPECT_EQ(out.str(), c.expected);
  }
}

TEST(Logger, AppendsToAnExistingFile)
{
  const std::string path = qztest::TempPath("append.log");
  {
    // The temporary stream closes at the end of the statement, so the line is on disk before the
    // logger opens the file.
    std::ofstream(path) << "earlier line\n";
  }
  {
    ScopedLogger logger("4", path.c_str());
    QZ_TL_LOG("Tag", LOG_LEVEL_INFO, "L4");
  }
  const std::string text = qztest::ReadFile(path);
  EXPECT_EQ(text.rfind("earlier line\n", 0), 0u) << text;
  EXPECT_EQ(LevelsIn(text), "4");
  std::remove(path.c_str());
}

// A log that cannot be opened as a regular file writes to standard output:
// an empty name, a folder, and a FIFO, whose open would otherwise wait for a
// reader (here the test holds one, so that the open cannot hang the test).
TEST(Logger, ALogThatIsNoRegularFileWritesToStandardOutput)
{
  const std::string fifo = qztest::TempPath("log.fifo");
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening without blocking returns at once although nobody writes yet, and it keeps the read at
  // the end from waiting.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string folder = qztest::TempPath("log_folder");
  mkdir(folder.c_str(), 0700);

  for (const std::string& file : {std::string(), folder, fifo}) {
    SCOPED_TRACE(file);
    const std::string path = qztest::TempPath("stdout.txt");
    // Empties the buffer into the real output first; otherwise earlier text would land in the
    // capture file.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    {
      EnvironmentLogger logger("4", file.c_str());
      QZ_TL_LOG("Tag", LOG_LEVEL_INFO, "L4");
      std::fflush(stdout);
    }
    // Restored before the checks, so that their failure messages reach the real output.
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(LevelsIn(qztest::ReadFile(path)), "4");
    std::remove(path.c_str());
  }

  char byte = 0;
  // 0 means no writer and no data, -1 that nothing is there to read yet; only 1 would mean that a
  // log line arrived.
  EXPECT_LE(read(reader, &byte, 1), 0) << "the FIFO received a log line";
  close(reader);
  std::remove(fifo.c_str());
  rmdir(folder.c_str());
}

TEST(Logger, NothingIsWrittenAfterShutdown)
{
  const std::string path = qztest::TempPath("after.log");
  std::remove(path.c_str());
  {
    ScopedLogger logger("6", path.c_str());
    // Destroyed at the end of the block, after Deinit, so neither the text nor the end of the
    // message may reach the file.
    TLLogMessage pending("Tag", LOG_LEVEL_INFO); // built before the shut-down
    pending << "late" << std::endl;
    LoggerInit::Instance()->Deinit();
    EXPECT_FALSE(IsLogLevel(LOG_LEVEL_STAR));
  }
  EXPECT_EQ(qztest::ReadFile(path), "");
  std::remove(path.c_str());
}
