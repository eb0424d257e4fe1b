#ifndef GUTIL_FILE_H
#define GUTIL_FILE_H

#include <set>
#include <string>

namespace gutil
{

/** True if the host stores multi-byte numbers most significant byte first. */
constexpr bool isMSBFirst()
{
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return true;
#else
  return false;
#endif
}

/** Forces data and metadata of the named file to storage. Returns false on
    any failure. */
bool syncFileByName(const char *name);

/**
  Replaces the contents of list by the entries of the directory part of
  prefix (up to and including its last '/' or '\') whose names begin with the
  rest of prefix and end with suffix. Names carry the directory part
  unchanged. Entries of every kind match.

  @throws IOException "Cannot open directory: " + directory part, leaving
          list untouched.
*/
void getFileList(std::set<std::string> &list, const std::string &prefix,
                 const std::string &suffix="");

}

#endif
