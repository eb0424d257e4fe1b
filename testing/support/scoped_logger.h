// Logging in tests. The logger takes its level and its file from the
// environment, which must not change while another thread may read it (a
// camera's threads do, and a log often starts while a camera runs). So the
// variables are set once, before main starts a thread: the log file and a
// level variable for every level 0 to 6, of which a log reads the one of its
// level through the test branding. The helpers only read the environment.
#pragma once

#include "test_support.h"

#include <gentlcore/os/log.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qztest {

namespace logenv {

inline std::string levelVariable(const std::string& level) { return "QZ_TEST_LOG_LEVEL_" + level; }

// The file the logger writes to, named by QZ_DEPTH_ENGINE_LOG.
inline const std::string& path()
{
  static const std::string file = TempPath("test.log");
  return file;
}

inline bool setOnce()
{
  for (int level = 0; level <= 6; ++level)
    setenv(levelVariable(std::to_string(level)).c_str(), std::to_string(level).c_str(), 1);
  setenv("QZ_DEPTH_ENGINE_LOG", path().c_str(), 1);
  return true;
}

inline const bool ready = setOnce();

// The test branding with the level variable of one level ("0" to "6"; null
// or any other text names a variable that is not set: no log).
struct Branding : LoggingBranding
{
  explicit Branding(const char* level) : variable(levelVariable(level ? level : "unset")) {}
  std::string GetLogLevelEnvVarName() const override { return variable; }
  std::string variable;
};

inline void init(const char* level)
{
  GenTLCore::StaticInitContext context;
  context.branding = GenTLCore::HandlePtr<GenTLCore::GenTLBranding>(new Branding(level));
  GenTLCore::LoggerInit::Instance()->Init(context);
}

} // namespace logenv

// Sets up the logger at the level ("0" to "6", null: no log) writing to the
// file (appended to, created when the logger opens it) and shuts it down at
// the end of the scope; one scope at a time. The logger's fixed file is made
// a link to the file.
class ScopedLogger
{
public:
  ScopedLogger(const char* level, const char* file)
  {
    const std::string& link = logenv::path();
    std::remove(link.c_str());
    const std::string target = std::filesystem::absolute(file).string();
    if (symlink(target.c_str(), link.c_str()) != 0)
      ADD_FAILURE() << "cannot link the log file " << link << " to " << target;
    logenv::init(level);
  }
  ~ScopedLogger()
  {
    GenTLCore::LoggerInit::Instance()->Deinit();
    std::remove(logenv::path().c_str());
  }
  ScopedLogger(const ScopedLogger&) = delete;
  ScopedLogger& operator=(const ScopedLogger&) = delete;
};

} // namespace qztest
