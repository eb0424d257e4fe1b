/*
 * Keeps event counts and armed faults in globals under one mutex. The counts that tests read are
 * separate from the call numbers that faults go by, so ResetCounts does not shift a fault.
 */
#include "call_log.h"

#include <map>
#include <mutex>
#include <vector>

namespace simcam {
namespace {

std::mutex g_mutex;
std::map<std::string, int64_t> g_counts;
std::vector<FaultSpec> g_faults;
std::map<std::string, uint64_t> g_calls; // since the faults were armed

} // namespace

void Count(const std::string& key)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_counts[key];
}

int64_t GetCount(const std::string& key)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_counts.find(key);
  return it == g_counts.end() ? 0 : it->second;
}

void ResetCounts()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  g_counts.clear();
}

void ArmFaults(const ProducerSpec& spec)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  g_faults = spec.faults;
  g_calls.clear();
}

bool TakeFault(const char* function, int32_t& code, bool& stale)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  // Each call is numbered from 1, fault or not. With after=2 and times=3, calls 3, 4 and 5 fail.
  // The first matching fault wins; without one, code and stale stay untouched.
  const uint64_t call = ++g_calls[function];
  for (const FaultSpec& f : g_faults) {
    if (f.function != function || call <= f.after || call - f.after > f.times)
      continue;
    code = f.code;
    stale = f.stale;
    return true;
  }
  return false;
}

} // namespace simcam
