#include "temp_folder_guard.h"

#include <sys/syscall.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace qzbench {
namespace {

// The folder's path, kept where the signal handler can read it without
// allocating.
char gFolder[4096];

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction gPrevious[sizeof kSignals / sizeof kSignals[0]];

struct LinuxDirent64
{
  unsigned long long ino;
  long long off;
  unsigned short reclen;
  unsigned char type;
  char name[1];
};

// Removes the entries below the open folder fd and closes it, with system
// calls only, as a signal handler may (no allocation, no stdio). The folders
// of a benchmark are a few levels deep. Entries are read again from the
// start after each batch until a batch removes nothing.
void removeBelow(int fd, int level)
{
  alignas(8) char buf[4096];
  for (;;) {
    bool removed = false;
    lseek(fd, 0, SEEK_SET);
    for (;;) {
      const long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
      if (n <= 0)
        break;
      for (long at = 0; at < n;) {
        const LinuxDirent64* e = reinterpret_cast<const LinuxDirent64*>(buf + at);
        at += e->reclen;
        if (std::strcmp(e->name, ".") == 0 || std::strcmp(e->name, "..") == 0)
          continue;
        struct stat st;
        if (fstatat(fd, e->name, &st, AT_SYMLINK_NOFOLLOW) != 0)
          continue;
        if (S_ISDIR(st.st_mode) && level < 16) {
          const int sub = openat(fd, e->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
          if (sub >= 0)
            removeBelow(sub, level + 1);
          removed = unlinkat(fd, e->name, AT_REMOVEDIR) == 0 || removed;
        } else {
          removed = unlinkat(fd, e->name, 0) == 0 || removed;
        }
      }
    }
    if (!removed)
      break;
  }
  close(fd);
}

extern "C" void removeAndEnd(int sig)
{
  const int saved = errno;
  const int fd = open(gFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd >= 0) {
    removeBelow(fd, 0);
    rmdir(gFolder);
  }
  errno = saved;
  // End as the signal would have ended the process.
  signal(sig, SIG_DFL);
  raise(sig);
}

} // namespace

TempFolderGuard::TempFolderGuard(const std::string& folder)
{
  const size_t n = std::min(folder.size(), sizeof gFolder - 1);
  std::memcpy(gFolder, folder.data(), n);
  gFolder[n] = '\0';
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = removeAndEnd;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    sigaction(kSignals[i], &action, &gPrevious[i]);
}

TempFolderGuard::~TempFolderGuard()
{
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    sigaction(kSignals[i], &gPrevious[i], nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(gFolder, ignored);
}

} // namespace qzbench
