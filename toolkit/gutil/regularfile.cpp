/*
 * Opens files by descriptor and passes on only regular ones. Both open functions send the result
 * of open through keepRegular, which owns the descriptor until it returns it, and fopenRegularFile
 * wraps that descriptor in a stdio stream.
 */
#include <gutil/regularfile.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gutil
{

namespace
{

/* fd if it is a regular file, made blocking again; else closes it and
   gives -1 with the reason. */
int keepRegular(int fd, std::string &why)
{
  if (fd < 0)
  {
    why=std::strerror(errno);
    return -1;
  }

  struct stat st;

  if (fstat(fd, &st) != 0)
  {
    why=std::strerror(errno);
  }
  else if (!S_ISREG(st.st_mode))
  {
    why="not a regular file";
  }
  else
  {
    // Clears just this one bit, so that other status flags such as O_APPEND survive.
    const int flags=fcntl(fd, F_GETFL);

    if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
    {
      return fd;
    }

    // Saved before close, which may change errno.
    why=std::strerror(errno);
  }

  close(fd);
  return -1;
}

}

int openRegularFile(const char *name, std::string &why)
{
  return keepRegular(open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), why);
}

int createRegularFile(const char *name, bool truncate, std::string &why)
{
  // O_TRUNC is left out: nothing is cut before the type check has passed.
  const int fd=keepRegular(open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                (truncate ? 0 : O_APPEND), 0666), why);

  if (fd >= 0 && truncate && ftruncate(fd, 0) != 0)
  {
    why=std::strerror(errno);
    close(fd);
    return -1;
  }

  return fd;
}

std::FILE *fopenRegularFile(const char *name, bool write)
{
  std::string why;
  const int fd=write ? createRegularFile(name, true, why) : openRegularFile(name, why);

  if (fd < 0)
  {
    return nullptr;
  }

  std::FILE *fp=fdopen(fd, write ? "wb" : "rb");

  if (fp == nullptr)
  {
    // A failed fdopen leaves the descriptor with the caller.
    close(fd);
  }

  return fp;
}

}
