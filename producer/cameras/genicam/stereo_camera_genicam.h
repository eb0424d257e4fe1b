// The common base of the drivers whose cameras are reached through the
// consumer library.
#pragma once

#include <cameras/stereo_camera_device.h>

#include <cstdint>
#include <optional>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

class StereoCameraGenICam : public StereoCameraDevice
{
public:
  ~StereoCameraGenICam() override;

  // No link speed could be read.
  static constexpr uint64_t kUnknownLinkSpeed = 4294967295u;

  // Link speed in bytes per second of the network interface(s) that carry the
  // images, from the kernel's "<netRoot><name>/speed" (Mbit/s): one
  // interface's speed, or twice the slower of two distinct ones.
  // kUnknownLinkSpeed when it cannot be read. Names come from other vendors'
  // interface IDs: only plain interface names (not empty, no "/" or NUL,
  // neither "." nor "..", at most 15 bytes) are looked up, any other reads
  // as no speed.
  static uint64_t getLinkSpeedFromSystem(const std::string& first,
                                         const std::optional<std::string>& second = std::nullopt,
                                         const std::string& netRoot = netClassRoot());

  // The folder of the kernel's network interfaces that the lookup above
  // reads by default, "/sys/class/net/"; tests point it at a folder of
  // their own (ending in "/") and back with an empty text.
  static std::string netClassRoot();
  static void setNetClassRoot(const std::string& folder);

  // The time in whole milliseconds that `frames` frame periods take at the
  // frame rate (single precision, truncated). A rate below 1 Hz, or none
  // (0 or NaN, as a camera that cannot be read answers), counts as 1 Hz, so
  // the wait stays bounded and the integer is always defined.
  static int32_t framePeriodsMs(float frameRate, float frames);
};

} // namespace qz_depth_engine
} // namespace GenTLCore
