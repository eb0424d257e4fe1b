// Single-process lock: an advisory write lock on a file under /var/tmp.
#pragma once

#include <string>

namespace GenTLCore {

class LockFile
{
public:
  explicit LockFile(std::string name) : m_name(std::move(name)) {}
  // Does not release a held lock; that is the owner's task.
  ~LockFile() = default;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Takes the lock without waiting; false when this object holds it already,
  // when the file cannot be opened or when another process holds the lock.
  bool Acquire();
  void Release();
  bool IsHeld() const { return m_fd != -1; }

  const std::string& GetName() const { return m_name; }
  // Renames the lock while it is not held.
  void SetName(const std::string& name)
  {
    if (m_fd == -1)
      m_name = name;
  }

  // The folder that holds the lock files.
  static std::string Directory();

private:
  std::string m_name;
  int m_fd = -1;
};

} // namespace GenTLCore
