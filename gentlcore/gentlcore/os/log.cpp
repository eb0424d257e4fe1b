#include <gentlcore/os/log.h>

#include <gentlcore/modules/branding.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <mutex>

namespace GenTLCore {
namespace {

std::atomic<uint64_t> g_level{0};

// The sink: the open log file (none: standard output). Writers and the
// shut-down hold the mutex, so a line is never written to a closed file.
std::mutex& SinkMutex()
{
  static std::mutex m;
  return m;
}
FILE* g_file = nullptr;

const char* LevelName(uint64_t level)
{
  switch (level) {
  case 1: return "*";
  case 2: return "ERROR";
  case 3: return "WARN";
  case 4: return "INFO";
  case 5: return "DEBUG";
  case 6: return "TRACE";
  default: return "?";
  }
}

// The log file opened for appending (created when missing), or null: only a
// regular file is a log. The open never blocks (a FIFO without a reader is
// refused at once), and the check is made on what was opened.
FILE* OpenLogFile(const char* path)
{
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0)
    return nullptr;
  struct stat st{};
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, "a");
  if (!f)
    close(fd);
  return f;
}

} // namespace

uint64_t GetLogLevel() { return g_level.load(std::memory_order_relaxed); }

void WriteLogPrefix(std::ostream& out, const char* tag, uint64_t level, uint64_t milliseconds)
{
  out << '[' << LevelName(level) << "]\t[" << milliseconds / 1000 << '.' << std::setfill('0') << std::right
      << std::setw(3) << milliseconds % 1000 << "] [qz_depth_engine]: " << (tag ? tag : "") << ": ";
}

TLLogMessage::TLLogMessage(const char* tag, uint64_t level)
{
  timespec now{};
  uint64_t ms = 0;
  if (clock_gettime(CLOCK_REALTIME, &now) == 0)
    ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  WriteLogPrefix(*this, tag, level, ms);
}

TLLogMessage::~TLLogMessage()
{
  try {
    const std::string text = str();
    std::lock_guard<std::mutex> guard(SinkMutex());
    if (GetLogLevel() == 0)
      return; // the logger was shut down while the line was built
    if (g_file) {
      std::fputs(text.c_str(), g_file);
      std::fflush(g_file);
    } else {
      std::fputs(text.c_str(), stdout);
    }
  } catch (...) {
    // Logging never changes a result.
  }
}

LoggerInit* LoggerInit::Instance() { return StaticSingleton<LoggerInit>::Instance(); }

void LoggerInit::Init(const StaticInitContext& context)
{
  const std::string levelVar = context.branding ? context.branding->GetLogLevelEnvVarName() : std::string();
  const char* levelText = levelVar.empty() ? nullptr : std::getenv(levelVar.c_str());
  if (!levelText)
    return;
  const unsigned long level = std::strtoul(levelText, nullptr, 0);
  if (level == ULONG_MAX)
    return; // -1 or a number beyond 64 bits
  const char* path = std::getenv("QZ_DEPTH_ENGINE_LOG");
  std::lock_guard<std::mutex> guard(SinkMutex());
  if (path && *path) {
    FILE* f = OpenLogFile(path);
    if (f) {
      if (g_file)
        std::fclose(g_file);
      g_file = f;
    }
  }
  g_level.store(level, std::memory_order_relaxed);
}

void LoggerInit::Deinit()
{
  std::lock_guard<std::mutex> guard(SinkMutex());
  g_level.store(0, std::memory_order_relaxed);
  if (g_file) {
    std::fclose(g_file);
    g_file = nullptr;
  }
}

} // namespace GenTLCore
