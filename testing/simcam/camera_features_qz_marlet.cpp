#include "camera_features_qz_marlet.h"

namespace simcam {
namespace {

// The camera's features carry the names, kinds and entries of the producer's
// own virtual device (producer/registers/virtual_device.md), which mirrors
// this camera; the simulated camera's tests check them against that table.
// It is used with the set "standard" below it ("features = standard
// qz_marlet"); the lines here replace the standard ones of the same name.
// Features whose names begin with "Qz" and have no "Chunk" prefix and no
// counterpart in the virtual device (QzNoise, QzTest, QzBrightness,
// QzOut1Reduction, QzAutoExposureAdapting) are the camera's own values that
// its chunks carry.
const char* const kQzMarlet[] = {
  "DeviceTLVersionMajor integer RO value=1",
  "DeviceTLVersionMinor integer RO value=2",
  "DeviceLinkSpeed integer RO value=125000000 unit=Bps",
  "QzSystemReady boolean RO value=1",
  "TimestampLatch command WO",
  "TimestampLatchValue integer RO value=0 volatile=1 unit=ns",
  // Components: one image is Intensity, the combined image is twice as high.
  "ComponentSelector enum RW value=Intensity entries=Intensity,IntensityCombined,Disparity,Confidence,Error",
  "ComponentEnable boolean RW value=1|0|1|1|0 selector=ComponentSelector",
  "Width integer RO value=320|320|160|160|160 selector=ComponentSelector",
  "Height integer RO value=240|480|120|120|120 selector=ComponentSelector",
  // One pixel format for the intensity images, single and combined.
  "PixelFormat enum RW value=Mono8 entries=Mono8:0x01080001,YCbCr411_8:0x020C005A",
  "Scan3dFocalLength float RO value=1075.5 unit=Pixel",
  "Scan3dBaseline float RO value=0.065 unit=m",
  "Scan3dPrincipalPointU float RO value=640.25 unit=Pixel",
  "Scan3dPrincipalPointV float RO value=480 unit=Pixel",
  // Acquisition and the camera's own exposure control.
  "AcquisitionAlternateFilter enum RW value=OnlyHigh entries=Off,OnlyHigh,OnlyLow",
  "AcquisitionMultiPartMode enum RW value=SynchronizedComponents entries=SingleComponent,SynchronizedComponents",
  "AcquisitionFrameRate float RW value=25 min=1 max=25 unit=Hz",
  "ExposureAuto enum RW value=Continuous entries=Off,Continuous,AdaptiveOut1,Out1High,HDR",
  "ExposureTime float RW value=5000 min=66 max=18000 unit=us",
  "ExposureTimeAutoMax float RW value=18000 min=66 max=18000 unit=us",
  "ExposureRegionOffsetX integer RW value=0 min=0 max=1280",
  "ExposureRegionOffsetY integer RW value=0 min=0 max=960",
  "ExposureRegionWidth integer RW value=0 min=0 max=1280",
  "ExposureRegionHeight integer RW value=0 min=0 max=960",
  "QzExposureAutoAverageMin float RW value=0 min=0 max=1",
  "QzExposureAutoAverageMax float RW value=0.75 min=0 max=1",
  "Gain float RW value=0 min=0 max=18 unit=dB",
  "Gamma float RW value=1 min=0.1 max=10",
  "BalanceWhiteAuto enum RW value=Off entries=Off,Continuous",
  "BalanceRatioSelector enum RW value=Red entries=Red,Blue",
  "BalanceRatio float RW value=1.25|2.5 min=0.125 max=8 selector=BalanceRatioSelector",
  // Two outputs and one input.
  "LineSelector enum RW value=Out1 entries=Out1:0,Out2:1,In1:4",
  "LineSource enum RW value=ExposureActive|Low|Low|Low|Low selector=LineSelector "
  "entries=Low,High,ExposureActive,ExposureAlternateActive",
  "LineStatusAll integer RO value=0 repr=HexNumber",
  // Precision Time Protocol and the GigE Vision network settings.
  "PtpEnable boolean RW value=0",
  "PtpDataSetLatch command WO",
  "PtpStatus enum RO value=Disabled "
  "entries=Initializing,Faulty,Disabled,Listening,PreMaster,Master,Passive,Uncalibrated,Slave",
  "PtpOffsetFromMaster integer RO value=0 unit=ns",
  "GevSCPSPacketSize integer RW value=1500 min=576 max=9000",
  "GevSCPD integer RW value=0 min=0 max=100000 unit=ns",
  "GevMACAddress integer RO repr=MACAddress value=0x00141F0A0B0C min=0 max=0xFFFFFFFFFFFF",
  "GevCurrentIPConfigurationPersistentIP boolean RW value=1",
  "GevCurrentIPConfigurationDHCP boolean RW value=0",
  "GevCurrentIPConfigurationLLA boolean RO value=1",
  "GevCurrentIPAddress integer RO repr=IPV4Address value=0xC0A8000A min=0 max=0xFFFFFFFF",
  "GevCurrentSubnetMask integer RO repr=IPV4Address value=0xFFFFFF00 min=0 max=0xFFFFFFFF",
  "GevCurrentDefaultGateway integer RO repr=IPV4Address value=0xC0A80001 min=0 max=0xFFFFFFFF",
  "GevPersistentIPAddress integer RW repr=IPV4Address value=0xC0A8000A min=0 max=0xFFFFFFFF",
  "GevPersistentSubnetMask integer RW repr=IPV4Address value=0xFFFFFF00 min=0 max=0xFFFFFFFF",
  "GevPersistentDefaultGateway integer RW repr=IPV4Address value=0xC0A80001 min=0 max=0xFFFFFFFF",
  // The camera's values of each image, sent as chunk data.
  "QzNoise float RO value=1.5",
  "QzTest boolean RO value=0",
  "QzBrightness float RO value=0.5",
  "QzOut1Reduction float RO value=0",
  "QzAutoExposureAdapting boolean RO value=0",
  "ChunkModeActive boolean RW value=0",
  "ChunkTimestamp integer RO chunk=4e0001",
  "ChunkExposureTime float RO chunk=4e0001",
  "ChunkGain float RO chunk=4e0001",
  "ChunkQzNoise float RO chunk=4e0001",
  "ChunkQzTest boolean RO chunk=4e0001",
  "ChunkLineSelector enum RW value=Out1 entries=Out1:0,Out2:1",
  "ChunkLineSource enum RO chunk=4e0001 selector=ChunkLineSelector "
  "entries=Low,High,ExposureActive,ExposureAlternateActive",
  "ChunkLineStatusAll integer RO chunk=4e0001",
  "ChunkQzBrightness float RO chunk=4e0001",
  "ChunkQzOut1Reduction float RO chunk=4e0001",
  "ChunkQzAutoExposureAdapting boolean RO chunk=4e0001",
};

} // namespace

std::vector<FeatureSpec> QzMarletFeatureSet()
{
  std::vector<FeatureSpec> set;
  for (const char* line : kQzMarlet)
    set.push_back(ParseFeature(line));
  return set;
}

} // namespace simcam
