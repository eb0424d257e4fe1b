/*
 * Answers device discovery from a cached list, rebuilt from the interface tag once the last scan
 * is old enough, and turns a chosen device tag into a local device module. The list and the scan
 * time belong together: a skipped scan hands out the result of the last one.
 */
#include "interface_qzst.h"

#include "local_device_qzst.h"

#include <gentlcore/os/log.h>

#include <time.h>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {
double monotonicSeconds()
{
  // The monotonic clock keeps a change of the system time from stretching or shortening the pause
  // between scans.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
} // namespace

GenTLInterfaceQZST::GenTLInterfaceQZST(const HandlePtr<InterfaceTagQZST>& tag)
  : GenTLInterface(HandlePtr<InterfaceTag>(tag)), interfaceTag(tag)
{
}

GC_ERROR GenTLInterfaceQZST::DiscoverDevices(std::vector<HandlePtr<DeviceTag>>& candidates, uint64_t)
{
  const double now = monotonicSeconds();
  // After a scan that ended at 10.0 s, a call at 10.3 s gets the cached list and one at 10.6 s
  // scans again.
  if (now > lastDiscovery && now - lastDiscovery > 0.5) {
    deviceCache.clear();
    for (const HandlePtr<DeviceTagQZST>& tag : interfaceTag->discoverDevices())
      deviceCache.push_back(HandlePtr<DeviceTag>(tag));
    // The clock is read again so that the pause counts from the end of a slow scan, not from its
    // start.
    lastDiscovery = monotonicSeconds();
  } else {
    QZ_TL_LOG("Interface", LOG_LEVEL_DEBUG, "Skipping re-discovery, since last one was less than 0.5 s ago");
  }
  candidates = deviceCache;
  return GenTL::GC_ERR_SUCCESS;
}

HandlePtr<GenTLLocalDevice> GenTLInterfaceQZST::CreateDevice(const HandlePtr<DeviceTag>& tag)
{
  // A tag of another type yields a null handle instead of a module.
  HandlePtr<DeviceTagQZST> own = tag.DynamicCast<DeviceTagQZST>();
  if (!own)
    return HandlePtr<GenTLLocalDevice>();
  return HandlePtr<GenTLLocalDevice>(new GenTLLocalDeviceQZST(own));
}

HandlePtr<GenTLInterface> makeInterface(const HandlePtr<InterfaceTagQZST>& tag)
{
  return HandlePtr<GenTLInterface>(new GenTLInterfaceQZST(tag));
}

} // namespace qz_depth_engine
} // namespace GenTLCore
