/*
 * Keeps one failure text per thread: a later note replaces an earlier one, and taking it leaves it
 * empty.
 */
#include <cameras/device_tag_qzst.h>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

thread_local std::string driverFailure;

} // namespace

void noteDriverFailure(const std::string& reason) { driverFailure = reason; }

std::string takeDriverFailure()
{
  std::string reason;
  reason.swap(driverFailure);
  return reason;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
