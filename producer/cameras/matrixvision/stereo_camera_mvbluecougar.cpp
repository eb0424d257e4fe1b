/*
 * Drives two mvBlueCOUGAR cameras as one stereo device. The constructor configures both: basic
 * setup, calibration from the user file, wiring, colour, gamma and sequencer, PTP and link limits,
 * and last the model name, which depends on the calibration. Later, shared settings are written to
 * both cameras and mostly read back from the left one alone, so the two have to be kept alike.
 * Network addresses belong to one camera, picked by the interface index.
 */
#include <cameras/matrixvision/stereo_camera_mvbluecougar.h>

#include <cameras/genicam/pair_ptp.h>
#include <cameras/genicam/sensor_type_name.h>
#include <cameras/matrixvision/mv_camera_setup.h>
#include <cameras/matrixvision/mv_user_file.h>

#include <gentlcore/os/log.h>
#include <gutil/exception.h>

#include <qzg/modules/device.h>
#include <qzg/modules/interface.h>
#include <qzg/modules/stream.h>

#include <algorithm>
#include <cstdlib>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "MVBlueCougar";
const float kMaxFrameRate = 9.0f;

using mvpair::getInt;

} // namespace

// Downscale is limited to 1 or 2: 0 and 1 give 1, while 2 and 4 give 2. The driver keeps its own
// copy of the tag, as updateModel() changes the model in it.
StereoCameraMVBlueCougar::StereoCameraMVBlueCougar(const DeviceTagMVBlueCougar& tag,
                                                   const std::shared_ptr<qzg::Device>& left,
                                                   const std::shared_ptr<qzg::Device>& right, int32_t downscale,
                                                   bool monochromeOnly)
    : StereoCameraMVPair(kLogTag, left, right, monochromeOnly), downscale(downscale < 2 ? 1 : 2),
      deviceTag(new DeviceTagMVBlueCougar(tag))
{
  // A failure closes the cameras again in the base's destructor.
  configure();
}

void StereoCameraMVBlueCougar::configure()
{
  setUpCameras(kMaxFrameRate);
  // Uses the limited downscale, so the calibration fits the sizes that getWidth() and getHeight()
  // report.
  calibration = mvpair::readUserFileCalibration(leftNodeMap, kLogTag, downscale);
  maxFrameRate = kMaxFrameRate;
  triggerMode = false;

  setUpWiring();
  for (const qzg::NodeMapPtr& nodeMap : {leftNodeMap, rightNodeMap}) {
    qzg::setEnum(nodeMap, "DecimationHorizontalMode", "Average", true);
    qzg::setEnum(nodeMap, "DecimationVerticalMode", "Average", true);
  }
  chooseColour("BayerRG8");
  setUpGammaAndSequencer();

  ptpEnable = alignPtpEnable(leftNodeMap, rightNodeMap);

  const uint64_t host = hostLinkSpeed();
  const uint64_t cameras = camerasLinkSpeed();
  // Two cameras of 125000000 bytes per second behind one host link of the same speed add up to
  // 250000000, so each is limited to 56250000. When the host's speed is unknown or sufficient, the
  // limits stay untouched.
  if (host != kUnknownLinkSpeed && host < cameras) {
    // Each camera takes 45 % of the link, together 90 %.
    const int64_t limit = static_cast<int64_t>(static_cast<double>(host) * 0.45);
    for (const qzg::NodeMapPtr& nodeMap : {leftNodeMap, rightNodeMap}) {
      qzg::setEnum(nodeMap, "DeviceLinkThroughputLimitMode", "On", true);
      qzg::setInteger(nodeMap, "DeviceLinkThroughputLimit", limit, true);
    }
  }

  // Comes after the calibration and the colour choice, since the name is made from both.
  updateModel();
}

uint64_t StereoCameraMVBlueCougar::hostLinkSpeed() const
{
  // Each device's parent is the interface it was found on; the two cameras may sit on different
  // ones.
  return getLinkSpeedFromSystem(leftDevice->getParent()->getID(), rightDevice->getParent()->getID());
}

DeviceTagGenICam& StereoCameraMVBlueCougar::tag() { return *deviceTag; }

// Has to be called whenever the calibration changes, as storeCalibration() does, or the tag keeps
// the old model name.
void StereoCameraMVBlueCougar::updateModel()
{
  deviceTag->setModel(makeSensorTypeName("qz_kelvore", calibration, leftNodeMap, downscale, monochromeOnly));
}

const qzg::NodeMapPtr& StereoCameraMVBlueCougar::camera(int interfaceIndex) const
{
  // Index 1 is the right camera; every other value, also one out of range, gives the left.
  return interfaceIndex == 1 ? rightNodeMap : leftNodeMap;
}

HandlePtr<DeviceTagQZST> StereoCameraMVBlueCougar::getDeviceTag() { return HandlePtr<DeviceTagQZST>(deviceTag); }

int StereoCameraMVBlueCougar::getTLType() { return 0; }

uint64_t StereoCameraMVBlueCougar::camerasLinkSpeed() const
{
  return static_cast<uint64_t>(getInt(leftNodeMap, "DeviceLinkSpeed")) +
         static_cast<uint64_t>(getInt(rightNodeMap, "DeviceLinkSpeed"));
}

uint64_t StereoCameraMVBlueCougar::getLinkSpeed()
{
  const uint64_t host = hostLinkSpeed();
  return std::min(host, camerasLinkSpeed());
}

bool StereoCameraMVBlueCougar::isLinkThroughputLimitSupported() { return true; }

bool StereoCameraMVBlueCougar::getLinkThroughputLimitMode()
{
  // Reading the left camera is enough, because the mode is set on both together.
  return qzg::getEnum(leftNodeMap, "DeviceLinkThroughputLimitMode", true) == "On";
}

void StereoCameraMVBlueCougar::setLinkThroughputLimitMode(bool on)
{
  qzg::setEnum(leftNodeMap, "DeviceLinkThroughputLimitMode", on ? "On" : "Off", true);
  qzg::setEnum(rightNodeMap, "DeviceLinkThroughputLimitMode", on ? "On" : "Off", true);
}

uint32_t StereoCameraMVBlueCougar::getLinkThroughputLimit(uint32_t& min, uint32_t& max)
{
  int64_t vmin = 0;
  int64_t vmax = 0;
  const int64_t value = qzg::getInteger(leftNodeMap, "DeviceLinkThroughputLimit", &vmin, &vmax, false);
  // The limit is that of the pair, twice the limit of one camera: 56250000 on the left camera is
  // reported as 112500000.
  min = static_cast<uint32_t>(vmin * 2);
  max = static_cast<uint32_t>(vmax * 2);
  return static_cast<uint32_t>(value * 2);
}

void StereoCameraMVBlueCougar::setLinkThroughputLimit(uint32_t bytesPerSecond)
{
  // Each camera gets half, rounded down: 101 becomes 50 for each and reads back as 100 if the
  // camera takes the value unchanged.
  qzg::setInteger(leftNodeMap, "DeviceLinkThroughputLimit", bytesPerSecond >> 1, true);
  qzg::setInteger(rightNodeMap, "DeviceLinkThroughputLimit", bytesPerSecond >> 1, true);
}

bool StereoCameraMVBlueCougar::isGevSupported() { return true; }

int StereoCameraMVBlueCougar::getPacketSize()
{
  // Reports the smaller packet size of the two, read from the cameras and not from the cache.
  return static_cast<int>(
    std::min(getInt(leftNodeMap, "GevSCPSPacketSize", true), getInt(rightNodeMap, "GevSCPSPacketSize", true)));
}

int StereoCameraMVBlueCougar::getPacketDelay(int& min, int& max)
{
  int64_t vmin = 0;
  int64_t vmax = 0;
  // The left camera stands for both, as setPacketDelay() writes the same delay to each.
  const int64_t value = qzg::getInteger(leftNodeMap, "GevSCPD", &vmin, &vmax, false, true);
  min = static_cast<int>(vmin);
  max = static_cast<int>(vmax);
  return static_cast<int>(value);
}

void StereoCameraMVBlueCougar::setPacketDelay(int delay)
{
  qzg::setInteger(leftNodeMap, "GevSCPD", delay, false);
  qzg::setInteger(rightNodeMap, "GevSCPD", delay, false);
}

// The highest interface index, not a count: 0 is the left camera and 1 the right.
int StereoCameraMVBlueCougar::getGevInterfaceMax() { return 1; }

uint64_t StereoCameraMVBlueCougar::getMACAddress(int interfaceIndex)
{
  return static_cast<uint64_t>(getInt(camera(interfaceIndex), "GevMACAddress"));
}

int StereoCameraMVBlueCougar::getIPConfiguration(int interfaceIndex)
{
  const qzg::NodeMapPtr& c = camera(interfaceIndex);
  // Bit 1 stands for the persistent address, 2 for DHCP and 4 for link-local addressing; DHCP with
  // link-local gives 6.
  return (qzg::getBoolean(c, "GevCurrentIPConfigurationDHCP", true) ? 2 : 0) |
         (qzg::getBoolean(c, "GevCurrentIPConfigurationPersistentIP", true) ? 1 : 0) |
         (qzg::getBoolean(c, "GevCurrentIPConfigurationLLA", true) ? 4 : 0);
}

void StereoCameraMVBlueCougar::setIPConfiguration(int interfaceIndex, int bits)
{
  const qzg::NodeMapPtr& c = camera(interfaceIndex);
  // Bit 4 is not evaluated: GigE Vision requires link-local addressing to stay available as the
  // fallback.
  qzg::setBoolean(c, "GevCurrentIPConfigurationDHCP", (bits & 2) != 0, true);
  qzg::setBoolean(c, "GevCurrentIPConfigurationPersistentIP", (bits & 1) != 0, true);
}

uint32_t StereoCameraMVBlueCougar::getIPAddress(int interfaceIndex, bool persistent)
{
  return static_cast<uint32_t>(
    getInt(camera(interfaceIndex), persistent ? "GevPersistentIPAddress" : "GevCurrentIPAddress"));
}

uint32_t StereoCameraMVBlueCougar::getSubnetMask(int interfaceIndex, bool persistent)
{
  return static_cast<uint32_t>(
    getInt(camera(interfaceIndex), persistent ? "GevPersistentSubnetMask" : "GevCurrentSubnetMask"));
}

uint32_t StereoCameraMVBlueCougar::getDefaultGateway(int interfaceIndex, bool persistent)
{
  return static_cast<uint32_t>(
    getInt(camera(interfaceIndex), persistent ? "GevPersistentDefaultGateway" : "GevCurrentDefaultGateway"));
}

void StereoCameraMVBlueCougar::setPersistentIPAddress(int interfaceIndex, uint32_t address)
{
  qzg::setInteger(camera(interfaceIndex), "GevPersistentIPAddress", address, true);
}

void StereoCameraMVBlueCougar::setPersistentSubnetMask(int interfaceIndex, uint32_t mask)
{
  qzg::setInteger(camera(interfaceIndex), "GevPersistentSubnetMask", mask, true);
}

void StereoCameraMVBlueCougar::setPersistentDefaultGateway(int interfaceIndex, uint32_t gateway)
{
  qzg::setInteger(camera(interfaceIndex), "GevPersistentDefaultGateway", gateway, true);
}

void StereoCameraMVBlueCougar::storeCalibration(const gutil::Properties& p)
{
  // The file gets the full-size calibration, while the member keeps the one that fits the reduced
  // images. If writing throws, the member and the model name stay as they were.
  mvpair::writeUserFileCalibration(
    leftNodeMap,
    mvpair::fullSizeCalibration(p, downscale, getInt(leftNodeMap, "WidthMax"), getInt(leftNodeMap, "HeightMax")));
  calibration = p;
  updateModel();
}

int StereoCameraMVBlueCougar::getWidth()
{
  // Rounds up, so a "WidthMax" of 1281 gives 641 at downscale 2, the same as the reduced
  // calibration.
  return static_cast<int>((getInt(leftNodeMap, "WidthMax") + downscale - 1) / downscale);
}

int StereoCameraMVBlueCougar::getHeight()
{
  return static_cast<int>((getInt(leftNodeMap, "HeightMax") + downscale - 1) / downscale);
}

uint64_t StereoCameraMVBlueCougar::getTimestampLatchValue()
{
  // The latch freezes the camera's clock into the value read next, so it must come first. The read
  // bypasses the cache, which could still hold an earlier latch.
  qzg::callCommand(leftNodeMap, "TimestampLatch", true);
  return static_cast<uint64_t>(getInt(leftNodeMap, "TimestampLatchValue", true));
}

bool StereoCameraMVBlueCougar::isPtpSupported() { return true; }
// Answers from the state kept since configure() or the last setPtpEnable(), without asking the
// cameras.
bool StereoCameraMVBlueCougar::getPtpEnable() { return ptpEnable; }

void StereoCameraMVBlueCougar::setPtpEnable(bool enable)
{
  setPairPtpEnable(leftNodeMap, rightNodeMap, enable);
  // Reached only when the call above did not throw, so a refused change leaves the old state in
  // place.
  ptpEnable = enable;
}

int StereoCameraMVBlueCougar::getPtpStatus()
{
  return ptpStatusValue(qzg::getEnum(leftNodeMap, "PtpStatus", true));
}

int64_t StereoCameraMVBlueCougar::getPtpOffsetFromMaster()
{
  return pairPtpOffsetFromMaster(leftNodeMap, rightNodeMap);
}

void StereoCameraMVBlueCougar::setTriggerMode(int value)
{
  // The base class switches first; if it throws, the flag keeps its old value. Only the value 1
  // counts as trigger mode here.
  StereoCameraMVPair::setTriggerMode(value);
  triggerMode = value == 1;
}

float StereoCameraMVBlueCougar::getExposureTime(float& min, float& max)
{
  double vmin = 0;
  double vmax = 0;
  const double value = qzg::getFloat(leftNodeMap, "ExposureTime", &vmin, &vmax, true);
  // The camera works in microseconds and the interface in seconds: 5000 becomes 0.005.
  min = static_cast<float>(vmin / 1000000.0);
  max = static_cast<float>(vmax / 1000000.0);
  return static_cast<float>(value / 1000000.0);
}

void StereoCameraMVBlueCougar::setSequencerExposures(int count, const float times[])
{
  // Programming the sets overwrites "ExposureTime"; passing true brings the current exposure time
  // back afterwards.
  mvpair::programSequencer(leftNodeMap, count, times, true);
}

int StereoCameraMVBlueCougar::getLineInCount() { return 4; }
// The three outputs are "Line1" to "Line3" of the left camera, the range that applyLineSource()
// accepts as 0 to 2.
int StereoCameraMVBlueCougar::getLineOutCount() { return 3; }

} // namespace qz_depth_engine
} // namespace GenTLCore
