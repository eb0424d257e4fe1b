// The one interface behind which every camera family hides: a pair of
// GenICam cameras, a network stereo camera or the file-based test camera.
#pragma once

#include <cameras/device_tag_qzst.h>
#include <records/raw_image_pair.h>

#include <gentlcore/service/handle_ptr.h>
#include <gutil/properties.h>

#include <cstdint>
#include <memory>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

// Units: exposure times in seconds, gain in dB, frame rates in Hz, trigger
// delays in microseconds, link speeds and throughput limits in bytes per
// second, timestamps and PTP offsets in nanoseconds. Enumerations are the
// values of the virtual device's entries (DeviceTLType, PtpStatus,
// TriggerSource, TriggerActivation, TriggerMode, ExposureAuto, LineSource);
// an IP configuration is the bit set PersistentIP 1, DHCP 2, LLA 4. A pair of
// min/max out-parameters receives the current limits of the value returned.
// Interface indices of the network settings are 0 or 1.
//
// The operations that are not pure answer "not supported" (0, false, empty
// limits) and do nothing, so a driver overrides only what its cameras do;
// they never throw. The others report failures by throwing. The interface
// takes no lock: the consumer's thread (setters, latches), the pipeline's
// grab thread (grab, restart) and its process thread (sequencer) call a
// driver, and a family guards the camera state it shares itself.
class StereoCameraDevice
{
public:
  virtual ~StereoCameraDevice();

  // --- Identity and readiness ---
  // The driver's own copy of the tag it was created from.
  virtual HandlePtr<DeviceTagQZST> getDeviceTag() = 0;
  // Names the pair; camera pairs store name + "L" and name + "R". A driver
  // whose cameras keep no name ignores it.
  virtual void setUserID(const std::string& name);
  virtual bool isTestDevice();
  // True for cameras that report no readiness of their own.
  virtual bool isSystemReady();

  // --- Link: transport layer of the cameras ---
  // DeviceTLType, major << 16 | minor, link speed.
  virtual int getTLType() = 0;
  virtual uint32_t getTLVersion() = 0;
  virtual uint64_t getLinkSpeed() = 0;
  virtual bool isLinkThroughputLimitSupported();
  virtual bool getLinkThroughputLimitMode();
  virtual void setLinkThroughputLimitMode(bool on);
  virtual uint32_t getLinkThroughputLimit(uint32_t& min, uint32_t& max);
  virtual void setLinkThroughputLimit(uint32_t bytesPerSecond);

  // --- GigE Vision network settings ---
  virtual bool isGevSupported();
  virtual int getPacketSize();
  virtual int getPacketDelay(int& min, int& max);
  virtual void setPacketDelay(int delay);
  virtual int getGevInterfaceMax();
  virtual uint64_t getMACAddress(int interfaceIndex);
  virtual int getIPConfiguration(int interfaceIndex);
  virtual void setIPConfiguration(int interfaceIndex, int bits);
  virtual uint32_t getIPAddress(int interfaceIndex, bool persistent);
  virtual uint32_t getSubnetMask(int interfaceIndex, bool persistent);
  virtual uint32_t getDefaultGateway(int interfaceIndex, bool persistent);
  virtual void setPersistentIPAddress(int interfaceIndex, uint32_t address);
  virtual void setPersistentSubnetMask(int interfaceIndex, uint32_t mask);
  virtual void setPersistentDefaultGateway(int interfaceIndex, uint32_t gateway);

  // --- Calibration ---
  // Stereo calibration of the pair: keys "camera.0." (left) and "camera.1."
  // (right) followed by A, R, T, width, height and the distortion keys;
  // empty when there is none.
  virtual const gutil::Properties& getCalibration() = 0;
  // Whether storeCalibration keeps anything; by default it does not.
  virtual bool isCalibrationChangeable();
  // Stores the calibration persistently (also an empty one, which removes
  // it); throws on failure. Does nothing where it cannot be changed.
  virtual void storeCalibration(const gutil::Properties& calibration);

  // --- Image size and clock ---
  // Every family delivers undecimated images: 1, with limits 1 and 1. The
  // setter does nothing unless the cameras are told.
  virtual int getDecimation(int& min, int& max);
  virtual void setDecimation(int decimation);
  // Size of one image of the pair as grabImagePair delivers it.
  virtual int getWidth() = 0;
  virtual int getHeight() = 0;
  // Latches the cameras' clock.
  virtual uint64_t getTimestampLatchValue() = 0;

  // --- Precision Time Protocol ---
  virtual bool isPtpSupported();
  virtual bool getPtpEnable();
  virtual void setPtpEnable(bool enable);
  virtual int getPtpStatus();
  virtual int64_t getPtpOffsetFromMaster();

  // --- Frame rate and trigger ---
  virtual float getFrameRate(float& min, float& max) = 0;
  virtual void setFrameRate(float hz) = 0;
  virtual bool isTriggerSupported();
  virtual int getTriggerSource();
  virtual int getTriggerActivation();
  virtual float getTriggerDelay(float& max);
  virtual int getTriggerMode();
  virtual void setTriggerSource(int value);
  virtual void setTriggerActivation(int value);
  virtual void setTriggerDelay(float microseconds);
  virtual void setTriggerMode(int value);
  virtual void triggerSoftware();

  // --- Exposure and gain ---
  // Exposure control run by the device itself. Region indices: 0 OffsetX,
  // 1 OffsetY, 2 Width, 3 Height.
  virtual bool isAutoExposureSupported();
  virtual bool isHdrSupported();
  virtual int getExposureAuto();
  virtual float getExposureTimeAutoMax();
  virtual int getExposureRegion(int index);
  virtual float getExposureAutoAverage(bool min);
  virtual void setExposureAuto(int value);
  virtual void setExposureTimeAutoMax(float seconds);
  virtual void setExposureRegion(int index, int value);
  virtual void setExposureAutoAverage(bool min, float value);
  // The exposure time of both images.
  virtual float getExposureTime(float& min, float& max) = 0;
  virtual void setExposureTime(float seconds) = 0;
  // Exposure series run by the cameras' sequencer. initHdrSequence programs
  // the family's default series and returns its length (0: none).
  virtual bool isSequencerSupported();
  virtual int initHdrSequence();
  virtual void setSequencerExposures(int count, const float times[]);
  virtual bool isSequencerEnabled();
  virtual void enableSequencer();
  virtual void disableSequencer(float seconds);
  virtual float getGain(float& min, float& max) = 0;
  virtual void setGain(float dB) = 0;
  virtual float getGamma(float& min, float& max) = 0;
  virtual void setGamma(float gamma) = 0;

  // --- Colour and white balance (red true, blue false) ---
  virtual bool isColorCamera() = 0;
  virtual bool getColorMode() = 0;
  virtual void setColorMode(bool colour) = 0;
  virtual bool getBalanceWhiteAuto() = 0;
  virtual void setBalanceWhiteAuto(bool continuous) = 0;
  virtual float getBalanceRatio(bool red, float& min, float& max) = 0;
  virtual void setBalanceRatio(bool red, float ratio) = 0;

  // --- Digital lines; output line 0 is Out1 ---
  // By default there are none: no input or output, every source Low.
  virtual int getLineInCount();
  virtual int getLineOutCount();
  virtual int getLineSource(int line);
  virtual void setLineSource(int line, int value);

  // --- Streaming ---
  // Starts image acquisition; false when the cameras could not be started.
  virtual bool startStreaming() = 0;
  // Stops image acquisition; also called when nothing streams.
  virtual void stopStreaming() = 0;
  // The next synchronised pair, or null when none came within the family's
  // bounded wait.
  virtual std::shared_ptr<RawImagePair> grabImagePair() = 0;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
