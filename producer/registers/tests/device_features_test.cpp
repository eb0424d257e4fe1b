// The virtual device's features through a node map over its register map:
// what a fresh device reads, what writes do to the registers, and the
// formulas of the image geometry.
#include "device_node_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

using qztest::DeviceNodeMap;
namespace Reg = GenTLCore::qz_depth_engine::StereoRegister;

namespace {

// Every feature reachable from the root category, in document order.
std::vector<std::string> allFeatures(const DeviceNodeMap& device)
{
  std::vector<std::string> names;
  std::function<void(GenApi::INode*)> walk = [&](GenApi::INode* n) {
    GenApi::CCategoryPtr c = n;
    if (!c) {
      names.push_back(n->GetName().c_str());
      return;
    }
    GenApi::FeatureList_t features;
    c->GetFeatures(features);
    for (GenApi::IValue* v : features)
      walk(v->GetNode());
  };
  walk(device.node("Root"));
  return names;
}

std::vector<uint8_t> bytesAt(const DeviceNodeMap& device, unsigned address, uint32_t length)
{
  std::vector<uint8_t> bytes(length);
  device.map.getBytes(address, bytes.data(), length);
  return bytes;
}

} // namespace

TEST(DeviceFeatures, FreshDeviceReadsItsDefaults)
{
  DeviceNodeMap device;
  const std::pair<const char*, const char*> expected[] = {
      {"DeviceScanType", "Areascan3D"},
      {"DeviceType", "Transmitter"},
      {"DeviceVendorName", "Tarvello GmbH"},
      {"DeviceModelName", "qz_kelvore"},
      {"DeviceSFNCVersionMajor", "2"},
      {"DeviceSFNCVersionMinor", "5"},
      {"DeviceTLType", "GigEVision"},
      {"DeviceTLVersionMajor", "2"},
      {"DeviceTLVersionMinor", "1"},
      {"DeviceRegistersEndianness", "Big"},
      {"DeviceStreamChannelEndianness", "Little"},
      {"DeviceCharacterSet", "UTF8"},
      {"DepthQuality", "High"},
      {"DepthFill", "3"},
      {"DepthSeg", "200"},
      {"DepthMinConf", "0.5"},
      {"DepthSmooth", "1"},
      {"DepthStaticScene", "0"},
      {"DepthAcquisitionMode", "Continuous"},
      {"AcquisitionFrameRate", "25"},
      {"AcquisitionMode", "Continuous"},
      {"AcquisitionMultiPartMode", "SingleComponent"},
      {"ExposureAuto", "Continuous"},
      {"QzExposureAutoAverageMin", "0.25"},
      {"FileSelector", "Calibration"},
      {"FileOperationStatus", "Success"},
      {"QzCalibrationState", "Focus"},
      {"Scan3dCoordinateScale", "0.0625"},
      {"Scan3dOutputMode", "DisparityC"},
      {"ComponentIDValue", "1"},
      {"ChunkModeActive", "0"},
      {"TLParamsLocked", "0"},
  };
  for (const auto& e : expected)
    EXPECT_EQ(device.read(e.first), e.second) << e.first;
  EXPECT_EQ(device.read("DeviceManifestPrimaryURL").rfind("local:qz_depth_engine_v1.zip;10000000;", 0), 0u);
}

TEST(DeviceFeatures, EveryReadableFeatureReads)
{
  DeviceNodeMap device;
  // As the pipeline leaves them when the device opens.
  device.map.setUInt32(Reg::IntensityPixelFormatReg, 0x01080001, true);
  device.map.setUInt32(Reg::IntensityCombinedPixelFormatReg, 0x01080001, true);
  const std::vector<std::string> features = allFeatures(device);
  EXPECT_GE(features.size(), 185u);
  int read = 0;
  for (const std::string& name : features) {
    if (!device.readable(name) || (name.compare(0, 5, "Chunk") == 0 && name != "ChunkModeActive"))
      continue; // chunk features read the chunks of a buffer
    GenApi::CCommandPtr command = device.node(name);
    GenApi::CRegisterPtr reg = device.node(name);
    if (command || reg)
      continue; // no text value
    ++read;
    EXPECT_EQ(device.read(name).rfind("error", 0), std::string::npos) << name << ": " << device.read(name);
  }
  EXPECT_GT(read, 90);
  // The unreadable ones are the not implemented groups, the chunk features
  // without a buffer, and write-only commands.
  for (const char* name : {"GevSCPD", "PtpStatus", "DeviceLinkThroughputLimit", "BalanceRatio", "TriggerMode", "ChunkWidth"})
    EXPECT_FALSE(device.readable(name)) << name;
}

// A write of each kind through the node map and the register bytes it leaves.
TEST(DeviceFeatures, WritesReachTheirRegisters)
{
  struct Case
  {
    std::function<void(DeviceNodeMap&)> prepare;
    const char* feature;
    const char* value;
    unsigned address;
    std::vector<uint8_t> bytes;
  };
  const auto none = [](DeviceNodeMap&) {};
  const Case cases[] = {
      {none, "DepthQuality", "Low", Reg::DepthQualityReg, {0, 0, 0, 6}},
      {none, "DepthFill", "4", Reg::DepthFillReg, {0, 0, 0, 4}},
      {none, "AcquisitionFrameRate", "10", Reg::AcquisitionFrameRateReg, {0x41, 0x20, 0, 0}},
      {none, "DepthSmooth", "0", Reg::DepthSmoothReg, {0xFF, 0xFF, 0xFF, 0xFE}},
      {none, "DepthDoubleShot", "1", Reg::DepthDoubleShotReg, {0, 0, 0, 1}},
      {none, "ExposureAuto", "Out1High", Reg::ExposureAutoReg, {0, 0, 0, 3}},
      {none, "AcquisitionAlternateFilter", "OnlyLow", Reg::AcquisitionAlternateFilterReg, {0, 0, 0, 2}},
      {none, "AcquisitionMultiPartMode", "SynchronizedComponents", Reg::AcquisitionMultiPartModeReg, {0, 0, 0, 1}},
      {none, "DeviceUserID", "stereo", Reg::DeviceUserID, {'s', 't', 'e', 'r', 'e', 'o', 0, 0}},
      {none, "ChunkModeActive", "1", Reg::ChunkModeActiveReg, {0, 0, 0, 1}},
      {none, "QzCalibrationGridWidth", "0.5", Reg::QzCalibrationGridWidthReg, {0x3F, 0, 0, 0}},
      {none, "DepthExposureAdaptTimeout", "2", Reg::DepthExposureAdaptTimeoutReg, {0x40, 0, 0, 0}},
      {[](DeviceNodeMap& d) { d.write("ComponentSelector", "Disparity"); }, "ComponentEnable", "1",
       Reg::ComponentEnableReg, {0, 0, 0, 4}},
      {[](DeviceNodeMap& d) {
         d.map.setUInt32(Reg::QzCalibrationNextStateMaskReg, 1, true); // Focus allowed
         d.write("ComponentSelector", "Calibration");
       },
       "ComponentEnable", "1",
       Reg::ComponentEnableReg, {0, 0, 0, 0x40}},
      {[](DeviceNodeMap& d) { d.map.setBool(Reg::ColorCameraReg, true, true); }, "PixelFormat", "RGB8",
       Reg::IntensityPixelFormatReg, {0x02, 0x18, 0x00, 0x14}},
      {[](DeviceNodeMap& d) { d.write("ComponentSelector", "IntensityCombined"); }, "PixelFormat", "Mono8",
       Reg::IntensityCombinedPixelFormatReg, {0x01, 0x08, 0x00, 0x01}},
      {[](DeviceNodeMap& d) {
         d.map.setUInt32(Reg::LineOutCountReg, 2, true);
         d.write("LineSelector", "Out2");
       },
       "LineSource", "ExposureAlternateActive", Reg::LineSourceOut2Reg, {0, 0, 0, 3}},
      {[](DeviceNodeMap& d) {
         d.map.setBool(Reg::ColorCameraReg, true, true);
         d.map.setFloat32(Reg::BalanceRatioMaxReg, 4, true);
         d.write("BalanceRatioSelector", "Blue");
       },
       "BalanceRatio", "2", Reg::BalanceRatioBlueReg, {0x40, 0, 0, 0}},
      {[](DeviceNodeMap& d) {
         d.map.setBool(Reg::GevImplementedReg, true, true);
         d.map.setUInt32(Reg::GevInterfaceMaxReg, 1, true);
         d.write("GevInterfaceSelector", "1");
       },
       "GevPersistentIPAddress", "3232235778", Reg::GevPersistentIPAddress1Reg, {192, 168, 1, 2}},
      {[](DeviceNodeMap& d) {
         d.map.setBool(Reg::GevImplementedReg, true, true);
         d.map.setUInt32(Reg::GevInterfaceMaxReg, 1, true);
         d.write("GevInterfaceSelector", "1");
       },
       "GevCurrentIPConfigurationDHCP", "1", Reg::GevCurrentIPConfiguration1Reg, {0, 0, 0, 2}},
      {[](DeviceNodeMap& d) { d.map.setBool(Reg::PtpImplementedReg, true, true); }, "PtpEnable", "1",
       Reg::PtpEnableReg, {0, 0, 0, 1}},
      {[](DeviceNodeMap& d) {
         d.map.setBool(Reg::DeviceLinkThroughputLimitImplementedReg, true, true);
         d.map.setUInt32(Reg::DeviceLinkThroughputLimitMaxReg, 1000000, true);
       },
       "DeviceLinkThroughputLimitMode", "On", Reg::DeviceLinkThroughputLimitModeReg, {0, 0, 0, 1}},
      {[](DeviceNodeMap& d) { d.map.setBool(Reg::TriggerImplementedReg, true, true); }, "TriggerSource", "In1",
       Reg::TriggerSourceReg, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.feature) + " = " + c.value);
    DeviceNodeMap device;
    c.prepare(device);
    ASSERT_TRUE(device.writable(c.feature));
    int calls = 0;
    device.map.addCallback(c.address, [&](qztest::RegisterMap*, unsigned) { ++calls; });
    EXPECT_EQ(device.write(c.feature, c.value), "");
    EXPECT_EQ(bytesAt(device, c.address, static_cast<uint32_t>(c.bytes.size())), c.bytes);
    EXPECT_GE(calls, 1); // the pipeline learns about it
  }
}

TEST(DeviceFeatures, CommandsWriteTheirValue)
{
  DeviceNodeMap device;
  device.execute("AcquisitionStart");
  EXPECT_TRUE(device.map.getBool(Reg::AcqEnabledReg));
  device.execute("AcquisitionStop");
  EXPECT_FALSE(device.map.getBool(Reg::AcqEnabledReg));
  device.execute("DepthAcquisitionTrigger");
  EXPECT_EQ(device.map.getUInt32(Reg::DepthAcquisitionTriggerReg), 1u);
  unsigned latches = 0;
  device.map.addCallback(Reg::TimestampLatchReg, [&](qztest::RegisterMap*, unsigned) { ++latches; });
  device.execute("TimestampLatch");
  EXPECT_EQ(latches, 1u);
  // The file operation runs at once and resets its register.
  device.write("FileOperationSelector", "Close");
  device.execute("FileOperationExecute");
  EXPECT_EQ(device.map.getUInt32(Reg::FileOperationExecuteReg), 0u);
  EXPECT_EQ(device.read("FileOperationStatus"), "Failure"); // close without open
  EXPECT_FALSE(device.implemented("TriggerSoftware"));
  device.map.setBool(Reg::TriggerImplementedReg, true, true);
  device.refresh();
  device.execute("TriggerSoftware");
  EXPECT_EQ(device.map.getUInt32(Reg::TriggerSoftwareReg), 1u);
}

TEST(DeviceFeatures, ReadOnlyFeaturesRefuseWrites)
{
  DeviceNodeMap device;
  device.map.setBool(Reg::ColorCameraReg, true, true);
  for (const char* name : {"DeviceVendorName", "DeviceManifestPrimaryURL", "WidthMax", "Width", "PayloadSize",
                           "DeviceTLVersionMajor", "QzCalibrationAvailable", "Scan3dBaseline", "QzError"})
    EXPECT_FALSE(device.writable(name)) << name;
  EXPECT_NE(device.write("DeviceVendorName", "x"), "");
  EXPECT_EQ(device.map.getString(Reg::DeviceVendorName), "Tarvello GmbH");
}

TEST(DeviceFeatures, ImageGeometryFollowsTheFormulas)
{
  struct Case
  {
    const char* component;
    const char* quality;
    int width, height, decimation;
    double ppu, ppv, focal;
  };
  // Two 1280 x 960 camera images, focal length 0.8 times the width.
  const Case cases[] = {
      {"Disparity", "High", 640, 480, 2, 320, 240, 512},
      {"Confidence", "High", 640, 480, 2, 320, 240, 512},
      {"Error", "Full", 1280, 960, 1, 640, 480, 1024},
      {"Disparity", "Low", 214, 160, 6, 107, 80, 171.2},
      {"Disparity", "Medium", 320, 240, 4, 160, 120, 256},
      {"Intensity", "Low", 1280, 960, 1, 640, 480, 1024},
      {"IntensityCombined", "High", 1280, 1920, 1, 640, 480, 1024},
      {"RawCombined", "High", 1280, 1920, 1, 640, 480, 1024},
      {"Calibration", "High", 1280, 480, 1, 640, 480, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.component) + " " + c.quality);
    DeviceNodeMap device;
    device.map.setUInt32(Reg::WidthMaxReg, 1280, true);
    device.map.setUInt32(Reg::HeightMaxReg, 1920, true);
    device.map.setFloat32(Reg::FocalLengthFactorReg, 0.8f, true);
    device.map.setUInt32(Reg::QzCalibrationNextStateMaskReg, 1, true);
    ASSERT_EQ(device.write("DepthQuality", c.quality), "");
    ASSERT_EQ(device.write("ComponentSelector", c.component), "");
    EXPECT_EQ(device.read("Width"), std::to_string(c.width));
    EXPECT_EQ(device.read("Height"), std::to_string(c.height));
    EXPECT_EQ(device.read("DecimationHorizontal"), std::to_string(c.decimation));
    EXPECT_EQ(device.read("DecimationVertical"), std::to_string(c.decimation));
    GenApi::CFloatPtr u = device.node("Scan3dPrincipalPointU");
    GenApi::CFloatPtr v = device.node("Scan3dPrincipalPointV");
    GenApi::CFloatPtr f = device.node("Scan3dFocalLength");
    EXPECT_DOUBLE_EQ(u->GetValue(), c.ppu);
    EXPECT_DOUBLE_EQ(v->GetValue(), c.ppv);
    EXPECT_NEAR(f->GetValue(), c.focal, 1e-4);
  }
}

TEST(DeviceFeatures, PixelFormatsFollowTheComponent)
{
  DeviceNodeMap device;
  device.map.setUInt32(Reg::QzCalibrationNextStateMaskReg, 1, true);
  device.map.setUInt32(Reg::IntensityPixelFormatReg, 0x01080001, true);
  device.write("ComponentSelector", "Disparity");
  EXPECT_EQ(device.read("PixelFormat"), "Coord3D_C16");
  EXPECT_FALSE(device.writable("PixelFormat"));
  device.write("ComponentSelector", "Error");
  EXPECT_EQ(device.read("PixelFormat"), "Error8");
  device.write("ComponentSelector", "Confidence");
  EXPECT_EQ(device.read("PixelFormat"), "Confidence8");
  device.write("ComponentSelector", "RawCombined");
  EXPECT_EQ(device.read("PixelFormat"), "Mono8");
  device.write("ComponentSelector", "Calibration"); // annotated colour images
  EXPECT_EQ(device.read("PixelFormat"), "RGB8");
  EXPECT_EQ(device.entries("PixelFormat"), "RGB8");

  device.write("ComponentSelector", "Intensity");
  EXPECT_EQ(device.entries("PixelFormat"), "Mono8"); // a monochrome pair
  EXPECT_EQ(device.read("PixelFormat"), "Mono8");
  device.map.setBool(Reg::ColorCameraReg, true, true);
  device.refresh();
  EXPECT_EQ(device.entries("PixelFormat"), "Mono8,RGB8");
  EXPECT_EQ(device.write("PixelFormat", "RGB8"), "");
  EXPECT_EQ(device.map.getUInt32(Reg::IntensityPixelFormatReg), 0x02180014u);
}

TEST(DeviceFeatures, SelectorEntriesFollowTheirConditions)
{
  DeviceNodeMap device;
  const std::string all = "Intensity,IntensityCombined,Disparity,Confidence,Error,RawCombined,Calibration";
  device.map.setUInt32(Reg::QzCalibrationNextStateMaskReg, 0x1, true);
  device.refresh();
  EXPECT_EQ(device.entries("ComponentSelector"), all);
  device.write("AcquisitionMultiPartMode", "SynchronizedComponents");
  EXPECT_EQ(device.entries("ComponentSelector"), "Intensity,IntensityCombined,Disparity,Confidence,Error");
  device.write("AcquisitionMultiPartMode", "SingleComponent");
  device.map.setUInt32(Reg::QzCalibrationNextStateMaskReg, 0x2, true); // Focus not allowed now
  EXPECT_EQ(device.entries("ComponentSelector"), "Intensity,IntensityCombined,Disparity,Confidence,Error,RawCombined");

  // The calibration states are the bits of the next-state mask.
  device.map.setUInt32(Reg::QzCalibrationNextStateMaskReg, 0x25, true);
  device.refresh();
  EXPECT_EQ(device.entries("QzCalibrationState"), "Focus,Full,Save");
  device.map.setUInt32(Reg::QzCalibrationNextStateMaskReg, 0x1A, true);
  device.refresh();
  EXPECT_EQ(device.entries("QzCalibrationState"), "Verify,Stereo,Calculate");

  EXPECT_EQ(device.entries("ExposureAuto"), "Off,Continuous,AdaptiveOut1,Out1High");
  device.map.setBool(Reg::ExposureAutoHDRAvailableReg, true, true);
  device.refresh();
  EXPECT_EQ(device.entries("ExposureAuto"), "Off,Continuous,AdaptiveOut1,Out1High,HDR");

  EXPECT_EQ(device.entries("FileOpenMode"), "Read,Write,ReadWrite");
  device.map.setBool(Reg::QzCalibrationChangeableReg, false, true);
  device.refresh();
  EXPECT_EQ(device.entries("FileOpenMode"), "Read");
  EXPECT_FALSE(device.implemented("QzCalibrationGridWidth"));
}

TEST(DeviceFeatures, LinesFollowTheLineCounts)
{
  DeviceNodeMap device;
  EXPECT_EQ(device.entries("LineSelector"), "Out1");
  device.map.setUInt32(Reg::LineOutCountReg, 2, true);
  device.refresh();
  device.map.setUInt32(Reg::LineInCountReg, 1, true);
  device.refresh();
  EXPECT_EQ(device.entries("LineSelector"), "Out1,Out2,In1");
  device.map.setUInt32(Reg::LineStatusAllReg, 0x4, true); // Out1 low, Out2 low, In1 high
  const std::pair<const char*, const char*> lines[] = {{"Out1", "0"}, {"Out2", "0"}, {"In1", "1"}};
  for (const auto& l : lines) {
    ASSERT_EQ(device.write("LineSelector", l.first), "");
    EXPECT_EQ(device.read("LineStatus"), l.second) << l.first;
  }
  EXPECT_EQ(device.read("LineMode"), "Input");
  EXPECT_FALSE(device.available("LineSource")); // inputs have no source
  device.write("LineSelector", "Out2");
  EXPECT_EQ(device.read("LineMode"), "Output");
  EXPECT_TRUE(device.available("LineSource"));
  EXPECT_EQ(device.read("LineStatusAll"), "0x4");
}

TEST(DeviceFeatures, OptionalGroupsFollowTheirImplementedFlags)
{
  DeviceNodeMap device;
  const char* gige[] = {"GevSCPD", "GevInterfaceSelector", "GevMACAddress", "GevCurrentIPAddress",
                        "GevCurrentIPConfigurationDHCP"};
  const char* ptp[] = {"PtpEnable", "PtpStatus", "PtpDataSetLatch", "PtpOffsetFromMaster"};
  const char* limit[] = {"DeviceLinkThroughputLimitMode", "DeviceLinkThroughputLimit"};
  for (const char* n : gige)
    EXPECT_FALSE(device.implemented(n)) << n;
  for (const char* n : ptp)
    EXPECT_FALSE(device.implemented(n)) << n;
  for (const char* n : limit)
    EXPECT_FALSE(device.implemented(n)) << n;
  EXPECT_FALSE(device.implemented("BalanceWhiteAuto"));

  device.map.setBool(Reg::GevImplementedReg, true, true);
  device.refresh();
  device.map.setBool(Reg::PtpImplementedReg, true, true);
  device.refresh();
  device.map.setBool(Reg::DeviceLinkThroughputLimitImplementedReg, true, true);
  device.refresh();
  for (const char* n : gige)
    EXPECT_TRUE(device.implemented(n)) << n;
  for (const char* n : ptp)
    EXPECT_TRUE(device.implemented(n)) << n;
  EXPECT_EQ(device.read("PtpStatus"), "Disabled");
  EXPECT_FALSE(device.available("DeviceLinkThroughputLimit")); // mode Off
  device.write("DeviceLinkThroughputLimitMode", "On");
  EXPECT_TRUE(device.available("DeviceLinkThroughputLimit"));

  // The second interface's MAC address is the 8 bytes at 0x6C8.
  device.map.setUInt32(Reg::GevInterfaceMaxReg, 1, true);
  device.refresh();
  device.map.setUInt64(Reg::GevMACAddress1Reg, 0x0030531A2B3Cull, true);
  device.refresh();
  device.map.setUInt64(Reg::GevMACAddress0Reg, 0x003053000001ull, true);
  device.refresh();
  device.write("GevInterfaceSelector", "1");
  GenApi::CIntegerPtr mac = device.node("GevMACAddress");
  EXPECT_EQ(mac->GetValue(), 0x0030531A2B3Cll);
  device.write("GevInterfaceSelector", "0");
  EXPECT_EQ(mac->GetValue(), 0x003053000001ll);
}

TEST(DeviceFeatures, LimitsComeFromTheirRegisters)
{
  DeviceNodeMap device;
  device.map.setFloat32(Reg::ExposureTimeMinReg, 20, true);
  device.refresh();
  device.map.setFloat32(Reg::ExposureTimeMaxReg, 40000, true);
  device.refresh();
  GenApi::CFloatPtr exposure = device.node("ExposureTime");
  EXPECT_EQ(exposure->GetMin(), 20);
  EXPECT_EQ(exposure->GetMax(), 40000);
  EXPECT_EQ(device.write("ExposureTime", "50000").empty(), false);
  EXPECT_EQ(device.write("ExposureTime", "1000"), "");
  EXPECT_EQ(device.map.getFloat32(Reg::ExposureTimeReg), 1000.0f);
  // BalanceRatioMax is read-only, in the map and in the document.
  device.map.setBool(Reg::ColorCameraReg, true, true);
  device.refresh();
  GenApi::CFloatPtr ratio = device.node("BalanceRatio");
  EXPECT_EQ(ratio->GetMax(), 1);
  GenApi::CValuePtr max = device.node("BalanceRatioMaxReg");
  EXPECT_FALSE(GenApi::IsWritable(max));
  GenApi::CIntegerPtr height = device.node("ExposureRegionHeight");
  device.map.setUInt32(Reg::HeightMaxReg, 1920, true);
  device.refresh();
  EXPECT_EQ(height->GetMax(), 960);
}

// Every feature a consumer can write takes a new value and keeps it; the
// ones backed by registers change the register bytes, the node values of the
// selectors do not.
TEST(DeviceFeatures, EveryWritableFeatureTakesAValue)
{
  DeviceNodeMap device;
  // Everything implemented and wide limits, as on a capable colour pair.
  for (unsigned flag : {Reg::GevImplementedReg, Reg::PtpImplementedReg, Reg::TriggerImplementedReg,
                        Reg::DeviceLinkThroughputLimitImplementedReg, Reg::ColorCameraReg,
                        Reg::ExposureAutoHDRAvailableReg})
    device.map.setBool(flag, true, true);
  device.map.setUInt32(Reg::WidthMaxReg, 1280, true);
  device.map.setUInt32(Reg::HeightMaxReg, 1920, true);
  device.map.setUInt32(Reg::IntensityPixelFormatReg, 0x01080001, true);
  device.map.setUInt32(Reg::IntensityCombinedPixelFormatReg, 0x01080001, true);
  device.map.setUInt32(Reg::LineOutCountReg, 4, true);
  device.map.setUInt32(Reg::LineInCountReg, 4, true);
  device.map.setUInt32(Reg::QzCalibrationNextStateMaskReg, 0x3F, true);
  device.map.setUInt32(Reg::GevInterfaceMaxReg, 1, true);
  device.map.setUInt32(Reg::GevSCPDMaxReg, 100000, true);
  device.map.setUInt32(Reg::DeviceLinkThroughputLimitMaxReg, 1000000000, true);
  device.map.setUInt32(Reg::DeviceLinkThroughputLimitModeReg, 1, true);
  for (unsigned max : {Reg::ExposureTimeMaxReg, Reg::GainMaxReg, Reg::BalanceRatioMaxReg, Reg::GammaMaxReg,
                       Reg::TriggerDelayMaxReg})
    device.map.setFloat32(max, 100, true);

  // Features that hold their own value in the node map.
  std::set<std::string> nodeValues;
  pugi::xml_document doc;
  doc.load_string(qztest::servedDocument(device.map).c_str());
  for (pugi::xpath_node n : doc.select_nodes("//*[Value and not(self::EnumEntry)]"))
    nodeValues.insert(n.node().attribute("Name").value());

  auto snapshot = [&] {
    std::vector<uint8_t> bytes(Reg::RegistersEnd, 0);
    for (unsigned a = 0; a < Reg::RegistersEnd; a += 4) {
      try {
        device.map.readMemory(a, &bytes[a], 4);
      } catch (const std::invalid_argument&) {
      }
    }
    return bytes;
  };
  int written = 0;
  for (const std::string& name : allFeatures(device)) {
    if (!device.writable(name))
      continue;
    SCOPED_TRACE(name);
    GenApi::INode* node = device.node(name);
    const std::vector<uint8_t> before = snapshot();
    std::string value;
    if (GenApi::CCommandPtr command = node) {
      command->Execute();
      ++written;
      continue;
    } else if (GenApi::CEnumerationPtr e = node) {
      GenApi::StringList_t names;
      e->GetSymbolics(names);
      if (names.empty())
        continue; // the chunk selectors, while no buffer offers their entries
      const std::string current = device.read(name);
      value = current;
      for (const auto& n : names)
        if (std::string(n.c_str()) != current)
          value = n.c_str();
    } else if (GenApi::CIntegerPtr i = node) {
      const int64_t current = i->GetValue();
      const int64_t low = std::max<int64_t>(i->GetMin(), 0); // the registers are unsigned
      int64_t v = current == low ? std::min(i->GetMax(), current + i->GetInc()) : low;
      value = std::to_string(v);
    } else if (GenApi::CFloatPtr f = node) {
      const double v = f->GetValue() == f->GetMin() ? (f->GetMin() + f->GetMax()) / 2 : f->GetMin();
      value = std::to_string(v);
    } else if (GenApi::CBooleanPtr b = node) {
      value = b->GetValue() ? "0" : "1";
    } else if (GenApi::CStringPtr s = node) {
      value = "written";
    } else if (GenApi::CRegisterPtr r = node) {
      std::vector<uint8_t> bytes(static_cast<size_t>(r->GetLength()), 0x5A);
      r->Set(bytes.data(), r->GetLength());
      EXPECT_EQ(bytesAt(device, Reg::FileAccessBuffer, 512), bytes);
      ++written;
      continue;
    }
    const std::string previous = device.read(name);
    ASSERT_EQ(device.write(name, value), "") << value;
    device.refresh();
    const std::string now = device.read(name);
    GenApi::CFloatPtr f = node;
    GenApi::CIntegerPtr i = node;
    GenApi::CEnumerationPtr e = node;
    if (f)
      EXPECT_NEAR(f->GetValue(), std::stod(value), 1e-3 * (1 + std::abs(std::stod(value))));
    else if (i && !e)
      EXPECT_EQ(i->GetValue(), std::stoll(value));
    else
      EXPECT_EQ(now, value);
    if (now != previous) {
      EXPECT_EQ(snapshot() != before, !nodeValues.count(name)) << "registers changed";
    }
    ++written;
  }
  EXPECT_GT(written, 70);
}
