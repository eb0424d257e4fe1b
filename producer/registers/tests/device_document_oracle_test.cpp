// The virtual device's document evaluated by this project's node-map layer
// and by Aravis' GenICam engine over the same register bytes: every feature
// must read the same in both.
//
// Allowed differences: those of every document compared with Aravis
// (compareEveryNode), and
//  - For an Integer chosen by a selector (pIndex) Aravis reports the range of the
//    selected register; this layer reports the whole int64 range. Their values agree.
//  - Without chunk data Aravis fails to list the entries whose availability reads a
//    chunk; here those entries are not available.
//  - A node whose value needs a node that cannot be read (a selector that is not
//    implemented, say) is not available here; Aravis reads it anyway.
//  - The access modes of write-only nodes are not compared.
#include "device_node_map.h"

#include <genapi_oracle/CompareNodes.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using qztest::RegisterMapStereo;
using qztest::TwoEngines;
namespace Reg = GenTLCore::qz_depth_engine::StereoRegister;

namespace {

// The registers' bytes as the port reads them (zero where it cannot).
void copyRegisters(const RegisterMapStereo& map, std::vector<uint8_t>& bytes)
{
  for (unsigned a = 0; a < Reg::RegistersEnd; a += 4) {
    try {
      map.readMemory(a, &bytes[a], 4);
    } catch (const std::invalid_argument&) {
      std::fill(bytes.begin() + a, bytes.begin() + a + 4, 0);
    }
  }
}

struct Step
{
  const char* feature;
  const char* value;
};

void compareAll(const std::function<void(RegisterMapStereo&)>& prepare, const std::vector<Step>& writes,
                int minimumCompared)
{
  RegisterMapStereo map;
  prepare(map);
  const std::string xml = qztest::servedDocument(map);
  TwoEngines engines(xml, 0x10000);
  std::set<std::string> indexed; // Integers chosen by a selector
  pugi::xml_document doc;
  doc.load_string(xml.c_str());
  for (pugi::xpath_node n : doc.select_nodes("//Integer[pIndex]"))
    indexed.insert(n.node().attribute("Name").value());
  ASSERT_NE(engines.arv, nullptr);
  copyRegisters(map, engines.port.bytes);
  for (const Step& w : writes)
    EXPECT_EQ(engines.write(w.feature, w.value), "") << w.feature << " = " << w.value;

  qztest::NodeAllowances allowances;
  allowances.ownLimits = indexed;
  allowances.unreadableInputs = true;
  allowances.writeOnlyAccess = true;
  allowances.chunkEntries = true;
  EXPECT_GE(qztest::compareEveryNode(engines, allowances), minimumCompared);
}

// What the pipeline writes for a 1280 x 960 colour pair on GigE Vision.
void openedColourPair(RegisterMapStereo& map)
{
  map.setUInt32(Reg::WidthMaxReg, 1280, true);
  map.setUInt32(Reg::HeightMaxReg, 1920, true);
  map.setUInt32(Reg::IntensityPixelFormatReg, 0x02180014, true);
  map.setUInt32(Reg::IntensityCombinedPixelFormatReg, 0x01080001, true);
  map.setBool(Reg::ColorCameraReg, true, true);
  map.setFloat32(Reg::BalanceRatioMaxReg, 8, true);
  map.setFloat32(Reg::FocalLengthFactorReg, 0.8f, true);
  map.setFloat32(Reg::BaselineReg, 0.16f, true);
  map.setFloat32(Reg::ExposureTimeMaxReg, 40000, true);
  map.setFloat32(Reg::GainMaxReg, 24, true);
  map.setFloat32(Reg::GainIncReg, 0.1f, true);
  map.setBool(Reg::GevImplementedReg, true, true);
  map.setUInt32(Reg::GevInterfaceMaxReg, 1, true);
  map.setUInt64(Reg::GevMACAddress1Reg, 0x0030531A2B3Cull, true);
  map.setUInt32(Reg::GevCurrentIPConfiguration1Reg, 5, true);
  map.setBool(Reg::PtpImplementedReg, true, true);
  map.setInt32(Reg::PtpOffsetFromMasterReg, -250, true);
  map.setBool(Reg::TriggerImplementedReg, true, true);
  map.setFloat32(Reg::TriggerDelayMaxReg, 1000, true);
  map.setUInt32(Reg::LineOutCountReg, 2, true);
  map.setUInt32(Reg::LineInCountReg, 1, true);
  map.setUInt32(Reg::LineStatusAllReg, 0x5, true);
  map.setUInt32(Reg::QzCalibrationNextStateMaskReg, 0x25, true);
  map.setBool(Reg::QzSystemReadyReg, true, true);
  map.setString(Reg::DeviceSerialNumber, "22334455", true);
}

} // namespace

TEST(DeviceDocumentOracle, FreshDevice)
{
  compareAll([](RegisterMapStereo& map) { map.setUInt32(Reg::IntensityPixelFormatReg, 0x01080001, true); }, {}, 90);
}

TEST(DeviceDocumentOracle, OpenedColourPair)
{
  compareAll(openedColourPair, {}, 120);
}

TEST(DeviceDocumentOracle, AfterWrites)
{
  compareAll(openedColourPair,
             {{"ComponentSelector", "Disparity"},
              {"ComponentEnable", "1"},
              {"DepthQuality", "Low"},
              {"AcquisitionFrameRate", "12.5"},
              {"ExposureAuto", "Off"},
              {"ExposureTime", "8000"},
              {"Gain", "6"},
              {"BalanceRatioSelector", "Blue"},
              {"BalanceRatio", "1.5"},
              {"LineSelector", "Out2"},
              {"LineSource", "ExposureActive"},
              {"GevInterfaceSelector", "1"},
              {"GevCurrentIPConfigurationDHCP", "1"},
              {"DepthSmooth", "0"},
              {"DepthMinDepth", "0.5"},
              {"TriggerMode", "On"},
              {"AcquisitionMultiPartMode", "SynchronizedComponents"},
              {"DeviceUserID", "stereo"},
              {"ChunkModeActive", "1"}},
             120);
}
