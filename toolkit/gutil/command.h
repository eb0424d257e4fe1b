#ifndef GUTIL_COMMAND_H
#define GUTIL_COMMAND_H

#include <string>

namespace gutil
{

/**
  Runs the command through /bin/sh -c and waits for it to end. The child
  starts with the default signal dispositions and an empty signal mask, and
  the calling process keeps its own (unlike std::system, nothing is ignored
  or blocked process-wide while the command runs, so other threads are not
  affected). The child inherits no descriptor but standard input, output
  and error. The text goes to the shell unchanged: it must come from a
  trusted source (the process environment), never from outside input.
  Returns the command's exit status when it ended normally and
  -1 when the shell could not be started or the command was ended by a
  signal.
*/
int runShellCommand(const std::string &command);

}

#endif
