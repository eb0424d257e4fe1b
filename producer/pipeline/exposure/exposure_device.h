// What the exposure control needs of the camera pair and of the virtual
// device's registers.
#pragma once

namespace GenTLCore {
namespace qz_depth_engine {

class RegisterMap;
class StereoCameraDevice;

class ExposureDevice
{
public:
  virtual ~ExposureDevice();

  // The cameras' exposure time (seconds) and gain (dB), as they report them.
  virtual float getExposureTime() = 0;
  virtual float getGain() = 0;
  virtual void setExposureTime(float seconds) = 0;
  virtual void setGain(float dB) = 0;

  // The auto-exposure mode of cameras with their own control (0: off).
  virtual int getExposureAuto() = 0;

  // Image size and colour mode of one camera.
  virtual int getWidth() = 0;
  virtual int getHeight() = 0;
  virtual bool getColorMode() = 0;

  // Each stops streaming, switches the cameras' exposure series on or off
  // (off also sets the exposure time) and restarts streaming.
  virtual void enableSequencer() = 0;
  virtual void disableSequencer(float seconds) = 0;

  // The registers ExposureTime (read in seconds) and Gain.
  virtual float getExposureRegister() = 0;
  virtual float getGainRegister() = 0;

  // Shows the values in the registers ExposureTime (microseconds) and Gain
  // without running their callbacks.
  virtual void showExposure(float seconds, float dB) = 0;
};

// The exposure view of a camera-pair driver and the virtual device's
// register map.
class CameraExposureDevice : public ExposureDevice
{
public:
  CameraExposureDevice(StereoCameraDevice& camera, RegisterMap& registers) : camera(camera), registers(registers) {}

  float getExposureTime() override;
  float getGain() override;
  void setExposureTime(float seconds) override;
  void setGain(float dB) override;
  int getExposureAuto() override;
  int getWidth() override;
  int getHeight() override;
  bool getColorMode() override;
  void enableSequencer() override;
  void disableSequencer(float seconds) override;
  float getExposureRegister() override;
  float getGainRegister() override;
  void showExposure(float seconds, float dB) override;

private:
  StereoCameraDevice& camera;
  RegisterMap& registers;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
