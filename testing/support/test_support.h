// Helpers shared by the framework's unit tests.
#pragma once

#include <gentlcore/modules/branding.h>
#include <gentlcore/os/log.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace qztest {

// A branding that names the log-level variable, as the producer's does.
struct LoggingBranding : GenTLCore::DefaultBranding
{
  std::string GetLogLevelEnvVarName() const override { return "QZ_DEPTH_ENGINE_LEVEL"; }
  std::string GetModuleIdPrefix() const override { return "qz"; }
};

// Holds a new LoggingBranding, so a logger initialised with this context reads its level from
// QZ_DEPTH_ENGINE_LEVEL.
inline GenTLCore::StaticInitContext LoggingContext()
{
  GenTLCore::StaticInitContext context;
  context.branding = GenTLCore::HandlePtr<GenTLCore::GenTLBranding>(new LoggingBranding);
  return context;
}

inline std::string TempPath(const std::string& name)
{
  // TempDir() ends with a path separator. The process ID keeps test processes that run at the same
  // time apart; within one process the same name gives the same path.
  return ::testing::TempDir() + "qz_" + std::to_string(getpid()) + "_" + name;
}

inline std::string ReadFile(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream s;
  // A missing file leaves the result empty, just like an empty file; use FileExists to tell the
  // two apart.
  s << in.rdbuf();
  return s.str();
}

inline bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

} // namespace qztest
