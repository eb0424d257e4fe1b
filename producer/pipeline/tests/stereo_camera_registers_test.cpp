/*
 * Checks the link between the register map and the camera driver in both directions. Opening the
 * camera fills the registers with the driver's values, converted to register units and limited to
 * the register's range. Later writes to the map run callbacks that may call the driver, which the
 * fake records as text such as "setLineSource 1 3". Driver features are set on the fake before
 * opening, since the camera reads them while it is being built.
 */
#include "pipeline_fixture.h"

#include <algorithm>

using namespace qztest;

namespace {

class CameraRegisters : public PipelineTest
{
protected:
  // The whole text has to match, arguments included, and floats are recorded with six decimals.
  // The list is fetched once so that both iterators belong to the same container.
  bool called(const std::string& call) const
  {
    const auto calls = fake->calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
};

} // namespace

TEST_F(CameraRegisters, InitialValuesComeFromTheDriver)
{
  fake->frameRateMax = 20.0f; // 50 ms, less than the longest exposure
  open();
  EXPECT_EQ(map->getString(Reg::DeviceVendorName), "Vendor");
  EXPECT_EQ(map->getString(Reg::DeviceFirmwareVersion), "1.2.3");
  EXPECT_EQ(map->getString(Reg::DeviceID), "SN42");
  EXPECT_EQ(map->getString(Reg::DeviceUserID), "pair");
  EXPECT_EQ(map->getUInt32(Reg::DeviceTLTypeReg), 4u);
  EXPECT_EQ(map->getUInt32(Reg::GevVersionReg), 0x00010002u);
  // A value above the 32 bit range is limited to the largest one instead of being cut to its low
  // bits.
  EXPECT_EQ(map->getUInt32(Reg::DeviceLinkSpeedReg), 0xFFFFFFFFu); // 5 GB/s does not fit 32 bits
  EXPECT_EQ(map->getUInt32(Reg::WidthMaxReg), 8u);
  // Twice the 6 rows of a single image.
  EXPECT_EQ(map->getUInt32(Reg::HeightMaxReg), 12u);
  EXPECT_EQ(map->getUInt32(Reg::ComponentEnableReg), 1u);
  EXPECT_EQ(map->getUInt32(Reg::AcquisitionFrameCountReg), 0u);
  EXPECT_EQ(map->getUInt32(Reg::IntensityPixelFormatReg), 0x01080001u);
  // Registers hold microseconds and the driver seconds, so the fake's 0.005 s appears as 5000.
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::ExposureTimeReg), 5000.0f);
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::ExposureTimeMaxReg), 100000.0f);
  // At 20 frames per second one frame lasts 1/20 s, or 50000 microseconds, which is below the
  // longest exposure of 100000.
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::ExposureTimeAutoMaxReg), 50000.0f);
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::GainIncReg), 0.01f);
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::GammaMaxReg), 2.0f);
  EXPECT_TRUE(map->getBool(Reg::QzSystemReadyReg));
  EXPECT_FALSE(map->getBool(Reg::ExposureAutoHDRAvailableReg));
  EXPECT_TRUE(called("setDecimation 1"));

  // The longest exposure caps the automatic one.
  close();
  fake->frameRateMax = 5.0f;
  open();
  // At 5 frames per second a frame lasts 200000 microseconds, so the longest exposure is now the
  // lower limit.
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::ExposureTimeAutoMaxReg), 100000.0f);
}

TEST_F(CameraRegisters, ExposureAndGainFollowTheExposureMode)
{
  open();
  // Continuous: the exposure control owns both.
  map->setFloat32(Reg::ExposureTimeReg, 20000.0f, false);
  map->setFloat32(Reg::GainReg, 6.0f, false);
  EXPECT_FLOAT_EQ(fake->exposureTime, 0.005f);
  // The register keeps the written value although the driver was not told.
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::ExposureTimeReg), 20000.0f);
  EXPECT_FLOAT_EQ(fake->gain, 0.0f);

  struct Case
  {
    uint32_t mode;
    bool exposure, gain;
  };
  // Mode 2 passes neither value on, mode 4 only the gain and mode 0 both. The 20000 microseconds
  // written below reach the driver as 0.02 s.
  const Case cases[] = {{2, false, false}, {4, false, true}, {0, true, true}};
  for (const Case& c : cases) {
    // Reset for each case, because a value passed on earlier would otherwise look like a result of
    // the current mode.
    fake->exposureTime = 0.005f;
    fake->gain = 0.0f;
    map->setUInt32(Reg::ExposureAutoReg, c.mode, false);
    map->setFloat32(Reg::ExposureTimeReg, 20000.0f, false);
    map->setFloat32(Reg::GainReg, 6.0f, false);
    EXPECT_FLOAT_EQ(fake->exposureTime, c.exposure ? 0.02f : 0.005f) << "mode " << c.mode;
    EXPECT_FLOAT_EQ(fake->gain, c.gain ? 6.0f : 0.0f) << "mode " << c.mode;
  }
}

TEST_F(CameraRegisters, CommandRegistersActOnTheirTriggerValue)
{
  fake->triggerSupported = true;
  fake->ptpSupported = true;
  open();
  // Only 1 triggers the latch. Another value just stays in the register, while 1 is cleared to 0
  // once the timestamp has been taken.
  map->setUInt32(Reg::TimestampLatchReg, 2, false);
  EXPECT_EQ(map->getUInt32(Reg::TimestampLatchReg), 2u);
  EXPECT_EQ(map->getUInt64(Reg::TimestampLatchValueReg), 0u);
  map->setUInt32(Reg::TimestampLatchReg, 1, false);
  EXPECT_EQ(map->getUInt32(Reg::TimestampLatchReg), 0u);
  EXPECT_EQ(map->getUInt64(Reg::TimestampLatchValueReg), 123456789012ull);

  map->setUInt32(Reg::TriggerSoftwareReg, 0, false);
  EXPECT_FALSE(called("triggerSoftware"));
  // Unlike the timestamp latch, this command accepts a value other than 1; it too returns to 0.
  map->setUInt32(Reg::TriggerSoftwareReg, 7, false);
  EXPECT_TRUE(called("triggerSoftware"));
  EXPECT_EQ(map->getUInt32(Reg::TriggerSoftwareReg), 0u);

  map->setUInt32(Reg::PtpDataSetLatchReg, 1, false);
  EXPECT_EQ(map->getUInt32(Reg::PtpDataSetLatchReg), 0u);
  EXPECT_EQ(map->getUInt32(Reg::PtpStatusReg), 8u);
  // -5 s is -5000000000 ns, below the smallest 32 bit value of -2147483648, so the register shows
  // that limit.
  EXPECT_EQ(map->getInt32(Reg::PtpOffsetFromMasterReg), INT32_MIN); // -5 s does not fit
}

TEST_F(CameraRegisters, AcquisitionStopAlwaysStopsTheCameras)
{
  open();
  stop();
  // The stop is passed on without checking whether a start came before it.
  EXPECT_EQ(fake->stopCalls, 1);
  EXPECT_EQ(fake->startCalls, 0);
}

TEST_F(CameraRegisters, OnlyTheCamerasOutputLinesAreServed)
{
  fake->lineOutCount = 2;
  open();
  EXPECT_EQ(map->getUInt32(Reg::LineSourceOut2Reg), 2u);
  map->setUInt32(Reg::LineSourceOut2Reg, 3, false);
  map->setUInt32(Reg::LineSourceOut3Reg, 1, false);
  EXPECT_TRUE(called("setLineSource 1 3"));
  EXPECT_FALSE(called("setLineSource 2 1"));
  EXPECT_EQ(map->getUInt32(Reg::LineSourceOut3Reg), 1u);
}

TEST_F(CameraRegisters, GroupsTheDriverLacksKeepTheMapDefaults)
{
  open();
  EXPECT_FALSE(map->getBool(Reg::TriggerImplementedReg));
  EXPECT_FALSE(map->getBool(Reg::PtpImplementedReg));
  EXPECT_FALSE(map->getBool(Reg::GevImplementedReg));
  EXPECT_EQ(map->getUInt32(Reg::PtpStatusReg), 2u);
  // Opening already made calls, so the test compares with this count instead of expecting an empty
  // list.
  const size_t before = fake->calls().size();
  map->setUInt32(Reg::TriggerModeReg, 1, false);
  map->setBool(Reg::PtpEnableReg, true, false);
  map->setUInt32(Reg::GevCurrentIPConfiguration0Reg, 1, false);
  map->setFloat32(Reg::BalanceRatioRedReg, 2.0f, false); // a grey pair has no balance
  EXPECT_EQ(fake->calls().size(), before);
}

TEST_F(CameraRegisters, NetworkSettingsOfBothInterfaces)
{
  fake->gevSupported = true;
  open();
  EXPECT_EQ(map->getUInt32(Reg::GevInterfaceMaxReg), 1u);
  EXPECT_EQ(map->getUInt64(Reg::GevMACAddress1Reg), 0x0030530000a1ull);
  EXPECT_EQ(map->getUInt32(Reg::GevCurrentIPConfiguration0Reg), 2u);
  EXPECT_EQ(map->getUInt32(Reg::GevCurrentIPConfiguration1Reg), 5u);
  map->setUInt32(Reg::GevCurrentIPConfiguration1Reg, 1, false);
  map->setUInt32(Reg::GevPersistentIPAddress0Reg, 0x0a000001, false);
  EXPECT_TRUE(called("setIPConfiguration 1 1"));
  // The interface index comes first, followed by the address in decimal: 0x0a000001 is 10 *
  // 16777216 + 1 = 167772161.
  EXPECT_TRUE(called("setPersistentIPAddress 0 167772161"));
  start();
  EXPECT_EQ(map->getUInt32(Reg::GevSCPSPacketSizeReg), 8192u);
}

TEST_F(CameraRegisters, ColourBalanceAndPixelFormats)
{
  fake->colorCamera = true;
  open();
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::BalanceRatioRedReg), 1.5f);
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::BalanceRatioMinReg), 0.2f); // from the blue call
  EXPECT_EQ(map->getUInt32(Reg::BalanceWhiteAutoReg), 1u);

  // Puts the red register out of step with the driver's 1.5. Switching the automatic balance on
  // leaves the 1.25 alone; switching it off reads red and blue from the driver again.
  map->setFloat32(Reg::BalanceRatioRedReg, 1.25f, true);
  map->setUInt32(Reg::BalanceWhiteAutoReg, 1, false);
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::BalanceRatioRedReg), 1.25f);
  map->setUInt32(Reg::BalanceWhiteAutoReg, 0, false); // shows where the automatic balance stopped
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::BalanceRatioRedReg), 1.5f);
  EXPECT_FLOAT_EQ(map->getFloat32(Reg::BalanceRatioBlueReg), 2.5f);
  map->setFloat32(Reg::BalanceRatioBlueReg, 3.0f, false);
  // The test never writes 1.5 itself, so this call carries the ratio that was read back from the
  // driver.
  EXPECT_TRUE(called("setBalanceRatio red 1.500000"));
  EXPECT_TRUE(called("setBalanceRatio blue 3.000000"));

  // Colour mode depends on all components together: it stays on while one format needs colour and
  // goes off when the last one changes to grey.
  map->setUInt32(Reg::IntensityCombinedPixelFormatReg, 0x02180014, false);
  map->setUInt32(Reg::IntensityPixelFormatReg, 0x01080001, false);
  EXPECT_TRUE(fake->getColorMode()); // one component still asks for colour
  map->setUInt32(Reg::IntensityCombinedPixelFormatReg, 0x01080001, false);
  EXPECT_FALSE(fake->getColorMode());
}

TEST_F(CameraRegisters, RenamingThePair)
{
  open();
  map->setString(Reg::DeviceUserID, "stereo", false);
  EXPECT_TRUE(called("setUserID stereo"));
  EXPECT_EQ(map->getString(Reg::DeviceUserID), "stereo");
  map->setFloat32(Reg::AcquisitionFrameRateReg, 12.5f, false);
  EXPECT_TRUE(called("setFrameRate 12.500000"));
}
