/*
 * Runs real commands through gutil::runShellCommand and checks its result, that it waits for the
 * command, and what signal mask and descriptors the child starts with. The tests need a POSIX
 * shell and a writable /tmp, and the descriptor test reads /proc.
 */
#include <gutil/command.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <cstdio>
#include <fstream>
#include <string>

#include <pthread.h>
#include <unistd.h>

TEST(ShellCommand, ReportsTheExitStatus)
{
  const struct
  {
    const char *command;
    int status;
  } cases[]={
    {"true", 0},
    {"false", 1},
    {"exit 3", 3},
    {"exit 255", 255},
    {"kill -TERM $$", -1},
    {"no_such_command_here_xyz 2>/dev/null", 127},
  };

  // The -1 case is a shell that kills itself ($$ is its own process id) and so has no exit status;
  // 127 is the shell's status for an unknown command.
  for (const auto &c : cases)
  {
    EXPECT_EQ(c.status, gutil::runShellCommand(c.command)) << c.command;
  }
}

TEST(ShellCommand, RunsThroughTheShellAndWaits)
{
  char name[]="/tmp/qz_command_XXXXXX";
  const int fd=mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);

  // The sleep exposes a call that returns too early: the file would still be empty when it is read
  // below.
  ASSERT_EQ(0, gutil::runShellCommand(std::string("sleep 0.2; echo done > ")+name));

  std::ifstream in(name);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ("done", text);
  std::remove(name);
}

TEST(ShellCommand, ChildStartsWithoutTheCallersBlockedSignals)
{
  // A command that ends itself by SIGTERM must end even though the calling
  // thread blocks that signal.
  sigset_t term, old;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ASSERT_EQ(0, pthread_sigmask(SIG_BLOCK, &term, &old));

  // With an inherited mask, SIGTERM would stay pending and the shell would go on to exit 0.
  EXPECT_EQ(-1, gutil::runShellCommand("kill -TERM $$; exit 0"));

  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

TEST(ShellCommand, ChildInheritsNoDescriptorOfTheCaller)
{
  char marker[]="/tmp/qz_command_fd_XXXXXX";
  const int fd=mkstemp(marker); // not close-on-exec
  // Numbers 0 to 2 are the standard streams, which the child has anyway, so the check below needs
  // a higher one.
  ASSERT_GE(fd, 3);
  char listing[]="/tmp/qz_command_ls_XXXXXX";
  close(mkstemp(listing));

  ASSERT_EQ(0, gutil::runShellCommand(std::string("ls /proc/$$/fd > ")+listing));
  close(fd);
  std::remove(marker);

  std::ifstream in(listing);
  std::string entry;
  int entries=0;
  while (in >> entry)
  {
    ++entries;
    EXPECT_NE(std::to_string(fd), entry) << "the caller's descriptor was inherited";
  }
  EXPECT_GE(entries, 3);
  std::remove(listing);
}
