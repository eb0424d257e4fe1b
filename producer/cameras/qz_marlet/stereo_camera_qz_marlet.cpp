/*
 * Maps the settings of the virtual device onto the GenICam features of one camera. The constructor
 * opens the device, and setUp reads the firmware version, configures the image components and
 * stores the capabilities, image size and calibration that later getters answer from. The
 * `supported` flag decided there steers most other methods: they either skip the camera and give a
 * fixed answer, or pass the flag on as the strictness of the feature access. Component, output
 * line and balance ratio are reached through selector features, so the selector has to be written
 * before the value behind it.
 */
#include <cameras/qz_marlet/stereo_camera_qz_marlet.h>

#include <gentlcore/os/log.h>
#include <gutil/text.h>
#include <qzg/modules/device.h>
#include <qzg/modules/stream.h>
#include <qzg/nodes/features.h>

#include <GenApi/GenApi.h>

#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "QZMarlet";
// Longer user IDs are cut to this length in setUserID.
const size_t kUserIDLength = 16;
const int32_t kDefaultWidth = 1280;
const int32_t kDefaultHeight = 960;
// The position in this table is the exposure mode number of the interface, from 0 for "Off" to 4
// for "HDR". Reordering it changes the meaning of the numbers, and setExposureAuto checks its
// range against the literal 4.
const char* const kExposureAuto[] = {"Off", "Continuous", "AdaptiveOut1", "Out1High", "HDR"};
// Positions 0 to 3 are the line source numbers that getLineSource returns and setLineSource
// accepts.
const char* const kLineSource[] = {"Low", "High", "ExposureActive", "ExposureAlternateActive"};
// Positions 0 to 8 are the PTP status numbers; getPtpStatus relies on "Disabled" being number 2.
const char* const kPtpStatus[] = {"Initializing", "Faulty",  "Disabled",     "Listening", "PreMaster",
                                  "Master",       "Passive", "Uncalibrated", "Slave"};

// Names for the trailing flags of the qzg feature calls: the first two fill the strictness
// argument, the third the argument after it. Where a call passes `supported` as strictness
// instead, a camera with unsupported firmware is asked leniently.
const bool kStrict = true;
const bool kLenient = false;
const bool kUncached = true;

// The index of the entry in the table, or `otherwise`.
template <size_t N>
int entryIndex(const char* const (&table)[N], const std::string& entry, int otherwise)
{
  // The comparison is exact and case-sensitive. The table size comes from the array type, so an
  // added entry is searched without further changes.
  for (size_t i = 0; i < N; ++i)
    if (entry == table[i])
      return static_cast<int>(i);
  return otherwise;
}

// A row of values in the calibration's bracket form; whole numbers carry no
// decimal point.
void numbers(std::ostringstream& out, std::initializer_list<double> values)
{
  bool first = true;
  for (double v : values) {
    if (!first)
      out << " ";
    out << v;
    first = false;
  }
}

// One focal length serves both axes: f 1080, u 640, v 480 give "[1080 0 640; 0 1080 480; 0 0 1]".
std::string matrixText(double f, double u, double v)
{
  std::ostringstream out;
  // The precision stays set on the stream and so also holds inside numbers(). With the default of
  // six digits, 1081.23456 would be written as 1081.23.
  out << std::setprecision(16) << "[";
  numbers(out, {f, 0, u});
  out << "; ";
  numbers(out, {0, f, v});
  out << "; ";
  numbers(out, {0, 0, 1});
  out << "]";
  return out.str();
}

std::string vectorText(double x)
{
  std::ostringstream out;
  out << std::setprecision(16) << "[";
  numbers(out, {x, 0, 0});
  out << "]";
  return out.str();
}

bool acceptsUnsupported()
{
  // getenv returns null for an unset variable, hence the test before the string is built. Only the
  // exact text "1" counts; "true" or "01" does not.
  const char* value = std::getenv("QZ_DEPTH_ENGINE_ACCEPT_UNSUPPORTED");
  return value && std::string(value) == "1";
}

} // namespace

bool isSupportedQZMarletFirmware(const std::string& version)
{
  std::vector<std::string> parts;
  gutil::split(parts, version, '.', true);
  // This check has to precede the access to parts[0] and parts[1].
  if (parts.size() < 3)
    return false;
  // Parts are compared as numbers, not as text: "21.04.0" gives 21 and 4 and passes, "21.10.0"
  // passes as 10 is above 4, and "21.3.9" fails. For "22.0.0" the major number alone decides and
  // the minor one is not read.
  const int major = std::stoi(parts[0]);
  if (major != 21)
    return major > 21;
  return std::stoi(parts[1]) >= 4;
}

StereoCameraQZMarlet::StereoCameraQZMarlet(const DeviceTagQZMarlet& tag, const std::shared_ptr<qzg::Device>& camera)
{
  if (!camera)
    throw std::invalid_argument("qz_marlet camera missing");
  // Opened outside the try block: if opening itself throws, there is nothing to close.
  camera->open(qzg::Device::CONTROL);
  try {
    imagePool = std::make_shared<ImagePool<unsigned char>>();
    // The driver works on its own copy, so the version and user name it sets later do not alter
    // the caller's tag.
    deviceTag = HandlePtr<DeviceTagQZMarlet>(new DeviceTagQZMarlet(tag));
    device = camera;
    nodeMap = device->getRemoteNodeMap();
    if (!nodeMap)
      throw std::invalid_argument("Cannot open nodemap.");
    setUp();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the camera has to be
    // closed here before the exception goes on to createDevice.
    camera->close();
    throw;
  }
  streaming = false;
}

void StereoCameraQZMarlet::setUp()
{
  supported = true;
  // The version read from the opened camera replaces the one the tag took at discovery.
  const std::string version = qzg::getString(nodeMap, "DeviceVersion", kStrict);
  deviceTag->setVersion(version);
  if (!isSupportedQZMarletFirmware(version)) {
    // Without the override this exception ends the construction. With it, setUp returns before any
    // feature is written, and the camera keeps its configuration.
    if (!acceptsUnsupported())
      throw std::invalid_argument("qz_marlet version " + version + " is below 21.04.0");
    setUpUnsupported(version);
    return;
  }

  std::vector<std::string> entries;
  qzg::getEnum(nodeMap, "ExposureAuto", entries, kStrict);
  // HDR is available when the camera lists it as an entry of "ExposureAuto", whatever mode is
  // active now.
  hdrAvailable = false;
  for (const std::string& e : entries)
    hdrAvailable = hdrAvailable || e == "HDR";

  qzg::setEnum(nodeMap, "AcquisitionAlternateFilter", "Off", kStrict);
  qzg::setEnum(nodeMap, "AcquisitionMultiPartMode", "SingleComponent", kStrict);
  qzg::setBoolean(nodeMap, "ChunkModeActive", true, kStrict);

  // Only the combined image of both cameras is sent.
  std::vector<std::string> components;
  qzg::getEnum(nodeMap, "ComponentSelector", components, kStrict);
  // "ComponentEnable" applies to the component selected at that moment, so each one is selected
  // first. Components left on by an earlier user are switched off in the same pass.
  for (const std::string& c : components) {
    qzg::setEnum(nodeMap, "ComponentSelector", c.c_str(), kStrict);
    qzg::setBoolean(nodeMap, "ComponentEnable", c == "IntensityCombined", kStrict);
  }
  // The loop leaves the selector on the last component of the list; the pixel format below is to
  // be read with the combined image selected.
  qzg::setEnum(nodeMap, "ComponentSelector", "IntensityCombined", kStrict);

  std::vector<std::string> formats;
  const std::string format = qzg::getEnum(nodeMap, "PixelFormat", formats, kStrict);
  colorAvailable = false;
  for (const std::string& f : formats)
    colorAvailable = colorAvailable || f == "YCbCr411_8";
  // Colour mode starts from the format the camera is already in, so a camera left in colour begins
  // in colour.
  colorSelected = format == "YCbCr411_8";

  // The node may be absent, so the pointer is tested first. Lines that can be read but not written
  // count as unavailable too, and then both line counts are 0.
  GenApi::INode* lineSource = nodeMap->_GetNode("LineSource");
  ioLinesAvailable = lineSource && lineSource->GetAccessMode() == GenApi::RW;

  // Size and geometry are read for the single image: the combined one holds both images one above
  // the other. Selecting the component does not enable it.
  qzg::setEnum(nodeMap, "ComponentSelector", "Intensity", kStrict);
  width = static_cast<int32_t>(qzg::getInteger(nodeMap, "Width", nullptr, nullptr, kStrict));
  height = static_cast<int32_t>(qzg::getInteger(nodeMap, "Height", nullptr, nullptr, kStrict));
  const double f = qzg::getFloat(nodeMap, "Scan3dFocalLength", nullptr, nullptr, kStrict);
  const double b = qzg::getFloat(nodeMap, "Scan3dBaseline", nullptr, nullptr, kStrict);
  const double u = qzg::getFloat(nodeMap, "Scan3dPrincipalPointU", nullptr, nullptr, kStrict);
  const double v = qzg::getFloat(nodeMap, "Scan3dPrincipalPointV", nullptr, nullptr, kStrict);
  writeCalibration(f, u, v, b, width, height);
}

// Fills in fixed answers without touching a feature: the tag's version becomes, for example,
// "20.10.1 unsupported", and the principal point 640, 480 is the centre of the 1280 x 960 default
// size. Clearing `supported` is what makes the other methods answer with defaults.
void StereoCameraQZMarlet::setUpUnsupported(const std::string& version)
{
  QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "qz_marlet firmware version is not supported: " << version);
  deviceTag->setVersion(version + " unsupported");
  supported = false;
  colorAvailable = false;
  colorSelected = false;
  ioLinesAvailable = false;
  width = kDefaultWidth;
  height = kDefaultHeight;
  hdrAvailable = false;
  writeCalibration(1080, 640, 480, 1, width, height);
}

void StereoCameraQZMarlet::writeCalibration(double f, double u, double v, double b, int32_t w, int32_t h)
{
  // Both cameras get the same matrix and an identity rotation, which describes a rectified pair.
  // The left camera is the origin; a baseline of 0.16 gives "[0.16 0 0]" as the right camera's T.
  const std::string a = matrixText(f, u, v);
  const char* const identity = "[1 0 0; 0 1 0; 0 0 1]";
  calibration.putString("camera.0.A", a);
  calibration.putString("camera.0.width", std::to_string(w));
  calibration.putString("camera.0.height", std::to_string(h));
  calibration.putString("camera.0.R", identity);
  calibration.putString("camera.0.T", "[0 0 0]");
  calibration.putString("camera.1.A", a);
  calibration.putString("camera.1.width", std::to_string(w));
  calibration.putString("camera.1.height", std::to_string(h));
  calibration.putString("camera.1.R", identity);
  calibration.putString("camera.1.T", vectorText(b));
}

StereoCameraQZMarlet::~StereoCameraQZMarlet()
{
  // The stream goes before the device it belongs to. Exceptions are caught here because one that
  // leaves a destructor terminates the program.
  try {
    if (stream) {
      stream->stopStreaming();
      stream->close();
      stream.reset();
    }
    device->close();
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
  }
}

HandlePtr<DeviceTagQZST> StereoCameraQZMarlet::getDeviceTag() { return HandlePtr<DeviceTagQZST>(deviceTag); }

void StereoCameraQZMarlet::setUserID(const std::string& name)
{
  if (!supported)
    return;
  // substr counts bytes and accepts shorter names, the empty one included. Tag and camera receive
  // the same shortened text, so a name of 20 characters appears with 16 in both.
  const std::string id = name.substr(0, kUserIDLength);
  deviceTag->setUserDefinedName(id);
  qzg::setString(nodeMap, "DeviceUserID", id.c_str(), kStrict);
}

bool StereoCameraQZMarlet::isSystemReady()
{
  // A camera with unsupported firmware is reported as ready without being asked.
  return !supported || qzg::getBoolean(nodeMap, "QzSystemReady", kStrict);
}

int StereoCameraQZMarlet::getTLType() { return 0; }

uint32_t StereoCameraQZMarlet::getTLVersion()
{
  const int64_t major = qzg::getInteger(nodeMap, "DeviceTLVersionMajor", nullptr, nullptr, supported);
  const int64_t minor = qzg::getInteger(nodeMap, "DeviceTLVersionMinor", nullptr, nullptr, supported);
  // Major goes into the upper 16 bits and minor into the lower 16: version 1.2 becomes 0x00010002.
  return static_cast<uint32_t>(major << 16) | static_cast<uint32_t>(minor & 0xffff);
}

uint64_t StereoCameraQZMarlet::getLinkSpeed()
{
  return static_cast<uint64_t>(qzg::getInteger(nodeMap, "DeviceLinkSpeed", nullptr, nullptr, supported));
}

bool StereoCameraQZMarlet::isGevSupported() { return true; }

int StereoCameraQZMarlet::getPacketSize()
{
  return static_cast<int>(qzg::getInteger(nodeMap, "GevSCPSPacketSize", nullptr, nullptr, supported, kUncached));
}

int StereoCameraQZMarlet::getPacketDelay(int& min, int& max)
{
  // The zeros keep min and max defined even if a lenient read leaves the limits untouched.
  int64_t lo = 0, hi = 0;
  const int64_t delay = qzg::getInteger(nodeMap, "GevSCPD", &lo, &hi, supported, kUncached);
  min = static_cast<int>(lo);
  max = static_cast<int>(hi);
  return static_cast<int>(delay);
}

void StereoCameraQZMarlet::setPacketDelay(int delay) { qzg::setInteger(nodeMap, "GevSCPD", delay, supported); }

// The interface index is ignored here and in the IP methods below: there is one set of GigE Vision
// features for the camera.
uint64_t StereoCameraQZMarlet::getMACAddress(int)
{
  return static_cast<uint64_t>(qzg::getInteger(nodeMap, "GevMACAddress", nullptr, nullptr, supported));
}

int StereoCameraQZMarlet::getIPConfiguration(int)
{
  // Bit 1 stands for persistent IP, 2 for DHCP and 4 for link-local addressing, so DHCP together
  // with link-local reads as 6.
  int bits = 0;
  if (qzg::getBoolean(nodeMap, "GevCurrentIPConfigurationPersistentIP", supported))
    bits |= 1;
  if (qzg::getBoolean(nodeMap, "GevCurrentIPConfigurationDHCP", supported))
    bits |= 2;
  if (qzg::getBoolean(nodeMap, "GevCurrentIPConfigurationLLA", supported))
    bits |= 4;
  return bits;
}

void StereoCameraQZMarlet::setIPConfiguration(int, int bits)
{
  // Only bits 2 and 1 are written; the link-local bit 4 has no effect here. A value of 5 switches
  // DHCP off and persistent IP on.
  qzg::setBoolean(nodeMap, "GevCurrentIPConfigurationDHCP", (bits & 2) != 0, supported);
  qzg::setBoolean(nodeMap, "GevCurrentIPConfigurationPersistentIP", (bits & 1) != 0, supported);
}

uint32_t StereoCameraQZMarlet::getIPAddress(int, bool persistent)
{
  // The flag chooses between the address stored in the camera and the one in use now; these can
  // differ.
  const char* name = persistent ? "GevPersistentIPAddress" : "GevCurrentIPAddress";
  return static_cast<uint32_t>(qzg::getInteger(nodeMap, name, nullptr, nullptr, supported));
}

uint32_t StereoCameraQZMarlet::getSubnetMask(int, bool persistent)
{
  // Read strictly also while the firmware is not supported.
  const char* name = persistent ? "GevPersistentSubnetMask" : "GevCurrentSubnetMask";
  return static_cast<uint32_t>(qzg::getInteger(nodeMap, name, nullptr, nullptr, kStrict));
}

uint32_t StereoCameraQZMarlet::getDefaultGateway(int, bool persistent)
{
  const char* name = persistent ? "GevPersistentDefaultGateway" : "GevCurrentDefaultGateway";
  return static_cast<uint32_t>(qzg::getInteger(nodeMap, name, nullptr, nullptr, supported));
}

void StereoCameraQZMarlet::setPersistentIPAddress(int, uint32_t address)
{
  qzg::setInteger(nodeMap, "GevPersistentIPAddress", address, supported);
}

void StereoCameraQZMarlet::setPersistentSubnetMask(int, uint32_t mask)
{
  qzg::setInteger(nodeMap, "GevPersistentSubnetMask", mask, supported);
}

void StereoCameraQZMarlet::setPersistentDefaultGateway(int, uint32_t gateway)
{
  qzg::setInteger(nodeMap, "GevPersistentDefaultGateway", gateway, supported);
}

const gutil::Properties& StereoCameraQZMarlet::getCalibration() { return calibration; }

int StereoCameraQZMarlet::getWidth() { return width; }
int StereoCameraQZMarlet::getHeight() { return height; }

uint64_t StereoCameraQZMarlet::getTimestampLatchValue()
{
  if (!supported) {
    // The text read is discarded. The call bypasses the cache and is strict, so it can still fail
    // when the camera does not answer; the 0 returned is no timestamp.
    qzg::getString(nodeMap, "DeviceSerialNumber", kStrict, kUncached);
    return 0;
  }
  // The command makes the camera store its present time in the value register, so it has to come
  // before the read, which would otherwise give an earlier latch.
  qzg::callCommand(nodeMap, "TimestampLatch", kStrict);
  return static_cast<uint64_t>(qzg::getInteger(nodeMap, "TimestampLatchValue", nullptr, nullptr, kStrict));
}

bool StereoCameraQZMarlet::isPtpSupported() { return supported; }

bool StereoCameraQZMarlet::getPtpEnable() { return supported && qzg::getBoolean(nodeMap, "PtpEnable", kStrict); }

void StereoCameraQZMarlet::setPtpEnable(bool enable)
{
  // Written leniently, unlike the strict read in getPtpEnable.
  if (supported)
    qzg::setBoolean(nodeMap, "PtpEnable", enable, kLenient);
}

int StereoCameraQZMarlet::getPtpStatus()
{
  if (!supported)
    return 2;
  // A status that is not in the table also reads as 2, "Disabled"; "Slave" gives 8.
  return entryIndex(kPtpStatus, qzg::getEnum(nodeMap, "PtpStatus", kStrict), 2);
}

int64_t StereoCameraQZMarlet::getPtpOffsetFromMaster()
{
  if (!supported)
    return 0;
  // The latch refreshes the PTP data set before the offset is read, and the read is uncached so
  // that it does not return a value from before the latch. The latch is lenient, the read strict.
  qzg::callCommand(nodeMap, "PtpDataSetLatch", kLenient);
  return qzg::getInteger(nodeMap, "PtpOffsetFromMaster", nullptr, nullptr, kStrict, kUncached);
}

float StereoCameraQZMarlet::supportedFloat(const char* name, float& min, float& max, double divisor, bool uncached)
{
  // Set before the check, so the caller gets defined limits on the early return as well.
  min = 0;
  max = 0;
  if (!supported)
    return 0;
  double lo = 0, hi = 0;
  // Value and limits share the divisor: an "ExposureTime" of 5000 microseconds with divisor
  // 1000000 is returned as 0.005 seconds. The division is done in double and narrowed afterwards.
  const double value = qzg::getFloat(nodeMap, name, &lo, &hi, kStrict, uncached);
  min = static_cast<float>(lo / divisor);
  max = static_cast<float>(hi / divisor);
  return static_cast<float>(value / divisor);
}

float StereoCameraQZMarlet::getFrameRate(float& min, float& max)
{
  return supportedFloat("AcquisitionFrameRate", min, max, 1.0, false);
}

void StereoCameraQZMarlet::setFrameRate(float hz)
{
  if (supported)
    qzg::setFloat(nodeMap, "AcquisitionFrameRate", hz, kStrict);
}

bool StereoCameraQZMarlet::isAutoExposureSupported() { return true; }
bool StereoCameraQZMarlet::isHdrSupported() { return supported && hdrAvailable; }

int StereoCameraQZMarlet::getExposureAuto()
{
  if (!supported)
    return 0;
  const std::string entry = qzg::getEnum(nodeMap, "ExposureAuto", kStrict);
  const int mode = entryIndex(kExposureAuto, entry, -1);
  if (mode >= 0)
    return mode;
  // This getter can change the camera: a mode without a number is replaced by "Continuous", so
  // that the returned 1 matches what the camera then does.
  QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Unknown auto exposure mode '" << entry << "', switching to continuous");
  qzg::setEnum(nodeMap, "ExposureAuto", "Continuous", kStrict);
  return 1;
}

float StereoCameraQZMarlet::getExposureTimeAutoMax()
{
  if (!supported)
    return 0;
  // The feature counts in microseconds: 18000 is returned as 0.018 seconds.
  return static_cast<float>(qzg::getFloat(nodeMap, "ExposureTimeAutoMax", nullptr, nullptr, kStrict) / 1000000.0);
}

namespace {

// Null for an index outside 0 to 3 is part of the contract: getExposureRegion answers it with 0,
// and setExposureRegion ignores the call.
const char* exposureRegionFeature(int index)
{
  switch (index) {
  case 0: return "ExposureRegionOffsetX";
  case 1: return "ExposureRegionOffsetY";
  case 2: return "ExposureRegionWidth";
  case 3: return "ExposureRegionHeight";
  default: return nullptr;
  }
}

const char* averageFeature(bool min) { return min ? "QzExposureAutoAverageMin" : "QzExposureAutoAverageMax"; }

} // namespace

int StereoCameraQZMarlet::getExposureRegion(int index)
{
  const char* name = exposureRegionFeature(index);
  if (!supported || !name)
    return 0;
  return static_cast<int>(qzg::getInteger(nodeMap, name, nullptr, nullptr, kStrict));
}

float StereoCameraQZMarlet::getExposureAutoAverage(bool min)
{
  if (!supported)
    return 0;
  return static_cast<float>(qzg::getFloat(nodeMap, averageFeature(min), nullptr, nullptr, kStrict));
}

void StereoCameraQZMarlet::setExposureAuto(int value)
{
  // The range check has to stay ahead of the table access below.
  if (!supported || value < 0 || value > 4)
    return;
  // Mode 4 falls back to "Continuous" on a camera that does not list "HDR", so a later
  // getExposureAuto returns 1 rather than the 4 that was set.
  const char* entry = value == 4 && !hdrAvailable ? "Continuous" : kExposureAuto[value];
  qzg::setEnum(nodeMap, "ExposureAuto", entry, kStrict);
}

void StereoCameraQZMarlet::setExposureTimeAutoMax(float seconds)
{
  // Seconds become the microseconds of the feature, the reverse of getExposureTimeAutoMax: 0.018
  // is written as about 18000, with float rounding.
  if (supported)
    qzg::setFloat(nodeMap, "ExposureTimeAutoMax", static_cast<double>(seconds * 1000000.0f), kStrict);
}

void StereoCameraQZMarlet::setExposureRegion(int index, int value)
{
  const char* name = exposureRegionFeature(index);
  if (supported && name)
    qzg::setInteger(nodeMap, name, value, kStrict);
}

void StereoCameraQZMarlet::setExposureAutoAverage(bool min, float value)
{
  if (supported)
    qzg::setFloat(nodeMap, averageFeature(min), value, kStrict);
}

float StereoCameraQZMarlet::getExposureTime(float& min, float& max)
{
  return supportedFloat("ExposureTime", min, max, 1000000.0, false);
}

void StereoCameraQZMarlet::setExposureTime(float seconds)
{
  if (supported)
    qzg::setFloat(nodeMap, "ExposureTime", static_cast<double>(seconds * 1000000.0f), kStrict);
}

float StereoCameraQZMarlet::getGain(float& min, float& max)
{
  return supportedFloat("Gain", min, max, 1.0, false);
}

void StereoCameraQZMarlet::setGain(float dB)
{
  if (supported)
    qzg::setFloat(nodeMap, "Gain", dB, kStrict);
}

float StereoCameraQZMarlet::getGamma(float& min, float& max)
{
  // The neutral answer is gamma 1 with both limits 1, not the zeros of supportedFloat, which is
  // why this getter does not use that helper.
  min = 1;
  max = 1;
  if (!supported)
    return 1;
  try {
    double lo = 0, hi = 0;
    const double gamma = qzg::getFloat(nodeMap, "Gamma", &lo, &hi, kStrict);
    min = static_cast<float>(lo);
    max = static_cast<float>(hi);
    return static_cast<float>(gamma);
  } catch (const std::exception&) {
    min = 1;
    max = 1;
    return 1;
  }
}

void StereoCameraQZMarlet::setGamma(float gamma)
{
  // Lenient, in keeping with the getter, which also tolerates a camera that cannot provide gamma.
  if (supported)
    qzg::setFloat(nodeMap, "Gamma", gamma, kLenient);
}

bool StereoCameraQZMarlet::isColorCamera() { return supported && colorAvailable; }
bool StereoCameraQZMarlet::getColorMode() { return supported && colorSelected; }

void StereoCameraQZMarlet::setColorMode(bool colour)
{
  if (!supported || !colorAvailable)
    return;
  qzg::setEnum(nodeMap, "PixelFormat", colour ? "YCbCr411_8" : "Mono8", kStrict);
  // Updated only after the strict write has returned, so a write that throws leaves the remembered
  // mode as it was.
  colorSelected = colour;
}

bool StereoCameraQZMarlet::getBalanceWhiteAuto()
{
  // Any other entry than "Continuous" counts as off.
  return supported && qzg::getEnum(nodeMap, "BalanceWhiteAuto", kStrict) == "Continuous";
}

void StereoCameraQZMarlet::setBalanceWhiteAuto(bool continuous)
{
  if (supported)
    qzg::setEnum(nodeMap, "BalanceWhiteAuto", continuous ? "Continuous" : "Off", kStrict);
}

float StereoCameraQZMarlet::getBalanceRatio(bool red, float& min, float& max)
{
  // One feature holds the ratio of whichever colour is selected. The uncached read that follows
  // keeps a value cached for the other colour from being returned.
  if (supported)
    qzg::setEnum(nodeMap, "BalanceRatioSelector", red ? "Red" : "Blue", kStrict);
  return supportedFloat("BalanceRatio", min, max, 1.0, kUncached);
}

void StereoCameraQZMarlet::setBalanceRatio(bool red, float ratio)
{
  if (!supported)
    return;
  // Selector first; in the reverse order the ratio would go to the colour selected by an earlier
  // call.
  qzg::setEnum(nodeMap, "BalanceRatioSelector", red ? "Red" : "Blue", kStrict);
  qzg::setFloat(nodeMap, "BalanceRatio", ratio, kStrict);
}

int StereoCameraQZMarlet::getLineInCount() { return supported && ioLinesAvailable ? 2 : 0; }
int StereoCameraQZMarlet::getLineOutCount() { return supported && ioLinesAvailable ? 2 : 0; }

int StereoCameraQZMarlet::getLineSource(int line)
{
  if (!supported || !ioLinesAvailable)
    return 0;
  qzg::setEnum(nodeMap, "LineSelector", line == 1 ? "Out2" : "Out1", kStrict);
  // A source that is not in the table reads as 0, the number of "Low".
  return entryIndex(kLineSource, qzg::getEnum(nodeMap, "LineSource", kStrict), 0);
}

void StereoCameraQZMarlet::setLineSource(int line, int value)
{
  if (!supported || !ioLinesAvailable)
    return;
  qzg::setEnum(nodeMap, "LineSelector", line == 1 ? "Out2" : "Out1", kStrict);
  // The limits are those of kLineSource. A value outside them leaves the source unchanged,
  // although the selector has already moved.
  if (value >= 0 && value <= 3)
    qzg::setEnum(nodeMap, "LineSource", kLineSource[value], kStrict);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
