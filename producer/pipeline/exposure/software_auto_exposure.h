// Exposure control of the process thread for camera pairs without an auto
// exposure of their own: measures the brightness of the left image and
// sets exposure time and gain so that its 99.9 % value comes to 248 with
// the mean between the configured limits, taking a projector on Out1 into
// account that lights only some of the images. Also fills the brightness,
// Out1-reduction and adapting values of every rectified pair.
#pragma once

#include <pipeline/exposure/exposure_device.h>
#include <records/raw_image_pair.h>
#include <records/rectified_image_pair.h>

#include <atomic>
#include <cstdint>

namespace GenTLCore {
namespace qz_depth_engine {

// The values of the register ExposureAuto.
enum ExposureAutoMode : uint32_t
{
  ExposureAutoOff = 0,
  ExposureAutoContinuous = 1,
  ExposureAutoAdaptiveOut1 = 2,
  ExposureAutoOut1High = 3,
  ExposureAutoHDR = 4
};

class SoftwareAutoExposure
{
public:
  SoftwareAutoExposure() = default;

  // Limits and start values as the driver reports them when the camera is
  // opened; the effective exposure starts as exposure x 10^(gain / 20).
  SoftwareAutoExposure(float exposureTimeMin, float gainMin, float gainMax, float exposureTime, float gain);

  // Limits of the cameras (seconds, dB), set when the camera is opened.
  float exposureTimeMin = 0.0f;
  float gainMin = 0.0f;
  float gainMax = 0.0f;

  // Settings mirrored from the registers by their callbacks (any thread);
  // a change of the mode, the maximum or the limits sets
  // autoExposureChanged, so that the next measurement applies its result.
  std::atomic<uint32_t> exposureAuto{ExposureAutoContinuous};
  std::atomic<float> exposureTimeAutoMax{0.0f}; // seconds
  std::atomic<float> exposureAutoAverageMin{0.25f};
  std::atomic<float> exposureAutoAverageMax{0.75f};
  std::atomic<bool> autoExposureChanged{true};
  std::atomic<uint32_t> exposureRegionOffsetX{0};
  std::atomic<uint32_t> exposureRegionOffsetY{0};
  std::atomic<uint32_t> exposureRegionWidth{0};
  std::atomic<uint32_t> exposureRegionHeight{0};

  // The values last sent to and reported back by the cameras; also updated
  // by the ExposureTime and Gain callbacks after they set the cameras.
  std::atomic<float> requestedExposureTime{0.0f}; // seconds
  std::atomic<float> requestedGain{0.0f};         // dB
  std::atomic<float> effectiveExposure{0.0f};     // seconds at gain 0 dB

  // Keep (true) or drop a pair while a change of exposure time and gain is
  // expected to reach the images: a pair that shows one of the two new
  // values but not the other is dropped.
  bool checkSync(const RawImagePair& raw);

  // For cameras with their own exposure control: mirrors their values in
  // the registers while it runs and copies their status into the pair.
  void deviceStep(ExposureDevice& device, const RawImagePair& raw, RectifiedImagePair& pair);

  // In the HDR mode: the brightness of the fused left image only.
  void hdrStep(RectifiedImagePair& pair);

  // Modes Off to Out1High: measures when due, changes exposure time and
  // gain when needed, and sets the pair's status values. The measurement is
  // skipped for an image without pixels or while the effective exposure is
  // not positive.
  void softwareStep(ExposureDevice& device, const RawImagePair& raw, RectifiedImagePair& pair, uint32_t mode);

  // After the cameras changed their exposure outside this control (end of
  // the HDR mode): takes the values they report, stops the check of
  // synchronous changes and lets skip further pairs pass before measuring.
  void restart(float exposureTime, float gain, int skip);

  void setSyncCheck(bool on) { exposureSyncCheck = on; }
  bool getSyncCheck() const { return exposureSyncCheck; }
  float getOut1Factor() const { return out1Factor; }
  float getOut1Contribution() const { return out1Contribution; }
  int getSkipCount() const { return exposureSkipCount; }
  int getSettleCount() const { return exposureSettleCount; }

private:
  void measure(ExposureDevice& device, const RawImagePair& raw, const RectifiedImagePair& pair, uint32_t mode);
  void resetOut1();

  float brightnessMean = -255.0f;
  bool exposureSyncCheck = false;
  int exposureSettleCount = 0;
  int exposureSkipCount = 0;
  bool out1WasHigh = false;
  float out1LastTarget = 0.0f;   // seconds
  float out1Contribution = 0.0f; // 1/s
  float out1Factor = 1.0f;
  bool exposureAdapting = false;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
