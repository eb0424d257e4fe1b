// Timestamps in log lines: whole seconds, a point and nine digits of
// nanoseconds.
#pragma once

#include <cstdint>
#include <iomanip>
#include <ostream>

namespace GenTLCore {
namespace qz_depth_engine {

struct LogSeconds
{
  uint64_t ns;
};

inline std::ostream& operator<<(std::ostream& out, LogSeconds t)
{
  const char fill = out.fill('0');
  out << t.ns / 1000000000u << "." << std::setw(9) << t.ns % 1000000000u;
  out.fill(fill);
  return out;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
