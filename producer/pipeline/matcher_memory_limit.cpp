/*
 * Turns the text of QZ_SGM_MAXMEM, a number of MiB, into a limit in bytes, or takes half of the
 * physical memory when there is no text. Unusable text raises an exception instead of falling back
 * to the default.
 */
#include <pipeline/matcher_memory_limit.h>

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

uint64_t readPhysicalMemory()
{
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf reports failure as -1; the result 0 then means unknown, and the default limit becomes
  // 0 as well.
  if (pages <= 0 || pageSize <= 0)
    return 0;
  const uint64_t p = static_cast<uint64_t>(pages);
  const uint64_t s = static_cast<uint64_t>(pageSize);
  // Dividing first detects an overflow of the product, which is capped at the largest value.
  return p > std::numeric_limits<uint64_t>::max() / s ? std::numeric_limits<uint64_t>::max() : p * s;
}

// The largest count whose shift by 20 bits still fits: 2^44 - 1.
constexpr uint64_t kLargestMiB = std::numeric_limits<uint64_t>::max() >> 20;

std::string quoted(const std::string& text) { return "QZ_SGM_MAXMEM \"" + text + "\""; }

} // namespace

uint64_t parseMatcherMemoryLimit(const std::string& text)
{
  const char* begin = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*begin)))
    ++begin;
  if (*begin == '+')
    ++begin;
  // strtoull would accept a minus sign and wrap the value around to a huge limit.
  if (*begin == '-' && std::isdigit(static_cast<unsigned char>(begin[1])))
    throw std::invalid_argument(quoted(text) + " is negative: the limit is a number of MiB from 0 on");
  char* end = nullptr;
  errno = 0;
  const unsigned long long mib = std::isdigit(static_cast<unsigned char>(*begin)) ? std::strtoull(begin, &end, 10) : 0;
  // end stays null when no digit was found and strtoull was not called.
  if (end == nullptr)
    throw std::invalid_argument(quoted(text) + " is not a decimal number of MiB");
  if (errno == ERANGE || mib > kLargestMiB)
    throw std::out_of_range(quoted(text) + " is too large: at most " + std::to_string(kLargestMiB) + " MiB");
  // For example, 4096 gives 4294967296 bytes.
  return static_cast<uint64_t>(mib) << 20;
}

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
