/*
 * Keeps the calibration state that the pipeline sets and reads back. One mutex guards the flags
 * and the properties, so setters and getters may be called from different threads.
 */
#include <calibration/calibration.h>

namespace GenTLCore {
namespace qz_depth_engine {

Calibration::Calibration(const HandlePtr<RegisterMapStereo>& registerMap) : map(registerMap) {}

void Calibration::setDisabled(bool value)
{
  std::lock_guard<std::mutex> guard(mutex);
  disabled = value;
}

void Calibration::setCalibrationChangeable(bool value)
{
  std::lock_guard<std::mutex> guard(mutex);
  changeable = value;
}

void Calibration::setCalibration(const gutil::Properties& calibration)
{
  std::lock_guard<std::mutex> guard(mutex);
  current = calibration;
}

void Calibration::clearCalibration()
{
  std::lock_guard<std::mutex> guard(mutex);
  current.clear();
}

double Calibration::processImages(const std::shared_ptr<const RawImagePair>&, gimage::Image<unsigned char>&)
{
  return -1.0;
}

bool Calibration::isCalibrationChangeable() const
{
  std::lock_guard<std::mutex> guard(mutex);
  return changeable;
}

gutil::Properties Calibration::getCalibration() const
{
  // The returned copy is made before the guard is released, so callers own a snapshot that later
  // changes do not touch.
  std::lock_guard<std::mutex> guard(mutex);
  return current;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
