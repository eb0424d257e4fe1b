// Line 1 of a camera wired to an outside trigger source (the ace 2 USB
// pair's wiring, triggerRate): the source pulses at its rate on the host's
// monotonic clock from its time 0, high for triggerWidth, so that every
// camera of the same rate sees the same pulses. Edge j is the first edge of
// pulse j / 2 for an even j, the second one for an odd j; the camera's
// "LineInverter" of "Line1" turns the line over before its
// "TriggerActivation" picks the edges it starts a frame at.
#include "camera_model.h"

#include <algorithm>
#include <functional>

namespace simcam {

bool CameraModel::HearsOutsideTrigger()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_spec.triggerRate > 0 && CurrentEntry("TriggerMode") == "On" && CurrentEntry("TriggerSource") == "Line1";
}

uint64_t CameraModel::OutsideEdgeNs(uint64_t edge) const
{
  const double period = 1e9 / m_spec.triggerRate;
  const double at = static_cast<double>(edge / 2) * period + (edge % 2 ? m_spec.triggerWidthUs * 1e3 : 0.0);
  return static_cast<uint64_t>(at);
}

uint64_t CameraModel::FirstOutsideEdge(uint64_t fromNs) const
{
  const double period = 1e9 / m_spec.triggerRate;
  uint64_t edge = 2 * static_cast<uint64_t>(static_cast<double>(fromNs) / period);
  while (OutsideEdgeNs(edge) < fromNs)
    ++edge;
  return edge;
}

bool CameraModel::OutsideFrame(uint64_t edge, OutsideStart& out)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  const bool first = edge % 2 == 0;
  const bool inverted = IntAt("LineInverter", EntryValue("LineSelector", "Line1")) != 0;
  const bool rising = first != inverted;
  if (!EdgeActivates(CurrentEntry("TriggerActivation"), rising))
    return false;
  // Each pulse reaches each camera late by its latency and by up to its
  // jitter, the same for the same pulse whenever it is asked.
  const uint64_t pulse = edge / 2;
  uint64_t mix = (pulse + 1) * 0x9E3779B97F4A7C15ull ^ std::hash<std::string>()(m_spec.id);
  mix ^= mix >> 31;
  mix *= 0xBF58476D1CE4E5B9ull;
  mix ^= mix >> 29;
  const double jitterUs = m_spec.triggerJitterUs * static_cast<double>(mix % 1000001) / 1e6;
  const double delayUs = m_spec.triggerLatencyUs + jitterUs + FloatAt("TriggerDelay", -1);
  out.startNs = OutsideEdgeNs(edge) + static_cast<uint64_t>(delayUs * 1e3);
  // Exposing for the trigger width lasts while the line keeps the level
  // the edge led to: the pulse's width after its first edge, the rest of the
  // period after its second.
  const double periodUs = 1e6 / m_spec.triggerRate;
  out.exposureUs = CurrentEntry("ExposureMode") == "TriggerWidth"
                     ? (first ? m_spec.triggerWidthUs : std::max(0.0, periodUs - m_spec.triggerWidthUs))
                     : FloatAt("ExposureTime", -1);
  const double rate = FloatAt("AcquisitionFrameRate", -1);
  out.minPeriodNs = m_layout.Find("AcquisitionFrameRateEnable") && CurrentInt("AcquisitionFrameRateEnable") != 0 &&
                        rate > 0
                      ? static_cast<uint64_t>(1e9 / rate)
                      : 0;
  out.readoutNs = static_cast<uint64_t>(m_spec.readoutUs * 1e3);
  return true;
}

} // namespace simcam
