// The HDR exposure mode of the process thread, for camera pairs with a
// sequencer and without an exposure control of their own: switches the
// cameras' exposure series on when the mode becomes HDR and off when it
// ends (with placeholder pairs published meanwhile), collects one pair per
// exposure time, separately for pairs taken with Out1 low and high, and
// fuses each complete series into one pair.
#pragma once

#include <pipeline/exposure/exposure_device.h>
#include <pipeline/exposure/hdr_series.h>
#include <pipeline/exposure/software_auto_exposure.h>
#include <pipeline/waitimage/wait_image_publisher.h>

#include <qzimage/hdr/hdrfusion.h>

#include <functional>
#include <memory>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

class HdrExposureMode
{
public:
  // sequenceLength: exposures per series as the driver programmed them (0:
  // no sequencer); sequencerEnabled: the cameras' sequencer is on now;
  // exposureTime and gain: the cameras' values now, restored when the mode
  // ends in another mode than Off. Placeholder pairs go to listeners;
  // drainRawQueue discards the pairs waiting for the process thread. The
  // fusion runs the command of QZ_DEPTH_ENGINE_FREE_GPU_MEMORY_CMD when GPU
  // memory runs out.
  HdrExposureMode(int sequenceLength, bool sequencerEnabled, float exposureTime, float gain,
                  WaitImagePublisher::Listeners& listeners, std::function<void()> drainRawQueue);

  // The same with the given fusion (for a fusion on the CPU only).
  HdrExposureMode(int sequenceLength, bool sequencerEnabled, float exposureTime, float gain,
                  WaitImagePublisher::Listeners& listeners, std::function<void()> drainRawQueue,
                  const qzimage::HighDynamicRangeFusion& fusion);

  // The mode to run: HDR without a sequencer runs as Continuous (the
  // register keeps its value), with one warning.
  uint32_t effectiveMode(uint32_t mode);

  // For every pair in the HDR mode: the fused pair when the pair completes
  // a series, otherwise null (the pair is consumed). The first pair of the
  // mode switches the sequencer on and is dropped.
  std::shared_ptr<const RawImagePair> seriesStep(ExposureDevice& device, SoftwareAutoExposure& exposure,
                                                 const std::shared_ptr<const RawImagePair>& pair);

  // For the first pair in another mode while the sequencer is on: switches
  // it off and restores exposure time and gain (from the registers in mode
  // Off), so that the software exposure control takes over from the next
  // pairs on.
  void endStep(ExposureDevice& device, SoftwareAutoExposure& exposure, uint32_t mode);

  // The Out1 source changed: both series start anew.
  void clearSeries();

  bool isSequencerEnabled() const { return sequencerEnabled; }
  const HdrSeries& getSeries(bool out1High) const { return series[out1High ? 1 : 0]; }

private:
  int sequenceLength;
  bool sequencerEnabled;
  float savedExposureTime;
  float savedGain;
  bool warnedUnavailable = false;
  WaitImagePublisher::Listeners& listeners;
  std::function<void()> drain;
  qzimage::HighDynamicRangeFusion hdrFusion;
  HdrSeries series[2];
  std::vector<const gimage::Image<unsigned char>*> fusionInputs;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
