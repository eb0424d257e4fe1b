#include <gutil/command.h>

#include <cerrno>
#include <csignal>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char **environ;

namespace gutil
{

int runShellCommand(const std::string &command)
{
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0)
  {
    return -1;
  }

  // The child gets an empty signal mask and the default handling of every
  // signal, whatever the calling thread has blocked or the host installed.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // Descriptors of the process that are not close-on-exec stay closed in
  // the child; it keeps standard input, output and error only.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0)
  {
    posix_spawnattr_destroy(&attr);
    return -1;
  }
  if (posix_spawn_file_actions_addclosefrom_np(&actions, 3) != 0)
  {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return -1;
  }

  std::string shell("/bin/sh"), option("-c"), text(command);
  char *argv[]={&shell[0], &option[0], &text[0], nullptr};

  pid_t pid=0;
  const int err=posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);

  if (err != 0)
  {
    return -1;
  }

  int status=0;
  while (waitpid(pid, &status, 0) < 0)
  {
    if (errno != EINTR)
    {
      return -1;
    }
  }

  if (WIFEXITED(status))
  {
    return WEXITSTATUS(status);
  }

  return -1;
}

}
