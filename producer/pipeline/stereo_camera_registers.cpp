// The camera registers of the virtual device: their values from the driver
// when the device opens, and the callbacks that pass the consumer's writes
// on to the driver. Initial values are written silently.
#include <pipeline/stereo_camera.h>

#include <registers/register_binding.h>

#include <gentlcore/os/log.h>

#include <algorithm>
#include <cmath>

namespace GenTLCore {
namespace qz_depth_engine {

namespace R = StereoRegister;

namespace {

const char* const kLogTag = "StereoCam";
// These are the codes that the pixel format registers carry. onPixelFormatChanged compares with
// the RGB8 code alone, so a register value other than that one counts as monochrome.
const uint32_t kPixelFormatMono8 = 0x01080001;
const uint32_t kPixelFormatRGB8 = 0x02180014;
// Size of the address table in initLines and the cap of its loop; raising it needs further
// register addresses in that table.
const unsigned kMaxOutputLines = 4;
// The exposure registers are in microseconds, the driver and exposureControl work in seconds.
// Values are multiplied on the way to a register and divided on the way back: 0.005 s is shown as
// 5000.
const float kMicroseconds = 1e6f;

// Folds the gain, given in dB, into the exposure time, so that different pairs of time and gain
// can be compared as one number. 0.01 s at 20 dB gives 0.01 * 10^(20/20) = 0.1; at 0 dB the time
// comes back unchanged.
float effectiveExposureOf(float exposureTime, float gain)
{
  return static_cast<float>(static_cast<double>(exposureTime) * std::pow(10.0, static_cast<double>(gain) / 20.0));
}

// For int values of the driver that go into unsigned registers. A negative value is not caught but
// wraps: -1 becomes 4294967295. Where that matters, as with the image size, the caller clamps
// first.
uint32_t u32(int value) { return static_cast<uint32_t>(value); }

// The exposure region's registers in the order of the driver's region index.
struct RegionRegister
{
  unsigned address;
  // A pointer to the member rather than to a value, so that one table serves both initExposure and
  // onExposureRegionChanged with whatever exposureControl they apply it to.
  std::atomic<uint32_t> SoftwareAutoExposure::*member;
};
const int kRegionValues = 4;
// The position in this table is the index passed to getExposureRegion and setExposureRegion.
// Reordering the rows would silently swap offsets and sizes between the registers and the driver.
const RegionRegister kRegion[kRegionValues] = {
    {R::ExposureRegionOffsetXReg, &SoftwareAutoExposure::exposureRegionOffsetX},
    {R::ExposureRegionOffsetYReg, &SoftwareAutoExposure::exposureRegionOffsetY},
    {R::ExposureRegionWidthReg, &SoftwareAutoExposure::exposureRegionWidth},
    {R::ExposureRegionHeightReg, &SoftwareAutoExposure::exposureRegionHeight}};

// Interface 1 of the network settings for the registers of the second block.
int interfaceOf(unsigned address, unsigned secondAddress) { return address == secondAddress ? 1 : 0; }

} // namespace

// The order matters in two places: initFrameRate yields the highest frame rate, from which
// initExposure derives its limit, and initGainAndColour needs the requested exposure time that
// initExposure leaves behind. Within the steps a register gets its value before its callback is
// bound.
void StereoCamera::initRegisters()
{
  RegisterBinding<StereoCamera> bind(*registerMap, this);
  initDeviceInformation(bind);
  initLink(bind);
  initImageFormat(bind);
  initAcquisition(bind);
  initExposure(bind, initFrameRate(bind));
  initTrigger(bind);
  initGainAndColour(bind);
  initLines(bind);
  initPtp(bind);
  initGev(bind);
}

void StereoCamera::initDeviceInformation(RegisterBinding<StereoCamera>& bind)
{
  RegisterMapStereo& map = *registerMap;
  const HandlePtr<DeviceTagQZST> tag = device->getDeviceTag();
  // Without a tag the identification registers are simply left as they are; the rest of the
  // initialisation goes on.
  if (tag) {
    map.setString(R::DeviceVendorName, tag->GetVendorName(), true);
    map.setString(R::DeviceModelName, tag->GetModelName(), true);
    map.setString(R::DeviceManufacturerInfo, tag->GetManufacturerInfo(), true);
    map.setString(R::DeviceVersion, tag->GetVersion(), true);
    // The tag has one version, which fills both the device version and the firmware version. In
    // the same way the serial number below also serves as the device ID.
    map.setString(R::DeviceFirmwareVersion, tag->GetVersion(), true);
    map.setString(R::DeviceSerialNumber, tag->GetSerialNumber(), true);
    map.setString(R::DeviceID, tag->GetSerialNumber(), true);
    map.setString(R::DeviceUserID, tag->GetUserDefinedName(), true);
  }
  // Bound even when there was no tag, so a user name can still be written.
  bind.setter(R::DeviceUserID, device.Get(), &StereoCameraDevice::setUserID);
}

// Transport layer and link.
void StereoCamera::initLink(RegisterBinding<StereoCamera>& bind)
{
  RegisterMapStereo& map = *registerMap;
  StereoCameraDevice& d = *device;
  map.setUInt32(R::DeviceTLTypeReg, u32(d.getTLType()), true);
  map.setUInt32(R::GevVersionReg, d.getTLVersion(), true);
  // The driver reports 64 bits, the register holds 32. The value saturates instead of wrapping:
  // 5000000000 is shown as 4294967295, where a bare cast would give 705032704.
  map.setUInt32(R::DeviceLinkSpeedReg, static_cast<uint32_t>(std::min<uint64_t>(d.getLinkSpeed(), UINT32_MAX)), true);
  map.setBool(R::DeviceLinkThroughputLimitImplementedReg, d.isLinkThroughputLimitSupported(), true);
  map.setUInt32(R::DeviceLinkThroughputLimitModeReg, d.getLinkThroughputLimitMode() ? 1 : 0, true);
  uint32_t limitMin = 0, limitMax = 0;
  // This call also fills limitMin and limitMax, so it has to come before the two lines that write
  // them.
  map.setUInt32(R::DeviceLinkThroughputLimitReg, d.getLinkThroughputLimit(limitMin, limitMax), true);
  map.setUInt32(R::DeviceLinkThroughputLimitMinReg, limitMin, true);
  map.setUInt32(R::DeviceLinkThroughputLimitMaxReg, limitMax, true);
  map.setUInt32(R::DeviceLinkConnectionCountReg, 1, true);
  map.setUInt32(R::DeviceStreamChannelCountReg, 1, true);
  bind.method(R::DeviceLinkThroughputLimitModeReg, &StereoCamera::onLinkThroughputLimitModeChanged);
  bind.method(R::DeviceLinkThroughputLimitReg, &StereoCamera::onLinkThroughputLimitChanged);
  bind.method(R::TimestampLatchReg, &StereoCamera::onTimestampLatch);

  map.setBool(R::QzSystemReadyReg, d.isSystemReady(), true);
}

// Image size and pixel formats: HeightMax holds both images of
// IntensityCombined.
void StereoCamera::initImageFormat(RegisterBinding<StereoCamera>& bind)
{
  RegisterMapStereo& map = *registerMap;
  StereoCameraDevice& d = *device;
  // A negative size becomes 0 here; cast directly it would turn into a huge unsigned number.
  // initCalibration and onCalibrationFileWritten compare a calibration with these two members, so
  // they must be set before either runs.
  imageWidth = static_cast<unsigned>(std::max(0, d.getWidth()));
  imageHeight = static_cast<unsigned>(std::max(0, d.getHeight()));
  map.setUInt32(R::WidthMaxReg, imageWidth, true);
  map.setUInt32(R::HeightMaxReg, 2 * imageHeight, true);

  map.setBool(R::ColorCameraReg, d.isColorCamera(), true);
  // The driver has one colour mode for both intensity components, so both flags and both registers
  // start from it. Later the two can differ, and onPixelFormatChanged merges them again.
  const bool colour = d.getColorMode();
  intensityColor = colour;
  intensityCombinedColor = colour;
  map.setUInt32(R::IntensityPixelFormatReg, colour ? kPixelFormatRGB8 : kPixelFormatMono8, true);
  map.setUInt32(R::IntensityCombinedPixelFormatReg, colour ? kPixelFormatRGB8 : kPixelFormatMono8, true);
  // Both registers share one callback, which tells them apart by the address.
  bind.method(R::IntensityPixelFormatReg, &StereoCamera::onPixelFormatChanged);
  bind.method(R::IntensityCombinedPixelFormatReg, &StereoCamera::onPixelFormatChanged);
}

void StereoCamera::initAcquisition(RegisterBinding<StereoCamera>& bind)
{
  RegisterMapStereo& map = *registerMap;
  map.setUInt32(R::ComponentEnableReg, 1, true);
  device->setDecimation(1);
  // In countFrame mode 0 ends the acquisition after one frame and mode 2 after framesToDeliver
  // frames. Mode 1 does neither, so by default the cameras run until the consumer stops them, and
  // the frame count of 0 has no effect.
  acquisitionMode = 1;
  framesToDeliver = 0;
  map.setUInt32(R::AcquisitionModeReg, 1, true);
  map.setUInt32(R::AcquisitionFrameCountReg, 0, true);
  map.setBool(R::AcqEnabledReg, false, true);
  // The mode and the frame count have no callback here: onAcquisitionEnableChanged reads their
  // registers when the acquisition is enabled, so a change of them takes effect with the next
  // start.
  bind.method(R::AcqEnabledReg, &StereoCamera::onAcquisitionEnableChanged);
}

float StereoCamera::initFrameRate(RegisterBinding<StereoCamera>& bind)
{
  RegisterMapStereo& map = *registerMap;
  float min = 0.0f, max = 0.0f;
  // The query returns the current rate and fills both limits, which the next two lines write.
  map.setFloat32(R::AcquisitionFrameRateReg, device->getFrameRate(min, max), true);
  map.setFloat32(R::AcquisitionFrameRateMinReg, min, true);
  map.setFloat32(R::AcquisitionFrameRateMaxReg, max, true);
  bind.setter(R::AcquisitionFrameRateReg, device.Get(), &StereoCameraDevice::setFrameRate);
  // Handed to initExposure, which turns it into the longest automatic exposure time.
  return max;
}

// Exposure time, the automatic exposure and its region, and HDR.
void StereoCamera::initExposure(RegisterBinding<StereoCamera>& bind, float frameRateMax)
{
  RegisterMapStereo& map = *registerMap;
  StereoCameraDevice& d = *device;
  // The longest exposure that still allows the fastest frame rate (none
  // without a positive maximum).
  float autoMax = frameRateMax > 0.0f ? 1.0f / frameRateMax : 0.0f;

  float min = 0.0f, max = 0.0f;
  const float exposure = d.getExposureTime(min, max);
  // Kept in seconds, while the registers below show the same limits in microseconds.
  exposureControl.exposureTimeMin = min;
  map.setFloat32(R::ExposureTimeReg, exposure * kMicroseconds, true);
  map.setFloat32(R::ExposureTimeMinReg, min * kMicroseconds, true);
  map.setFloat32(R::ExposureTimeMaxReg, max * kMicroseconds, true);
  bind.method(R::ExposureTimeReg, &StereoCamera::onExposureTimeChanged);
  // The frame period must also respect the camera's own limit. At 25 frames per second the period
  // is 0.04 s; with a longest exposure of 0.018 s the result is 0.018 s. Without a usable frame
  // rate the camera's limit stands alone.
  autoMax = autoMax > 0.0f ? std::min(autoMax, max) : max;

  // Cameras with an automatic exposure of their own supply all these settings, and their maximum
  // replaces the one computed above. For the others the software control starts in mode 1, with an
  // average range of 0.25 to 0.75 and a region of zeros.
  if (d.isAutoExposureSupported()) {
    exposureControl.exposureAuto = u32(d.getExposureAuto());
    autoMax = d.getExposureTimeAutoMax();
    exposureControl.exposureAutoAverageMin = d.getExposureAutoAverage(true);
    exposureControl.exposureAutoAverageMax = d.getExposureAutoAverage(false);
    for (int i = 0; i < kRegionValues; ++i)
      exposureControl.*kRegion[i].member = u32(d.getExposureRegion(i));
  } else {
    exposureControl.exposureAuto = 1;
    exposureControl.exposureAutoAverageMin = 0.25f;
    exposureControl.exposureAutoAverageMax = 0.75f;
    for (const RegionRegister& region : kRegion)
      exposureControl.*region.member = 0;
  }
  exposureControl.exposureTimeAutoMax = autoMax;

  if (d.isSequencerSupported() || d.isHdrSupported()) {
    map.setBool(R::ExposureAutoHDRAvailableReg, true, true);
    // processThread passes this length to HdrExposureMode once, when it starts, so it has to be
    // set before that thread runs.
    hdrSequenceLength = d.initHdrSequence();
  } else {
    map.setBool(R::ExposureAutoHDRAvailableReg, false, true);
    hdrSequenceLength = 0;
  }

  // Raised as in onExposureAutoChanged, so that the initial settings count as a change too.
  exposureControl.autoExposureChanged = true;
  // From here on the registers are filled from exposureControl and not from the driver, so both
  // branches above share the same writes.
  map.setUInt32(R::ExposureAutoReg, exposureControl.exposureAuto, true);
  map.setFloat32(R::ExposureTimeAutoMaxReg, exposureControl.exposureTimeAutoMax * kMicroseconds, true);
  map.setFloat32(R::QzExposureAutoAverageMinReg, exposureControl.exposureAutoAverageMin, true);
  map.setFloat32(R::QzExposureAutoAverageMaxReg, exposureControl.exposureAutoAverageMax, true);
  for (const RegionRegister& region : kRegion)
    map.setUInt32(region.address, exposureControl.*region.member, true);
  bind.method(R::ExposureAutoReg, &StereoCamera::onExposureAutoChanged);
  bind.method(R::ExposureTimeAutoMaxReg, &StereoCamera::onExposureTimeAutoMaxChanged);
  bind.method(R::QzExposureAutoAverageMinReg, &StereoCamera::onExposureAutoAverageChanged);
  bind.method(R::QzExposureAutoAverageMaxReg, &StereoCamera::onExposureAutoAverageChanged);
  for (const RegionRegister& region : kRegion)
    bind.method(region.address, &StereoCamera::onExposureRegionChanged);

  // Back to seconds. initGainAndColour combines this time with the gain into the first effective
  // exposure.
  exposureControl.requestedExposureTime = map.getFloat32(R::ExposureTimeReg) / kMicroseconds;
}

void StereoCamera::initTrigger(RegisterBinding<StereoCamera>& bind)
{
  RegisterMapStereo& map = *registerMap;
  StereoCameraDevice& d = *device;
  const bool trigger = d.isTriggerSupported();
  map.setBool(R::TriggerImplementedReg, trigger, true);
  // Without trigger support the remaining trigger registers get no value and no callback here.
  if (!trigger)
    return;
  map.setUInt32(R::TriggerSourceReg, u32(d.getTriggerSource()), true);
  map.setUInt32(R::TriggerActivationReg, u32(d.getTriggerActivation()), true);
  float delayMax = 0.0f;
  map.setFloat32(R::TriggerDelayReg, d.getTriggerDelay(delayMax), true);
  map.setFloat32(R::TriggerDelayMaxReg, delayMax, true);
  // grabThread reads this register after each empty grab: a value other than 0 means that the
  // cameras wait for a trigger, and keeps it from restarting the streaming.
  map.setUInt32(R::TriggerModeReg, u32(d.getTriggerMode()), true);
  bind.setter(R::TriggerSourceReg, &d, &StereoCameraDevice::setTriggerSource);
  bind.setter(R::TriggerActivationReg, &d, &StereoCameraDevice::setTriggerActivation);
  bind.setter(R::TriggerDelayReg, &d, &StereoCameraDevice::setTriggerDelay);
  bind.setter(R::TriggerModeReg, &d, &StereoCameraDevice::setTriggerMode);
  bind.method(R::TriggerSoftwareReg, &StereoCamera::onTriggerSoftware);
}

// Gain, gamma and, of a colour camera, the white balance.
void StereoCamera::initGainAndColour(RegisterBinding<StereoCamera>& bind)
{
  RegisterMapStereo& map = *registerMap;
  StereoCameraDevice& d = *device;
  float min = 0.0f, max = 0.0f;
  const float gain = d.getGain(min, max);
  exposureControl.gainMin = min;
  exposureControl.gainMax = max;
  map.setFloat32(R::GainReg, gain, true);
  map.setFloat32(R::GainMinReg, min, true);
  map.setFloat32(R::GainMaxReg, max, true);
  map.setFloat32(R::GainIncReg, 0.01f, true);
  exposureControl.requestedGain = map.getFloat32(R::GainReg);
  // Needs the exposure time that initExposure stored; called earlier, this would combine the gain
  // with a time not yet read from the driver.
  exposureControl.effectiveExposure = effectiveExposureOf(exposureControl.requestedExposureTime, exposureControl.requestedGain);
  bind.method(R::GainReg, &StereoCamera::onGainChanged);

  // min and max are reused from the gain query, whose limits are already in their registers. Each
  // query's limits must be written before the next query overwrites them.
  map.setFloat32(R::GammaReg, d.getGamma(min, max), true);
  map.setFloat32(R::GammaMinReg, min, true);
  map.setFloat32(R::GammaMaxReg, max, true);
  bind.setter(R::GammaReg, &d, &StereoCameraDevice::setGamma);

  // A monochrome camera stops here: its white balance registers get neither values nor callbacks.
  if (!d.isColorCamera())
    return;
  map.setFloat32(R::BalanceRatioRedReg, d.getBalanceRatio(true, min, max), true);
  map.setFloat32(R::BalanceRatioBlueReg, d.getBalanceRatio(false, min, max), true);
  // One pair of limit registers serves both ratios; it shows what the second query, the one for
  // blue, returned.
  map.setFloat32(R::BalanceRatioMinReg, min, true);
  map.setFloat32(R::BalanceRatioMaxReg, max, true);
  bind.method(R::BalanceRatioRedReg, &StereoCamera::onBalanceRatioChanged);
  bind.method(R::BalanceRatioBlueReg, &StereoCamera::onBalanceRatioChanged);
  map.setUInt32(R::BalanceWhiteAutoReg, d.getBalanceWhiteAuto() ? 1 : 0, true);
  bind.method(R::BalanceWhiteAutoReg, &StereoCamera::onBalanceWhiteAutoChanged);
}

// Lines: only the first outputs (at most four) have a source.
void StereoCamera::initLines(RegisterBinding<StereoCamera>& bind)
{
  RegisterMapStereo& map = *registerMap;
  StereoCameraDevice& d = *device;
  const int outputs = d.getLineOutCount();
  map.setUInt32(R::LineInCountReg, u32(d.getLineInCount()), true);
  // The full count is shown, even when it exceeds the number of outputs whose source can be set
  // below.
  map.setUInt32(R::LineOutCountReg, u32(outputs), true);
  const unsigned sources[kMaxOutputLines] = {R::LineSourceOut1Reg, R::LineSourceOut2Reg, R::LineSourceOut3Reg,
                                             R::LineSourceOut4Reg};
  for (unsigned i = 0; outputs > 0 && i < static_cast<unsigned>(outputs) && i < kMaxOutputLines; ++i) {
    map.setUInt32(sources[i], u32(d.getLineSource(static_cast<int>(i))), true);
    bind.method(sources[i], &StereoCamera::onLineSourceChanged);
  }
  // Start value only; processThread writes the line status of the pairs it works on.
  map.setUInt32(R::LineStatusAllReg, 0, true);
}

// Precision Time Protocol.
void StereoCamera::initPtp(RegisterBinding<StereoCamera>& bind)
{
  RegisterMapStereo& map = *registerMap;
  StereoCameraDevice& d = *device;
  const bool ptp = d.isPtpSupported();
  map.setBool(R::PtpImplementedReg, ptp, true);
  if (!ptp)
    return;
  map.setBool(R::PtpEnableReg, d.getPtpEnable(), true);
  map.setUInt32(R::PtpDataSetLatchReg, 0, true);
  // Status and offset are fixed start values. The driver is asked for the real ones when the
  // consumer writes the latch register, in onPtpDataSetLatch.
  map.setUInt32(R::PtpStatusReg, 2, true);
  map.setInt32(R::PtpOffsetFromMasterReg, 0, true);
  bind.setter(R::PtpEnableReg, &d, &StereoCameraDevice::setPtpEnable);
  bind.method(R::PtpDataSetLatchReg, &StereoCamera::onPtpDataSetLatch);
}

// GigE Vision network settings of one or two interfaces.
void StereoCamera::initGev(RegisterBinding<StereoCamera>& bind)
{
  RegisterMapStereo& map = *registerMap;
  StereoCameraDevice& d = *device;
  const bool gev = d.isGevSupported();
  map.setBool(R::GevImplementedReg, gev, true);
  if (!gev)
    return;
  // A first value; onAcquisitionEnableChanged reads the packet size again from the driver after an
  // attempt to start streaming.
  map.setUInt32(R::GevSCPSPacketSizeReg, u32(d.getPacketSize()), true);
  int delayMin = 0, delayMax = 0;
  map.setUInt32(R::GevSCPDReg, u32(d.getPacketDelay(delayMin, delayMax)), true);
  map.setUInt32(R::GevSCPDMinReg, u32(delayMin), true);
  map.setUInt32(R::GevSCPDMaxReg, u32(delayMax), true);
  bind.setter(R::GevSCPDReg, &d, &StereoCameraDevice::setPacketDelay);
  const bool second = d.getGevInterfaceMax() != 0;
  map.setUInt32(R::GevInterfaceMaxReg, second ? 1 : 0, true);
  // The register addresses of one interface. The two blocks below are initialised by position, so
  // the order of these members and that of the lists must change together.
  struct Block
  {
    unsigned mac, configuration, address, mask, gateway, persistentAddress, persistentMask, persistentGateway;
  };
  const Block blocks[2] = {
      {R::GevMACAddress0Reg, R::GevCurrentIPConfiguration0Reg, R::GevCurrentIPAddress0Reg,
       R::GevCurrentSubnetMask0Reg, R::GevCurrentDefaultGateway0Reg, R::GevPersistentIPAddress0Reg,
       R::GevPersistentSubnetMask0Reg, R::GevPersistentDefaultGateway0Reg},
      {R::GevMACAddress1Reg, R::GevCurrentIPConfiguration1Reg, R::GevCurrentIPAddress1Reg,
       R::GevCurrentSubnetMask1Reg, R::GevCurrentDefaultGateway1Reg, R::GevPersistentIPAddress1Reg,
       R::GevPersistentSubnetMask1Reg, R::GevPersistentDefaultGateway1Reg}};
  // With a single interface the registers of the second block are neither filled nor bound.
  for (int i = 0; i < (second ? 2 : 1); ++i) {
    const Block& b = blocks[i];
    map.setUInt64(b.mac, d.getMACAddress(i), true);
    map.setUInt32(b.configuration, u32(d.getIPConfiguration(i)), true);
    // The flag selects between the address in use (false) and the persistent one (true). Only the
    // configuration and the persistent settings get callbacks below; the current ones are just
    // shown.
    map.setUInt32(b.address, d.getIPAddress(i, false), true);
    map.setUInt32(b.mask, d.getSubnetMask(i, false), true);
    map.setUInt32(b.gateway, d.getDefaultGateway(i, false), true);
    map.setUInt32(b.persistentAddress, d.getIPAddress(i, true), true);
    map.setUInt32(b.persistentMask, d.getSubnetMask(i, true), true);
    map.setUInt32(b.persistentGateway, d.getDefaultGateway(i, true), true);
    bind.method(b.configuration, &StereoCamera::onIPConfigurationChanged);
    bind.method(b.persistentAddress, &StereoCamera::onPersistentIPAddressChanged);
    bind.method(b.persistentMask, &StereoCamera::onPersistentSubnetMaskChanged);
    bind.method(b.persistentGateway, &StereoCamera::onPersistentDefaultGatewayChanged);
  }
}

void StereoCamera::onLinkThroughputLimitModeChanged(RegisterMap* map, unsigned address)
{
  // Only 1 switches the limit on; any other value switches it off.
  if (map->getUInt32(address) == 1) {
    device->setLinkThroughputLimitMode(true);
    uint32_t min = 0, max = 0;
    // Read after the limit is enabled, so that the three registers show what the driver reports in
    // that state.
    const uint32_t limit = device->getLinkThroughputLimit(min, max);
    map->setUInt32(R::DeviceLinkThroughputLimitReg, limit, true);
    map->setUInt32(R::DeviceLinkThroughputLimitMinReg, min, true);
    map->setUInt32(R::DeviceLinkThroughputLimitMaxReg, max, true);
    QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG, "Enabling link throughput limit with: " << limit << " Bps");
  } else {
    device->setLinkThroughputLimitMode(false);
    QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG, "Disabling link throughput limit");
  }
}

void StereoCamera::onLinkThroughputLimitChanged(RegisterMap* map, unsigned address)
{
  const uint32_t limit = map->getUInt32(address);
  device->setLinkThroughputLimit(limit);
  QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG, "Setting link throughput limit to: " << limit << " Bps");
}

void StereoCamera::onTimestampLatch(RegisterMap* map, unsigned address)
{
  // The register acts as a command: only 1 triggers it. It is reset silently before the timestamp
  // is fetched, so it reads 0 again even if the driver call throws.
  if (map->getUInt32(address) != 1)
    return;
  map->setUInt32(address, 0, true);
  map->setUInt64(R::TimestampLatchValueReg, device->getTimestampLatchValue(), true);
}

void StereoCamera::onPixelFormatChanged(RegisterMap* map, unsigned address)
{
  const bool rgb = map->getUInt32(address) == kPixelFormatRGB8;
  if (address == R::IntensityPixelFormatReg)
    intensityColor = rgb;
  else
    intensityCombinedColor = rgb;
  // The driver is in colour as soon as one of the two components wants it. With Intensity in RGB8
  // and IntensityCombined in Mono8 it stays in colour; it leaves colour only when both are
  // monochrome.
  device->setColorMode(intensityColor || intensityCombinedColor);
}

void StereoCamera::onExposureTimeChanged(RegisterMap* map, unsigned address)
{
  if (exposureControl.exposureAuto != 0)
    return; // the exposure control owns the exposure time
  // The time is set and then read back, so that the requested and the effective exposure rest on
  // what the driver reports and not on what was written. A written 10000 reaches the driver as
  // 0.01 s.
  device->setExposureTime(map->getFloat32(address) / kMicroseconds);
  float min = 0.0f, max = 0.0f;
  exposureControl.requestedExposureTime = device->getExposureTime(min, max);
  exposureControl.effectiveExposure = effectiveExposureOf(exposureControl.requestedExposureTime, exposureControl.requestedGain);
}

void StereoCamera::onExposureAutoChanged(RegisterMap* map, unsigned address)
{
  const uint32_t mode = map->getUInt32(address);
  // The new mode is stored before the change is flagged, so that the process thread does not meet
  // the flag with the old mode. The limit and average callbacks below keep the same order.
  exposureControl.exposureAuto = mode;
  exposureControl.autoExposureChanged = true;
  if (device->isAutoExposureSupported())
    device->setExposureAuto(static_cast<int>(mode));
}

void StereoCamera::onExposureTimeAutoMaxChanged(RegisterMap* map, unsigned)
{
  const float seconds = map->getFloat32(R::ExposureTimeAutoMaxReg) / kMicroseconds;
  exposureControl.exposureTimeAutoMax = seconds;
  exposureControl.autoExposureChanged = true;
  // The software control has its value already; a camera that controls its own exposure has to be
  // told as well.
  if (device->isAutoExposureSupported())
    device->setExposureTimeAutoMax(seconds);
}

void StereoCamera::onExposureAutoAverageChanged(RegisterMap* map, unsigned address)
{
  // One callback serves both bounds. The flag picks the member to change and also tells the driver
  // which bound is meant, with the same meaning as in getExposureAutoAverage.
  const bool minimum = address == R::QzExposureAutoAverageMinReg;
  const float value = map->getFloat32(address);
  (minimum ? exposureControl.exposureAutoAverageMin : exposureControl.exposureAutoAverageMax) = value;
  exposureControl.autoExposureChanged = true;
  if (device->isAutoExposureSupported())
    device->setExposureAutoAverage(minimum, value);
}

void StereoCamera::onExposureRegionChanged(RegisterMap* map, unsigned address)
{
  int index = 0;
  // Finds the row of the register, for example index 2 for the width. The search stops at the last
  // row without comparing it, so the index stays within the table; this relies on the callback
  // being bound to the table's addresses alone.
  while (index + 1 < kRegionValues && kRegion[index].address != address)
    ++index;
  const uint32_t value = map->getUInt32(address);
  exposureControl.*kRegion[index].member = value;
  if (device->isAutoExposureSupported())
    device->setExposureRegion(index, static_cast<int>(value));
}

void StereoCamera::onGainChanged(RegisterMap* map, unsigned address)
{
  const uint32_t mode = exposureControl.exposureAuto;
  // Unlike the exposure time, which can be written in mode 0 alone, the gain can also be written
  // in mode 4.
  if (mode != 0 && mode != 4)
    return; // the exposure control owns the gain
  device->setGain(map->getFloat32(address));
  float min = 0.0f, max = 0.0f;
  // Read back for the same reason as in onExposureTimeChanged: the effective exposure must follow
  // the gain that the driver reports.
  exposureControl.requestedGain = device->getGain(min, max);
  exposureControl.effectiveExposure = effectiveExposureOf(exposureControl.requestedExposureTime, exposureControl.requestedGain);
}

void StereoCamera::onBalanceRatioChanged(RegisterMap* map, unsigned)
{
  // Both ratios are sent whichever one was written, so the address is not needed.
  device->setBalanceRatio(true, map->getFloat32(R::BalanceRatioRedReg));
  device->setBalanceRatio(false, map->getFloat32(R::BalanceRatioBlueReg));
}

void StereoCamera::onBalanceWhiteAutoChanged(RegisterMap* map, unsigned address)
{
  const bool continuous = map->getUInt32(address) == 1;
  // The automatic balance is switched off before the ratios are read below; read earlier, they
  // could still change. When it is switched on, the ratio registers are left alone.
  device->setBalanceWhiteAuto(continuous);
  if (continuous)
    return;
  // Show the ratios at which the automatic balance stopped.
  float min = 0.0f, max = 0.0f;
  map->setFloat32(R::BalanceRatioRedReg, device->getBalanceRatio(true, min, max), true);
  map->setFloat32(R::BalanceRatioBlueReg, device->getBalanceRatio(false, min, max), true);
}

void StereoCamera::onLineSourceChanged(RegisterMap* map, unsigned address)
{
  const int line = static_cast<int>((address - R::LineSourceOut1Reg) / 4);
  device->setLineSource(line, static_cast<int>(map->getUInt32(address)));
}

void StereoCamera::onTriggerSoftware(RegisterMap* map, unsigned address)
{
  // Any value but 0 triggers, whereas the timestamp latch insists on 1. The register is reset
  // before the driver call, so a call that throws does not leave it set.
  if (map->getUInt32(address) == 0)
    return;
  map->setUInt32(address, 0, true);
  device->triggerSoftware();
}

void StereoCamera::onPtpDataSetLatch(RegisterMap* map, unsigned address)
{
  if (map->getUInt32(address) == 0)
    return;
  map->setUInt32(address, 0, true);
  map->setUInt32(R::PtpStatusReg, u32(device->getPtpStatus()), true);
  // The driver gives 64 bits, the register holds a signed 32-bit value. The offset is clamped to
  // that range, so that a large one keeps its sign: 3000000000 becomes 2147483647, where a cast
  // would typically give -1294967296.
  const int64_t offset = device->getPtpOffsetFromMaster();
  map->setInt32(R::PtpOffsetFromMasterReg,
                static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, offset))), true);
}

void StereoCamera::onIPConfigurationChanged(RegisterMap* map, unsigned address)
{
  // interfaceOf yields 1 for the register of the second block and 0 for any other address. That is
  // enough because initGev binds this callback to the configuration registers only; the three
  // callbacks below work the same way with their own registers.
  device->setIPConfiguration(interfaceOf(address, R::GevCurrentIPConfiguration1Reg),
                             static_cast<int>(map->getUInt32(address)));
}

void StereoCamera::onPersistentIPAddressChanged(RegisterMap* map, unsigned address)
{
  device->setPersistentIPAddress(interfaceOf(address, R::GevPersistentIPAddress1Reg), map->getUInt32(address));
}

void StereoCamera::onPersistentSubnetMaskChanged(RegisterMap* map, unsigned address)
{
  device->setPersistentSubnetMask(interfaceOf(address, R::GevPersistentSubnetMask1Reg), map->getUInt32(address));
}

void StereoCamera::onPersistentDefaultGatewayChanged(RegisterMap* map, unsigned address)
{
  device->setPersistentDefaultGateway(interfaceOf(address, R::GevPersistentDefaultGateway1Reg),
                                      map->getUInt32(address));
}

} // namespace qz_depth_engine
} // namespace GenTLCore
