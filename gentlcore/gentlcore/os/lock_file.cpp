#include <gentlcore/os/lock_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace GenTLCore {

std::string LockFile::Directory() { return "/var/tmp/"; }

bool LockFile::Acquire()
{
  if (m_fd != -1)
    return false;
  const std::string path = Directory() + m_name;
  // The mode is set on the descriptor instead of clearing the process-wide
  // creation mask, which other threads may rely on at the same moment; a link
  // planted at the path is not followed.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  (void)fchmod(fd, 0666); // fails harmlessly on a file that another user created
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (fcntl(fd, F_SETLK, &lock) != 0) {
    close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void LockFile::Release()
{
  if (m_fd != -1) {
    close(m_fd);
    m_fd = -1;
  }
}

} // namespace GenTLCore
