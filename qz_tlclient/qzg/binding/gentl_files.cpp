/*
 * Turns a colon-separated list into library file names, in list order: entries ending in .cti are
 * taken as they are, without a look at the disk, and others are searched as directories, not
 * recursively.
 */
#include "gentl_wrapper.h"

#include <dirent.h>

namespace qzg {
namespace {

bool endsWithCti(const std::string& s) { return s.size() >= 4 && s.compare(s.size() - 4, 4, ".cti") == 0; }

void appendDirectory(const std::string& dir, std::vector<std::string>& files)
{
  DIR* d = opendir(dir.c_str());
  // A directory that cannot be opened adds nothing and is no error.
  if (!d)
    return;
  while (const dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (endsWithCti(name))
      files.push_back(dir + "/" + name);
  }
  closedir(d);
}

} // namespace

std::vector<std::string> getGenTLFiles(const char* paths)
{
  std::vector<std::string> files;
  if (!paths)
    return files;
  const std::string text = paths;
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find(':', begin);
    if (end == std::string::npos)
      end = text.size();
    const std::string entry = text.substr(begin, end - begin);
    if (!entry.empty()) {
      // A bare ".cti" has no file stem and is treated as a directory.
      if (entry.size() > 4 && endsWithCti(entry))
        files.push_back(entry);
      else
        appendDirectory(entry, files);
    }
    begin = end + 1;
  }
  return files;
}

} // namespace qzg
