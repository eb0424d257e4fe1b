// Processes that keep processors busy beside a benchmark, as other work on
// the same machine would.
#pragma once

#include <sys/types.h>

#include <vector>

namespace qzbench {

class BusyProcesses
{
public:
  // Starts `count` child processes that spin until they are stopped (or
  // until the process that started them ends). Start them before any
  // thread: a child of a process with threads may only spin.
  explicit BusyProcesses(int count);
  // Stops and reaps every child that was started.
  ~BusyProcesses();

  BusyProcesses(const BusyProcesses&) = delete;
  BusyProcesses& operator=(const BusyProcesses&) = delete;

  int running() const { return static_cast<int>(children.size()); }

private:
  std::vector<pid_t> children;
};

} // namespace qzbench
