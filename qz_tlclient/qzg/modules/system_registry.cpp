// The process-wide registry of loaded producers behind System's static operations.
#include "system.h"

#include <qzg/binding/gentl_exception.h>
#include <qzg/binding/gentl_wrapper.h>

#include <cstdlib>
#include <exception>

namespace qzg {
namespace {

struct Registry
{
  std::recursive_mutex mutex;
  std::vector<std::shared_ptr<System>> systems;
  std::string paths;
  std::string ignore;
};

Registry& registry()
{
  static Registry r;
  return r;
}

bool endsWith(const std::string& s, const std::string& tail)
{
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

bool System::setSystemsPath(const char* paths, const char* ignore)
{
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  if (!r.systems.empty())
    return false;
  r.paths.clear();
  r.ignore.clear();
  if (paths && *paths)
    r.paths = paths;
  if (ignore)
    r.ignore = ignore;
  return true;
}

std::vector<std::shared_ptr<System>> System::getSystems()
{
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  if (r.paths.empty())
    setSystemsPath(std::getenv("GENICAM_GENTL64_PATH"), nullptr);

  std::vector<std::shared_ptr<System>> result;
  std::string failures;
  for (const std::string& file : getGenTLFiles(r.paths.c_str())) {
    if (!r.ignore.empty() && endsWith(file, r.ignore))
      continue;
    // A file the path names twice is one producer: loading it again would
    // initialise the same library a second time.
    bool listed = false;
    for (const std::shared_ptr<System>& s : result)
      listed = listed || s->getFilename() == file;
    if (listed)
      continue;
    std::shared_ptr<System> found;
    for (const std::shared_ptr<System>& s : r.systems)
      if (s->getFilename() == file)
        found = s;
    if (!found) {
      try {
        found.reset(new System(file));
      } catch (const std::exception& e) {
        failures += std::string(e.what()) + "\n";
        continue;
      }
    }
    result.push_back(found);
  }
  r.systems = result;
  if (result.empty())
    throw GenTLException(failures + "No transport layers found in path: " + r.paths);
  return result;
}

void System::clearSystems()
{
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  for (const std::shared_ptr<System>& s : r.systems)
    s->clearInterfaces();
  r.systems.clear();
}

} // namespace qzg
