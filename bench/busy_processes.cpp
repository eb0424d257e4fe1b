/*
 * Forks children that spin in an endless loop and keeps their process ids, which the destructor
 * uses to kill and then reap them.
 */
#include "busy_processes.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qzbench {

BusyProcesses::BusyProcesses(int count)
{
  const pid_t parent = getpid();
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::fprintf(stderr, "busy processes: fork failed (%s), %d of %d started\n", std::strerror(errno), i, count);
      break;
    }
    if (pid == 0) {
      // The child ends with the benchmark, however the benchmark ends.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // The parent may have ended before prctl took effect, and then no signal would come; a
      // changed parent id reveals that.
      if (getppid() != parent)
        _exit(0);
      volatile unsigned long spin = 0;
      for (;;)
        spin = spin + 1;
    }
    children.push_back(pid);
  }
}

BusyProcesses::~BusyProcesses()
{
  // Signals all children before waiting for the first, so they stop together.
  for (pid_t pid : children)
    kill(pid, SIGKILL);
  for (pid_t pid : children)
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace qzbench
