/*
 * Configures a USB3 pair on top of the shared pair driver and answers the queries that differ for
 * this camera type. The base constructor opens the devices, then the constructor here runs the
 * shared set-up steps in a fixed order and derives the model name from the calibration. Most
 * queries go to the left camera's node map, which speaks for the pair. Latched timestamps are
 * shifted by cameraTimeOffset, which grabbing keeps up to date.
 */
#include <cameras/matrixvision/stereo_camera_mvbluefox.h>

#include <cameras/genicam/sensor_type_name.h>
#include <cameras/matrixvision/mv_camera_setup.h>
#include <cameras/matrixvision/mv_user_file.h>

#include <gentlcore/os/log.h>

#include <algorithm>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "MVBlueFox";

using mvpair::getInt;

} // namespace

// maxFrameRate has to be known before setUpCameras and setUpWiring, which both work with it. The
// calibration is read before updateModel, because the model name is built from it.
StereoCameraMVBlueFox::StereoCameraMVBlueFox(const DeviceTagMVBlueFox& tag, const std::shared_ptr<qzg::Device>& left,
                                             const std::shared_ptr<qzg::Device>& right)
    : StereoCameraMVPair(kLogTag, left, right, false), deviceTag(new DeviceTagMVBlueFox(tag))
{
  // A failure closes the cameras again in the base's destructor.
  lastOffsetTime = 0;
  cameraTimeOffset = 0;
  maxFrameRate = qzg::getString(leftNodeMap, "DeviceModelName") == "mvBlueFOX3-2124aG" ? 23.0f : 25.0f;
  setUpCameras(std::min(maxFrameRate, 25.0f));
  calibration = mvpair::readUserFileCalibration(leftNodeMap, kLogTag, 1);

  setUpWiring();
  chooseColour("RGB8");
  setUpGammaAndSequencer();
  updateModel();
}

void StereoCameraMVBlueFox::updateModel()
{
  deviceTag->setModel(makeSensorTypeName("qz_kelvore", calibration, leftNodeMap, 1, false));
}

DeviceTagGenICam& StereoCameraMVBlueFox::tag() { return *deviceTag; }

HandlePtr<DeviceTagQZST> StereoCameraMVBlueFox::getDeviceTag() { return HandlePtr<DeviceTagQZST>(deviceTag); }

int StereoCameraMVBlueFox::getTLType() { return 4; }

uint64_t StereoCameraMVBlueFox::getLinkSpeed() { return static_cast<uint64_t>(getInt(leftNodeMap, "DeviceLinkSpeed")); }

void StereoCameraMVBlueFox::storeCalibration(const gutil::Properties& p)
{
  // The file is written first, so an exception leaves both the calibration in memory and the model
  // name as they were.
  mvpair::writeUserFileCalibration(leftNodeMap, p);
  calibration = p;
  updateModel();
}

int StereoCameraMVBlueFox::getWidth() { return static_cast<int>(getInt(leftNodeMap, "WidthMax")); }
int StereoCameraMVBlueFox::getHeight() { return static_cast<int>(getInt(leftNodeMap, "HeightMax")); }

uint64_t StereoCameraMVBlueFox::getTimestampLatchValue()
{
  // The latch command has to run before the read, which fetches the value it stored. Until the
  // first offset is measured cameraTimeOffset is 0 and the result is plain camera time.
  qzg::callCommand(leftNodeMap, "TimestampLatch", true);
  return static_cast<uint64_t>(qzg::getInteger(leftNodeMap, "Timestamp", nullptr, nullptr, true, true) +
                               cameraTimeOffset);
}

float StereoCameraMVBlueFox::getExposureTime(float& min, float& max)
{
  double vmin = 0;
  double vmax = 0;
  const double value = qzg::getFloat(leftNodeMap, "ExposureTime", &vmin, &vmax, true);
  min = static_cast<float>(vmin / 1000000.0);
  // The camera works in microseconds, the interface in seconds. An exposure may not outlast one
  // frame period, so at 25 Hz the limit is 0.04 s even if the camera would allow more.
  max = std::min(static_cast<float>(vmax / 1000000.0), 1.0f / maxFrameRate);
  return static_cast<float>(value / 1000000.0);
}

void StereoCameraMVBlueFox::setSequencerExposures(int count, const float times[])
{
  mvpair::programSequencer(leftNodeMap, count, times, false);
}

void StereoCameraMVBlueFox::enableSequencer() { switchSequencer(true, 0); }
void StereoCameraMVBlueFox::disableSequencer(float seconds) { switchSequencer(false, seconds); }

int StereoCameraMVBlueFox::getLineInCount() { return 2; }
int StereoCameraMVBlueFox::getLineOutCount() { return 3; }

} // namespace qz_depth_engine
} // namespace GenTLCore
