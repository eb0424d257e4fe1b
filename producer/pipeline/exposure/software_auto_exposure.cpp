/*
 * Steers exposure time and gain from the brightness of the captured pairs. The working quantity is
 * the effective exposure, time multiplied by linear gain: measure computes a new target for it and
 * splits that into time and gain. Skip and settle counters hold back measuring until a change
 * shows in the images, and checkSync detects a pair in which only one of the two values has
 * changed. The Out1 state estimates how much light the switched source adds.
 */
#include <pipeline/exposure/software_auto_exposure.h>
#include <pipeline/exposure/brightness.h>

#include <gentlcore/os/log.h>

#include <algorithm>
#include <cmath>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

constexpr const char* tag = "StereoCam";

// 20 dB is a factor of 10, and 6 dB is about 2.
float linearGain(float dB)
{
  return std::pow(10.0f, dB / 20.0f);
}

} // namespace

SoftwareAutoExposure::SoftwareAutoExposure(float timeMin, float minGain, float maxGain, float exposureTime,
                                           float gain) :
  exposureTimeMin(timeMin), gainMin(minGain), gainMax(maxGain), requestedExposureTime(exposureTime),
  requestedGain(gain), effectiveExposure(exposureTime * linearGain(gain))
{
}

bool SoftwareAutoExposure::checkSync(const RawImagePair& raw)
{
  if (!exposureSyncCheck)
    return true;

  const double requested = requestedExposureTime;
  const bool timeOk = std::fabs(requested - raw.exposureTime) / raw.exposureTime < 0.01;
  const bool gainOk = std::fabs(requestedGain - raw.gain) < 1.0f;
  // Both matching ends the check; neither matching means the change is still on its way, so the
  // pair passes and the check stays on. Only a mix of old and new values drops the pair, and this
  // happens once per change.
  if (timeOk == gainOk) {
    if (timeOk)
      exposureSyncCheck = false;
    return true;
  }

  QZ_TL_LOG(tag, LOG_LEVEL_DEBUG, "Skipping images, because exposure time and gain change was not applied synchroneous");
  exposureSyncCheck = false;
  return false;
}

void SoftwareAutoExposure::deviceStep(ExposureDevice& device, const RawImagePair& raw, RectifiedImagePair& pair)
{
  if (device.getExposureAuto() != 0)
    device.showExposure(raw.exposureTime, raw.gain);
  pair.brightness = raw.brightness;
  pair.out1Reduction = raw.out1Reduction;
  pair.autoExposureAdapting = raw.autoExposureAdapting;
}

void SoftwareAutoExposure::hdrStep(RectifiedImagePair& pair)
{
  const gimage::Image<unsigned char>& image = *pair.left;
  if (image.getWidth() > 0 && image.getHeight() > 0) {
    // The area without extent selects the whole image. An empty image skips this, and the previous
    // mean is reported again.
    computeBrightness(brightnessMean, image, 0, 0, 0, 0);
    QZ_TL_LOG(tag, LOG_LEVEL_TRACE, "mean=" << brightnessMean);
  }
  pair.brightness = brightnessMean / 256.0f;
}

void SoftwareAutoExposure::restart(float exposureTime, float gain, int skip)
{
  requestedExposureTime = exposureTime;
  requestedGain = gain;
  exposureSyncCheck = false;
  effectiveExposure = exposureTime * linearGain(gain);
  exposureSkipCount = skip;
}

void SoftwareAutoExposure::resetOut1()
{
  // A last target of 0 means that none has been measured yet; a factor of 1 means no reduction.
  out1WasHigh = false;
  out1LastTarget = 0.0f;
  out1Contribution = 0.0f;
  out1Factor = 1.0f;
}

void SoftwareAutoExposure::softwareStep(ExposureDevice& device, const RawImagePair& raw, RectifiedImagePair& pair,
                                        uint32_t mode)
{
  measure(device, raw, pair, mode);

  // Counted down for each pair, even when measure returns early; otherwise its gates would never
  // open.
  exposureSettleCount = std::max(0, exposureSettleCount - 1);
  exposureSkipCount = std::max(0, exposureSkipCount - 1);
  pair.out1Reduction = std::round((1.0f - out1Factor) * 100.0f) / 100.0f;
  pair.autoExposureAdapting = exposureAdapting;
  pair.brightness = brightnessMean / 256.0f;
}

void SoftwareAutoExposure::measure(ExposureDevice& device, const RawImagePair& raw, const RectifiedImagePair& pair,
                                   uint32_t mode)
{
  // Gate: measure once the requested exposure shows in the images, at the
  // latest when the settle count has run out.
  if (exposureSkipCount > 0)
    return;
  const double requested = requestedExposureTime;
  if (!(std::fabs(requested - raw.exposureTime) < 1e-5) && exposureSettleCount > 0)
    return;

  // The two Out1 modes cap the exposure time at 0.03 s, even when the configured maximum is
  // longer.
  float autoMax = exposureTimeAutoMax;
  if (mode == ExposureAutoAdaptiveOut1 || mode == ExposureAutoOut1High)
    autoMax = std::min(autoMax, 0.03f);
  const float averageMin = exposureAutoAverageMin;
  const float averageMax = exposureAutoAverageMax;
  const bool changed = autoExposureChanged;
  const gimage::Image<unsigned char>& image = pair.left->getWidth() > 0 ? *pair.left : *raw.left;
  const bool o = (raw.lineStatusAll & 1u) != 0;
  const uint32_t s = raw.lineSource & 0xFFu;

  // Nothing to measure: an empty image would divide by its pixel count.
  if (image.getWidth() <= 0 || image.getHeight() <= 0 || image.getDepth() <= 0)
    return;

  if (mode == ExposureAutoOff) {
    // With source 0 or Out1 high the mean is updated; other pairs keep the previous one.
    if (s == 0 || o) {
      resetOut1();
      computeBrightness(brightnessMean, image, 0, 0, 0, 0);
      QZ_TL_LOG(tag, LOG_LEVEL_TRACE, "mean=" << brightnessMean);
      exposureAdapting = false;
    }
    return;
  }

  // The prediction and the size of a change divide by it.
  const float eff = effectiveExposure;
  if (!(eff > 0.0f))
    return;

  // Target: the 99.9 % value at 248, the mean within the limits.
  const uint32_t x = exposureRegionOffsetX;
  const uint32_t y = exposureRegionOffsetY;
  float m = 0.0f;
  const float p = computeBrightness(m, image, x, y, x + exposureRegionWidth, y + exposureRegionHeight);
  const float gamma = raw.gamma;
  const float cur = std::max(exposureTimeMin, eff);
  // With gamma 1, an exposure of 0.01 and a 99.9 % value of 124, the target is 0.01 * 248 / 124 =
  // 0.02. A mean of 60 is then predicted as 120; if hi is 102, the target drops to 0.01 * 102 / 60
  // = 0.017.
  const float ep = cur * std::pow(248.0f / p, 1.0f / gamma);
  const float predicted = m * std::pow(std::max(exposureTimeMin, ep) / eff, gamma);
  const float hi = 255.0f * averageMax;
  // If the minimum is not below the maximum, both limits coincide and the maximum decides.
  const float lo = averageMax > averageMin ? 255.0f * averageMin : hi;
  float e = ep;
  if (predicted > hi)
    e = cur * std::pow(hi / m, 1.0f / gamma);
  if (predicted < lo)
    e = cur * std::pow(lo / m, 1.0f / gamma);

  // Out1: the light it switches adds 1/L - 1/E, from a target with Out1
  // high (L) and the next one with Out1 low (E).
  const float last = out1LastTarget;
  float c = out1Contribution;
  if (last <= 0.0f) {
    out1WasHigh = o;
  } else if (o) {
    out1WasHigh = true;
  } else {
    // Computed only on the change from high to low; while Out1 stays low the earlier value is
    // kept. Targets of 0.01 high and 0.02 low give c = 100 - 50 = 50.
    if (out1WasHigh)
      c = e > last ? 1.0f / last - 1.0f / e : 0.0f;
    out1WasHigh = false;
  }
  out1LastTarget = e;
  out1Contribution = c;
  if (!o) {
    // Continuing with c = 50 and e = 0.02, ec is 1 / (50 + 50) = 0.01 and the factor 0.5: the
    // exposure that suits the scene once the light is on.
    const float ec = 1.0f / (c + 1.0f / e);
    const float r = ec / e;
    out1Factor = r < 1.0f ? std::max(r, 0.0f) : 1.0f;
    if (mode == ExposureAutoAdaptiveOut1)
      e = ec;
  }

  bool update = false;
  // Pairs with Out1 high may change the exposure in each remaining mode. With Out1 low, only
  // source 0 in Continuous or AdaptiveOut1 may; Out1High just records the mean.
  if (o) {
    if (s == 1 || s == 2)
      out1Factor = 1.0f;
    update = true;
  } else if (s == 1 || s == 2) {
    out1Factor = 1.0f;
  } else if (s == 0) {
    if (mode == ExposureAutoContinuous || mode == ExposureAutoAdaptiveOut1) {
      update = true;
    } else if (mode == ExposureAutoOut1High) {
      brightnessMean = m;
      QZ_TL_LOG(tag, LOG_LEVEL_TRACE, "mean=" << m << ", out1_reduction=" << out1Factor);
    }
  }
  if (!update)
    return;

  brightnessMean = m;
  const double diff = std::fabs(static_cast<double>(e) - eff);
  float t = requestedExposureTime;
  float g = requestedGain;
  // A change must exceed both 1 % and 22 µs, which keeps noise from moving the cameras; changed
  // settings bypass this.
  if (changed || (diff / eff > 0.01 && diff > 2.2e-5)) {
    // Gain in steps of 6 dB, each halving or doubling the exposure time.
    autoExposureChanged = false;
    effectiveExposure = e;
    g = std::min(std::max(std::round(requestedGain / 6.0f) * 6.0f, gainMin), gainMax);
    t = e / linearGain(g);
    // The threshold is 0.45, not 0.5, so a doubled time stays below 0.9 * autoMax and the next
    // loop does not undo the step.
    while (g - 6.0f >= gainMin - 1e-6f && t < 0.45f * autoMax) {
      g -= 6.0f;
      t *= 2.0f;
    }
    // With a limit of 0.03 s, 0.08 s at 0 dB becomes 0.04 s at 6 dB and 0.02 s at 12 dB, if
    // gainMax allows it.
    while (g + 6.0f <= gainMax + 1e-6f && t > autoMax) {
      g += 6.0f;
      t /= 2.0f;
    }
    if (t > autoMax) {
      t = autoMax;
      // Records the exposure that is really set, since the next prediction starts from it.
      effectiveExposure = autoMax * linearGain(g);
    }
    exposureAdapting = std::fabs(static_cast<double>(effectiveExposure) - eff) / eff > 0.03;
  } else {
    exposureAdapting = false;
  }

  if (t == requestedExposureTime && g == requestedGain) {
    // softwareStep takes one off at once, so the next two pairs are not measured.
    exposureSkipCount = 3;
  } else {
    device.setExposureTime(t);
    device.setGain(g);
    // Read back because later gates compare images with the value the camera reports.
    requestedExposureTime = device.getExposureTime();
    const float reported = device.getGain();
    // Must precede the assignment to requestedGain. Smaller gain steps need no check, because
    // checkSync could not tell old from new.
    exposureSyncCheck = std::fabs(requestedGain - reported) > 1.0f;
    requestedGain = reported;
    device.showExposure(requestedExposureTime, requestedGain);
    exposureSettleCount = 10;
  }

  QZ_TL_LOG(tag, LOG_LEVEL_TRACE,
            "mean=" << brightnessMean << ", percentile=" << p << ", out1_reduction=" << out1Factor
                    << ", requested exp=" << requestedExposureTime << " s, requested gain=" << requestedGain
                    << " dB ");
}

} // namespace qz_depth_engine
} // namespace GenTLCore
