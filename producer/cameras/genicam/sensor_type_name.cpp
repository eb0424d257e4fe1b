/*
 * Composes the sensor type text from a pair's calibration, which gives baseline and focal length,
 * and the left camera's features, which give pixel size, resolution, colour and family. The scale
 * factor links image pixels to sensor pixels: the focal length is multiplied by it, the pixel
 * count divided by its square.
 */
#include <cameras/genicam/sensor_type_name.h>

#include <gmath/linalg/smatrix.h>
#include <gmath/linalg/svector.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// The pixel size of models whose node map does not tell it, in micrometres.
const double kAce2448PixelSize = 2.74;

int64_t roundedBaselineMm(const gutil::Properties& calibration)
{
  std::string text;
  // The text is fetched first so that a missing entry leaves the zero vector, and with it a
  // baseline of 0, instead of being parsed.
  calibration.getString("camera.1.T", text, "");
  gmath::SVector<double, 3> t;
  t[0] = t[1] = t[2] = 0.0;
  if (!text.empty())
    calibration.getValue("camera.1.T", t);
  const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
  // Rounds to the nearest multiple of 5: 0.163 m is 163 mm, 163 / 5 + 0.5 = 33.1, cut to 33, gives
  // 165.
  return static_cast<int64_t>(length * 1000.0 / 5.0 + 0.5) * 5;
}

bool offersColour(const qzg::NodeMapPtr& nodemap)
{
  std::vector<std::string> entries;
  qzg::getEnum(nodemap, "PixelFormat", entries, true);
  return std::find(entries.begin(), entries.end(), "RGB8") != entries.end() ||
         std::find(entries.begin(), entries.end(), "BayerRG8") != entries.end();
}

int64_t roundedFocalLengthMm(const gutil::Properties& calibration, const qzg::NodeMapPtr& nodemap, int k)
{
  gmath::SMatrix<double, 3, 3> a;
  calibration.getValue("camera.0.A", a, "[0 0 0; 0 0 0; 0 0 0]");
  double pw = qzg::getFloat(nodemap, "SensorPixelWidth");
  double ph = qzg::getFloat(nodemap, "SensorPixelHeight");
  // One missing size is enough to replace both. For other models a size of 0 stays and adds
  // nothing to the sum below.
  if (pw == 0 || ph == 0) {
    const std::string model = qzg::getString(nodemap, "DeviceModelName");
    if (model == "a2A2448-23gcBAS" || model == "a2A2448-23gmBAS")
      pw = ph = kAce2448PixelSize;
  }
  // This is the sum of the horizontal and vertical focal lengths in mm, not their mean; the
  // factors 0.5 and 0.25 below allow for that.
  const double f = k * a(0, 0) * pw / 1000.0 + k * a(1, 1) * ph / 1000.0;
  const int64_t rounded = static_cast<int64_t>(f * 0.5 + 0.5);
  if (rounded <= 9)
    return rounded;
  // Above 9 mm the mean is rounded to an even number: a mean of 13.2 has f = 26.4, and 6.6 + 0.5
  // is cut to 7, giving 14.
  return static_cast<int64_t>(f * 0.25 + 0.5) * 2;
}

int64_t roundedMegapixels(const qzg::NodeMapPtr& nodemap, int k)
{
  const int64_t width = qzg::getInteger(nodemap, "WidthMax", nullptr, nullptr, true);
  const int64_t height = qzg::getInteger(nodemap, "HeightMax", nullptr, nullptr, true);
  // 2448 x 2048 at k = 2 leaves 1253376 pixels, which rounds to 1 megapixel.
  const int64_t pixels = width * height / (static_cast<int64_t>(k) * k);
  return static_cast<int64_t>(static_cast<double>(pixels) / 1000000.0 + 0.5);
}

const char* familyCode(const std::string& model)
{
  if (model.compare(0, 12, "mvBlueCOUGAR") == 0)
    return "H1";
  if (model.compare(0, 10, "mvBlueFOX3") == 0)
    return "H2";
  if (model.compare(0, 3, "a2A") == 0)
    return "H3";
  return "Hx";
}

} // namespace

std::string makeSensorTypeName(const std::string& prefix, const gutil::Properties& calibration,
                               const qzg::NodeMapPtr& leftNodeMap, int scaleFactor, bool mono)
{
  // Checked before any output, since a factor of 0 would make the megapixel step divide by zero.
  if (scaleFactor < 1)
    throw std::invalid_argument("Scale factor of the sensor type must be at least 1: " + std::to_string(scaleFactor));
  std::ostringstream out;
  out << prefix << ' ' << roundedBaselineMm(calibration);
  // offersColour runs first, so a missing "PixelFormat" throws even when mono is set.
  out << (offersColour(leftNodeMap) && !mono ? "c-" : "m-");
  out << roundedFocalLengthMm(calibration, leftNodeMap, scaleFactor) << '-';
  out << roundedMegapixels(leftNodeMap, scaleFactor) << "M-";
  out << familyCode(qzg::getString(leftNodeMap, "DeviceModelName", true));
  return out.str();
}

} // namespace qz_depth_engine
} // namespace GenTLCore
