#include <cameras/genicam/stereo_camera_genicam.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// The kernel's limit for interface names (IFNAMSIZ less the terminating zero).
const size_t kMaxInterfaceName = 15;

bool plainInterfaceName(const std::string& name)
{
  return !name.empty() && name.size() <= kMaxInterfaceName && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// Mbit/s of the interface; 0 when the name is not plain or the file cannot be
// read or does not start with a number.
uint64_t interfaceSpeed(const std::string& netRoot, const std::string& name)
{
  if (!plainInterfaceName(name))
    return 0;
  std::ifstream in(netRoot + name + "/speed");
  uint64_t speed = 0;
  // An unsigned extraction would take "-1" as a huge number; a speed that
  // the kernel reports as unknown is -1.
  in >> std::ws;
  if (!in || !std::isdigit(static_cast<unsigned char>(in.peek())))
    return 0;
  if (!(in >> speed))
    return 0;
  return speed;
}

} // namespace

StereoCameraGenICam::~StereoCameraGenICam() = default;

namespace {

std::mutex netClassRootMutex;
std::string netClassRootFolder;

} // namespace

std::string StereoCameraGenICam::netClassRoot()
{
  std::lock_guard<std::mutex> lock(netClassRootMutex);
  return netClassRootFolder.empty() ? std::string("/sys/class/net/") : netClassRootFolder;
}

void StereoCameraGenICam::setNetClassRoot(const std::string& folder)
{
  std::lock_guard<std::mutex> lock(netClassRootMutex);
  netClassRootFolder = folder;
}

uint64_t StereoCameraGenICam::getLinkSpeedFromSystem(const std::string& first, const std::optional<std::string>& second,
                                                     const std::string& netRoot)
{
  const uint64_t firstSpeed = interfaceSpeed(netRoot, first);
  uint64_t speed = firstSpeed;
  if (second) {
    if (firstSpeed == 0)
      return kUnknownLinkSpeed;
    if (*second != first)
      speed = 2 * std::min(firstSpeed, interfaceSpeed(netRoot, *second));
  }
  if (speed == 0)
    return kUnknownLinkSpeed;
  return speed * 1000000u / 8u;
}

int32_t StereoCameraGenICam::framePeriodsMs(float frameRate, float frames)
{
  if (!(frameRate >= 1.0f))
    frameRate = 1.0f;
  const float ms = frames * 1000.0f / frameRate;
  if (!(ms > 0.0f))
    return 0;
  if (ms >= static_cast<float>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(ms);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
