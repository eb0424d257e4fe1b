/*
 * Runs the HDR mode as a small state machine around sequencerEnabled. The first seriesStep saves
 * the cameras' values and starts the sequencer; later calls sort pairs into two series by Out1
 * state and fuse a series once it is full. endStep stops the sequencer and hands control back to
 * SoftwareAutoExposure. Both transitions discard collected and queued pairs, because those were
 * taken under the previous settings.
 */
#include <pipeline/exposure/hdr_exposure_mode.h>

#include <gentlcore/os/log.h>

#include <cstdlib>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

constexpr const char* tag = "StereoCam";
constexpr float waitImageRate = 8.0f;

qzimage::HighDynamicRangeFusion makeFusion()
{
  qzimage::HighDynamicRangeFusion fusion(false);
  const char* command = std::getenv("QZ_DEPTH_ENGINE_FREE_GPU_MEMORY_CMD");
  if (command != nullptr && command[0] != '\0')
    fusion.setFreeMemoryCommand(command);
  return fusion;
}

} // namespace

HdrExposureMode::HdrExposureMode(int length, bool enabled, float exposureTime, float gain,
                                 WaitImagePublisher::Listeners& list, std::function<void()> drainRawQueue) :
  HdrExposureMode(length, enabled, exposureTime, gain, list, std::move(drainRawQueue), makeFusion())
{
}

// The listener list is kept by reference and must outlive this object.
HdrExposureMode::HdrExposureMode(int length, bool enabled, float exposureTime, float gain,
                                 WaitImagePublisher::Listeners& list, std::function<void()> drainRawQueue,
                                 const qzimage::HighDynamicRangeFusion& fusion) :
  sequenceLength(length), sequencerEnabled(enabled), savedExposureTime(exposureTime), savedGain(gain),
  listeners(list), drain(std::move(drainRawQueue)), hdrFusion(fusion)
{
}

uint32_t HdrExposureMode::effectiveMode(uint32_t mode)
{
  if (mode != ExposureAutoHDR || sequenceLength > 0)
    return mode;
  if (!warnedUnavailable) {
    warnedUnavailable = true;
    QZ_TL_LOG(tag, LOG_LEVEL_WARN, "HDR exposure mode is not available for these cameras, using Continuous instead");
  }
  return ExposureAutoContinuous;
}

void HdrExposureMode::clearSeries()
{
  series[0].clear();
  series[1].clear();
}

std::shared_ptr<const RawImagePair> HdrExposureMode::seriesStep(ExposureDevice& device,
                                                                SoftwareAutoExposure& exposure,
                                                                const std::shared_ptr<const RawImagePair>& pair)
{
  if (!sequencerEnabled) {
    {
      // Lives until the end of the inner block, so that placeholder pairs cover the whole switch
      // while streaming is stopped.
      WaitImagePublisher wait(device.getWidth(), device.getHeight(), device.getColorMode(), listeners,
                              waitImageRate);
      // Read before the sequencer starts to vary the exposure; endStep restores these values.
      savedExposureTime = device.getExposureTime();
      savedGain = device.getGain();
      device.enableSequencer();
      // Exposure times now differ from pair to pair by design, so comparing them with the
      // requested one would drop good pairs.
      exposure.setSyncCheck(false);
      clearSeries();
      if (drain)
        drain();
    }
    // Set only after the switch has succeeded; if a driver call throws, the next pair tries again.
    sequencerEnabled = true;
    return nullptr;
  }

  const int o = (pair->lineStatusAll & 1u) != 0 ? 1 : 0;
  HdrSeries& s = series[o];
  // Replacing keeps one pair per exposure time. With a length of 3 and arrivals of 8, 32, 8 and 2
  // ms, the second 8 ms pair replaces the first, and the 2 ms pair completes the series.
  addPairToSeries(s, pair, true);
  QZ_TL_LOG(tag, LOG_LEVEL_TRACE, "Images added for HDR fusion");
  sequencerEnabled = true;
  if (static_cast<int>(s.size()) < sequenceLength)
    return nullptr;

  auto fused = std::make_shared<RawImagePair>(pair->pool);
  fused->timestamp = getFirstTimestamp(s);
  fused->exposureTime = getSeriesExposureTime(s);
  fused->gain = pair->gain;
  fused->gamma = pair->gamma;
  fused->noise = pair->noise;
  fused->lineStatusAll = pair->lineStatusAll;
  fused->lineSource = pair->lineSource;
  fused->test = pair->test;
  fused->waitImage = false;
  fused->brightness = -1.0f;
  fused->out1Reduction = -1.0f;
  fused->autoExposureAdapting = false;
  // Keeps the fused pair subject to the same stale check as the pair that completed it.
  fused->acquisition = pair->acquisition;

  const int n = static_cast<int>(s.size());
  // These are plain pointers into the pairs that the series owns, so the series may be cleared
  // only after both fusions.
  fusionInputs.clear();
  for (const auto& p : s)
    fusionInputs.push_back(p->left.get());
  hdrFusion.fuse(*fused->left, fusionInputs.data(), n, 1.0f);
  fusionInputs.clear();
  for (const auto& p : s)
    fusionInputs.push_back(p->right.get());
  hdrFusion.fuse(*fused->right, fusionInputs.data(), n, 1.0f);
  fusionInputs.clear();

  s.clear();
  // Keeps fused timestamps increasing across the two series. After a fused pair at 100, a pair at
  // 90 left in the other series would give that series' result the earlier timestamp 90.
  const int skipped = removePairsUntil(series[1 - o], fused->timestamp);
  if (skipped > 0)
    QZ_TL_LOG(tag, LOG_LEVEL_DEBUG, "Skipped " << skipped << " images to avoid out of order timestamps");
  QZ_TL_LOG(tag, LOG_LEVEL_TRACE, "HDR images fused");
  return fused;
}

void HdrExposureMode::endStep(ExposureDevice& device, SoftwareAutoExposure& exposure, uint32_t mode)
{
  {
    WaitImagePublisher wait(device.getWidth(), device.getHeight(), device.getColorMode(), listeners,
                            waitImageRate);
    float exposureTime = savedExposureTime;
    float gain = savedGain;
    if (mode == ExposureAutoOff) {
      exposureTime = device.getExposureRegister();
      gain = device.getGainRegister();
    }
    // Gain goes first because disableSequencer sets the exposure time and restarts streaming; new
    // images then start with both values.
    device.setGain(gain);
    device.disableSequencer(exposureTime);
    clearSeries();
    hdrFusion.reset();

    // Starts from what the cameras report, not from what was asked for. The count of 2 makes
    // softwareStep pass over two pairs before it measures.
    exposure.restart(device.getExposureTime(), device.getGain(), 2);
    device.showExposure(exposure.requestedExposureTime, exposure.requestedGain);
    if (drain)
      drain();
  }
  sequencerEnabled = false;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
