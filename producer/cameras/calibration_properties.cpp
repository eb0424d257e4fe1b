/*
 * Writes one camera's calibration into a property set as text that does not depend on the host's
 * language settings.
 */
#include <cameras/calibration_properties.h>

#include <locale>
#include <sstream>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

template <class T>
std::string formatValue(const T& value)
{
  std::ostringstream out;
  // The classic locale keeps the decimal point a point and adds no digit grouping, whatever global
  // locale the consumer's process has set.
  out.imbue(std::locale::classic());
  out.precision(16);
  out << value;
  return out.str();
}

} // namespace

void putCameraCalibration(gutil::Properties& calibration, const gmath::PinholeCamera& camera, int id)
{
  calibration.putString(camera.getCameraKey("A", id).c_str(), formatValue(camera.getA()));
  calibration.putString(camera.getCameraKey("R", id).c_str(), formatValue(camera.getR()));
  calibration.putString(camera.getCameraKey("T", id).c_str(), formatValue(camera.getT()));
  calibration.putValue(camera.getCameraKey("width", id).c_str(), camera.getWidth());
  calibration.putValue(camera.getCameraKey("height", id).c_str(), camera.getHeight());
  // A camera without a distortion model simply gets no distortion keys.
  if (camera.getDistortion())
    camera.getDistortion()->getProperties(calibration, id);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
