/*
 * Forwards the exposure control's calls to the camera driver and the register map. Times are in
 * seconds on this interface and in microseconds in the ExposureTime register, so the conversion
 * happens here and nowhere else in the control.
 */
#include <pipeline/exposure/exposure_device.h>

#include <cameras/stereo_camera_device.h>
#include <registers/register_map.h>
#include <registers/stereo_registers.h>

namespace GenTLCore {
namespace qz_depth_engine {

ExposureDevice::~ExposureDevice() = default;

float CameraExposureDevice::getExposureTime()
{
  // The driver call also takes two variables for a range, which this interface does not pass on.
  float min = 0.0f, max = 0.0f;
  return camera.getExposureTime(min, max);
}

float CameraExposureDevice::getGain()
{
  float min = 0.0f, max = 0.0f;
  return camera.getGain(min, max);
}

void CameraExposureDevice::setExposureTime(float seconds)
{
  camera.setExposureTime(seconds);
}

void CameraExposureDevice::setGain(float dB)
{
  camera.setGain(dB);
}

int CameraExposureDevice::getExposureAuto()
{
  return camera.getExposureAuto();
}

int CameraExposureDevice::getWidth()
{
  return camera.getWidth();
}

int CameraExposureDevice::getHeight()
{
  return camera.getHeight();
}

bool CameraExposureDevice::getColorMode()
{
  return camera.getColorMode();
}

void CameraExposureDevice::enableSequencer()
{
  camera.enableSequencer();
}

void CameraExposureDevice::disableSequencer(float seconds)
{
  camera.disableSequencer(seconds);
}

float CameraExposureDevice::getExposureRegister()
{
  // A register value of 5000 is returned as 0.005 s.
  return registers.getFloat32(StereoRegister::ExposureTimeReg) / 1e6f;
}

float CameraExposureDevice::getGainRegister()
{
  return registers.getFloat32(StereoRegister::GainReg);
}

void CameraExposureDevice::showExposure(float seconds, float dB)
{
  // The inverse of getExposureRegister: 0.005 s is stored as 5000. Both conversions must change
  // together.
  registers.setFloat32(StereoRegister::ExposureTimeReg, seconds * 1e6f, true);
  registers.setFloat32(StereoRegister::GainReg, dB, true);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
