/*
 * Decides from the current settings whether a camera's frame gets through. The demands of the
 * cameras on its interface are added up and held against the link speed, then the camera's own
 * sending time is held against its frame period. Nothing is stored, so a changed feature counts at
 * the next call.
 */
#include "link_model.h"

#include "camera_model.h"
#include "frame_layout.h"

#include <algorithm>
#include <cmath>

namespace simcam {
namespace {

uint64_t Payload(CameraModel& camera) { return MakeFrameLayout(camera.Geometry()).total; }

// Bytes per second the camera sends.
double Demand(CameraModel& camera)
{
  std::shared_ptr<CameraModel> source;
  // `source` stays null for a free-running camera or when the triggering one is not found; the
  // camera's own period then applies.
  if (camera.Triggered() && !camera.Spec().triggeredBy.empty())
    source = FindCamera(camera.Spec().triggeredBy);
  const uint64_t period = (source ? *source : camera).FramePeriodNs();
  // A payload of 1,000,000 bytes every 20,000,000 ns gives 50,000,000 bytes per second. The lower
  // bound of 1 avoids dividing by zero.
  double demand = static_cast<double>(Payload(camera)) * 1e9 / static_cast<double>(std::max<uint64_t>(1, period));
  // "DeviceLinkThroughputLimitMode": Off 0, On 1.
  if (camera.Has("DeviceLinkThroughputLimitMode") && camera.GetInt("DeviceLinkThroughputLimitMode") == 1)
    demand = std::min(demand, static_cast<double>(camera.GetInt("DeviceLinkThroughputLimit")));
  return demand;
}

} // namespace

bool LinkCarriesFrame(CameraModel& camera)
{
  const std::shared_ptr<const ProducerSpec> config = CurrentConfig();
  if (!config)
    return true;
  uint64_t speed = 0;
  for (const InterfaceSpec& i : config->interfaces)
    if (i.id == camera.Spec().interfaceId)
      speed = i.linkSpeed;
  // Speed 0, also the result for an interface not in the configuration, means no limit.
  if (speed == 0)
    return true;
  double total = 0;
  for (const CameraSpec& c : config->cameras) {
    if (c.interfaceId != camera.Spec().interfaceId)
      continue;
    const std::shared_ptr<CameraModel> other = FindCamera(c.id);
    // The camera asked about counts even while it is not acquiring.
    if (other && (other.get() == &camera || other->IsAcquiring()))
      total += Demand(*other);
  }
  if (total > static_cast<double>(speed))
    return false;
  // Each packet waits the packet delay (ns) after it left.
  const double payload = static_cast<double>(Payload(camera));
  const int64_t packet = camera.Has("GevSCPSPacketSize") ? camera.GetInt("GevSCPSPacketSize") : 0;
  const int64_t delay = camera.Has("GevSCPD") ? camera.GetInt("GevSCPD") : 0;
  double sendNs = payload * 1e9 / static_cast<double>(speed);
  // A partly filled last packet waits too, hence the rounding up. 1,000,000 bytes at 125,000,000
  // bytes per second take 8 ms; packets of 1000 bytes with a delay of 1000 ns add 1 ms.
  if (packet > 0 && delay > 0)
    sendNs += std::ceil(payload / static_cast<double>(packet)) * static_cast<double>(delay);
  return sendNs <= static_cast<double>(camera.FramePeriodNs());
}

} // namespace simcam
