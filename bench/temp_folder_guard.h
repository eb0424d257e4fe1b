// A benchmark's own temporary folder, removed on every way out of the run:
// a normal end, an exception and the signals that end a process (interrupt,
// termination, hang-up, quit).
#pragma once

#include <string>

namespace qzbench {

class TempFolderGuard
{
public:
  // Takes care of the folder (created later or already there). One guard
  // at a time in a process.
  explicit TempFolderGuard(const std::string& folder);
  ~TempFolderGuard();

  TempFolderGuard(const TempFolderGuard&) = delete;
  TempFolderGuard& operator=(const TempFolderGuard&) = delete;
};

} // namespace qzbench
