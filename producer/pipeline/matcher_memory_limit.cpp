#include <pipeline/matcher_memory_limit.h>

#include <pipeline/stereo_match_step.h>

#include <unistd.h>

#include <limits>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

uint64_t readPhysicalMemory()
{
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0)
    return 0;
  const uint64_t p = static_cast<uint64_t>(pages);
  const uint64_t s = static_cast<uint64_t>(pageSize);
  return p > std::numeric_limits<uint64_t>::max() / s ? std::numeric_limits<uint64_t>::max() : p * s;
}

} // namespace

uint64_t physicalMemoryBytes()
{
  static const uint64_t bytes = readPhysicalMemory();
  return bytes;
}

uint64_t defaultMatcherMemoryLimit() { return physicalMemoryBytes() / 2; }

uint64_t matcherMemoryLimit(const char* text)
{
  return text ? parseMatcherMemoryLimit(text) : defaultMatcherMemoryLimit();
}

} // namespace qz_depth_engine
} // namespace GenTLCore
