// Log lines of the producer:
//   "[LEVEL]\t[<seconds>.<ms>] [qz_depth_engine]: <tag>: <text>"
// A site compares the level first (QZ_TL_LOG does), so a line that is not due
// costs one comparison and nothing is formatted.
#pragma once

#include <gentlcore/os/static_init.h>

#include <cstdint>
#include <sstream>

namespace GenTLCore {

enum LogLevelValue : uint64_t
{
  LOG_LEVEL_STAR = 1,
  LOG_LEVEL_ERROR = 2,
  LOG_LEVEL_WARN = 3,
  LOG_LEVEL_INFO = 4,
  LOG_LEVEL_DEBUG = 5,
  LOG_LEVEL_TRACE = 6,
};

// The process log level (0: nothing is logged).
uint64_t GetLogLevel();
inline bool IsLogLevel(uint64_t level) { return GetLogLevel() >= level; }

// Writes the prefix of a line stamped `milliseconds` after the epoch.
void WriteLogPrefix(std::ostream& out, const char* tag, uint64_t level, uint64_t milliseconds);

// One line, collected like a text stream and written when it goes out of
// scope. The caller ends the text with std::endl.
class TLLogMessage : public std::ostringstream
{
public:
  TLLogMessage(const char* tag, uint64_t level);
  ~TLLogMessage() override;
};

// Sets the log level and the log file once at load from the environment:
// the level variable that the branding names (unsigned, decimal or with a 0x
// or 0 prefix) and QZ_DEPTH_ENGINE_LOG (a file appended to; standard output
// when unset or empty, or when it names nothing that can be opened as a
// regular file: the open never blocks, and a FIFO or a device is never
// written to).
class LoggerInit : public StaticInitializationHelper
{
public:
  static LoggerInit* Instance();
  void Init(const StaticInitContext& context) override;
  // Level 0 and the file closed; a line that is still being built when this
  // runs is dropped, never written to a closed file.
  void Deinit() override;

private:
  friend class StaticSingleton<LoggerInit>;
  LoggerInit() = default;
};

} // namespace GenTLCore

#define QZ_TL_LOG(tag, level, text) \
  do { \
    if (::GenTLCore::IsLogLevel(level)) { \
      ::GenTLCore::TLLogMessage qzLogMessage_((tag), (level)); \
      qzLogMessage_ << text << std::endl; \
    } \
  } while (0)
