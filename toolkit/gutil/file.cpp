/*
 * Thin layer over POSIX descriptor and directory calls that releases each handle it opened on
 * failure paths too.
 */
#include <gutil/file.h>
#include <gutil/exception.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace gutil
{

bool syncFileByName(const char *name)
{
  int fd=open(name, O_RDONLY);

  if (fd < 0)
  {
    return false;
  }

  bool ret=(fsync(fd) == 0);
  close(fd);

  return ret;
}

void getFileList(std::set<std::string> &list, const std::string &prefix,
                 const std::string &suffix)
{
  std::string dir;
  std::string name=prefix;
  // "/data/img_" splits into the directory "/data/" and the name start "img_".
  size_t pos=prefix.find_last_of("/\\");

  if (pos != std::string::npos)
  {
    dir=prefix.substr(0, pos+1);
    name=prefix.substr(pos+1);
  }

  DIR *p=opendir(dir.empty() ? "." : dir.c_str());

  if (p == nullptr)
  {
    throw IOException("Cannot open directory: "+dir);
  }

  list.clear();

  // Building or inserting a name can throw, and the directory handle has no owner that would close
  // it.
  try
  {
    for (struct dirent *entry=readdir(p); entry != nullptr; entry=readdir(p))
    {
      const std::string f=entry->d_name;

      // The size test keeps the subtraction below from wrapping and stops prefix and suffix from
      // overlapping: "ab" and "bc" do not match "abc".
      if (f.size() >= name.size()+suffix.size() && f.compare(0, name.size(), name) == 0 &&
          f.compare(f.size()-suffix.size(), suffix.size(), suffix) == 0)
      {
        list.insert(dir+f);
      }
    }
  }
  catch (...)
  {
    closedir(p);
    throw;
  }

  closedir(p);
}

}
