/*
 * Takes image names apart as plain strings to find the tile suffix, the extension and the side
 * file. A ':' right before a '\' is never a tile separator. Only getFileSize() asks the file
 * system.
 */
#include <gimage/imagename.h>

#include <sys/stat.h>

namespace gimage
{

namespace
{

bool isDriveColon(const std::string &name, std::string::size_type i)
{
  return i+1 < name.size() && name[i+1] == '\\';
}

}

bool splitTileName(const std::string &name, std::string &prefix, std::string &suffix)
{
  std::string::size_type i=name.rfind(':');

  if (i == std::string::npos || isDriveColon(name, i))
  {
    return false;
  }

  prefix=name.substr(0, i);
  suffix=name.substr(i+1);

  return true;
}

std::string::size_type findExtension(const std::string &name)
{
  std::string::size_type sep=name.find_last_of("/\\");
  std::string::size_type dot=name.rfind('.');

  // A '.' in a directory is no extension: in "dir.v1/img" the dot at 3 lies before the separator
  // at 6.
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
  {
    return std::string::npos;
  }

  return dot;
}

std::string removeExtension(const std::string &name)
{
  // npos as the length keeps the whole name.
  return name.substr(0, findExtension(name));
}

std::string getSideFileName(const std::string &name)
{
  std::string::size_type i=name.find(':');

  if (i != std::string::npos && !isDriveColon(name, i))
  {
    return name.substr(0, i)+".hdr";
  }

  return removeExtension(name)+".hdr";
}

bool hasSuffix(const std::string &name, std::string::size_type minlen,
               const char * const *suffixes)
{
  if (name.size() < minlen)
  {
    return false;
  }

  for (; *suffixes != 0; suffixes++)
  {
    std::string s(*suffixes);

    // The size test keeps the subtraction from wrapping for names shorter than the suffix.
    if (name.size() >= s.size() && name.compare(name.size()-s.size(), s.size(), s) == 0)
    {
      return true;
    }
  }

  return false;
}

long long getFileSize(const char *name)
{
  struct stat st;

  // Directories and devices also give -1.
  if (stat(name, &st) != 0 || !S_ISREG(st.st_mode))
  {
    return -1;
  }

  return static_cast<long long>(st.st_size);
}

}
