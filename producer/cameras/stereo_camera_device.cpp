/*
 * Supplies the fallback behaviour that a camera driver inherits for each optional operation it
 * does not override. Support queries answer false, getters return fixed neutral values and setters
 * discard their arguments. No state is kept, so a value passed to a setter here never shows up in
 * the matching getter. A driver that adds a feature therefore has to override its query, getters
 * and setters together, as StereoCameraTest does with the output line count and line source.
 */
#include <cameras/stereo_camera_device.h>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {
// PtpStatus entry "Disabled".
const int kPtpStatusDisabled = 2;
} // namespace

// Defined here and not in the header. It is the first virtual function that is neither pure nor
// inline, so compilers following the Itanium C++ ABI emit the class's vtable with this file.
StereoCameraDevice::~StereoCameraDevice() = default;

void StereoCameraDevice::setUserID(const std::string&) {}
bool StereoCameraDevice::isTestDevice() { return false; }
// The one query that defaults to true: with false, a camera without a readiness report would look
// as if it never became ready.
bool StereoCameraDevice::isSystemReady() { return true; }

bool StereoCameraDevice::isLinkThroughputLimitSupported() { return false; }
bool StereoCameraDevice::getLinkThroughputLimitMode() { return false; }
void StereoCameraDevice::setLinkThroughputLimitMode(bool) {}
// Both limits are written, so a caller may pass uninitialised variables and still gets a defined,
// empty range.
uint32_t StereoCameraDevice::getLinkThroughputLimit(uint32_t& min, uint32_t& max)
{
  min = 0;
  max = 0;
  return 0;
}
void StereoCameraDevice::setLinkThroughputLimit(uint32_t) {}

bool StereoCameraDevice::isGevSupported() { return false; }
int StereoCameraDevice::getPacketSize() { return 0; }
int StereoCameraDevice::getPacketDelay(int& min, int& max)
{
  min = 0;
  max = 0;
  return 0;
}
void StereoCameraDevice::setPacketDelay(int) {}
int StereoCameraDevice::getGevInterfaceMax() { return 0; }
// The interface index is ignored here and in the address getters below, so an index out of range
// also yields 0.
uint64_t StereoCameraDevice::getMACAddress(int) { return 0; }
int StereoCameraDevice::getIPConfiguration(int) { return 0; }
void StereoCameraDevice::setIPConfiguration(int, int) {}
uint32_t StereoCameraDevice::getIPAddress(int, bool) { return 0; }
uint32_t StereoCameraDevice::getSubnetMask(int, bool) { return 0; }
uint32_t StereoCameraDevice::getDefaultGateway(int, bool) { return 0; }
void StereoCameraDevice::setPersistentIPAddress(int, uint32_t) {}
void StereoCameraDevice::setPersistentSubnetMask(int, uint32_t) {}
void StereoCameraDevice::setPersistentDefaultGateway(int, uint32_t) {}

bool StereoCameraDevice::isCalibrationChangeable() { return false; }
// Returns normally although nothing is stored. A caller has to ask isCalibrationChangeable first,
// as the missing exception does not prove success.
void StereoCameraDevice::storeCalibration(const gutil::Properties&) {}

// Decimation is a factor, so its neutral value is 1 and not 0; the limits 1 to 1 leave no other
// choice.
int StereoCameraDevice::getDecimation(int& min, int& max)
{
  min = 1;
  max = 1;
  return 1;
}
void StereoCameraDevice::setDecimation(int) {}

bool StereoCameraDevice::isPtpSupported() { return false; }
bool StereoCameraDevice::getPtpEnable() { return false; }
void StereoCameraDevice::setPtpEnable(bool) {}
// Not 0 like the other defaults, because the status is an enumeration value and Disabled is entry
// 2.
int StereoCameraDevice::getPtpStatus() { return kPtpStatusDisabled; }
int64_t StereoCameraDevice::getPtpOffsetFromMaster() { return 0; }

bool StereoCameraDevice::isTriggerSupported() { return false; }
int StereoCameraDevice::getTriggerSource() { return 0; }
int StereoCameraDevice::getTriggerActivation() { return 0; }
float StereoCameraDevice::getTriggerDelay(float& max)
{
  max = 0.0f;
  return 0.0f;
}
int StereoCameraDevice::getTriggerMode() { return 0; }
void StereoCameraDevice::setTriggerSource(int) {}
void StereoCameraDevice::setTriggerActivation(int) {}
void StereoCameraDevice::setTriggerDelay(float) {}
void StereoCameraDevice::setTriggerMode(int) {}
// The request is dropped without an error, so a caller that waits for the resulting image must
// check isTriggerSupported beforehand.
void StereoCameraDevice::triggerSoftware() {}

bool StereoCameraDevice::isAutoExposureSupported() { return false; }
bool StereoCameraDevice::isHdrSupported() { return false; }
int StereoCameraDevice::getExposureAuto() { return 0; }
float StereoCameraDevice::getExposureTimeAutoMax() { return 0.0f; }
// Gives 0 for all four region indices, hence a region of zero width and height.
int StereoCameraDevice::getExposureRegion(int) { return 0; }
float StereoCameraDevice::getExposureAutoAverage(bool) { return 0.0f; }
void StereoCameraDevice::setExposureAuto(int) {}
void StereoCameraDevice::setExposureTimeAutoMax(float) {}
void StereoCameraDevice::setExposureRegion(int, int) {}
void StereoCameraDevice::setExposureAutoAverage(bool, float) {}

bool StereoCameraDevice::isSequencerSupported() { return false; }
int StereoCameraDevice::initHdrSequence() { return 0; }
// The array is never read, so neither the count nor the pointer matters here.
void StereoCameraDevice::setSequencerExposures(int, const float[]) {}
bool StereoCameraDevice::isSequencerEnabled() { return false; }
void StereoCameraDevice::enableSequencer() {}
// The exposure time passed in is not applied either; a driver with a sequencer has to handle it in
// its override.
void StereoCameraDevice::disableSequencer(float) {}

int StereoCameraDevice::getLineInCount() { return 0; }
int StereoCameraDevice::getLineOutCount() { return 0; }
// 0 stands for Low, the same value lineSourceValue in the qz_marlet driver gives for entries it
// does not list.
int StereoCameraDevice::getLineSource(int) { return 0; }
void StereoCameraDevice::setLineSource(int, int) {}

} // namespace qz_depth_engine
} // namespace GenTLCore
