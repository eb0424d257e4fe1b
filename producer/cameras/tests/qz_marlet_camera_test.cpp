// Opening, checking and configuring the network stereo camera.
#include <support/qz_marlet_fixture.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using GenTLCore::qz_depth_engine::isSupportedQZMarletFirmware;
using qzmarlettest::QZMarletTest;

std::string calibrationValue(const gutil::Properties& p, const char* key)
{
  std::string value;
  p.getString(key, value, "missing");
  return value;
}

TEST(QZMarletFirmware, SupportedFrom21040)
{
  for (const char* v : {"21.04.0", "21.4.1", "22.01.0", " 21.04.0", "21..04.0"})
    EXPECT_TRUE(isSupportedQZMarletFirmware(v)) << v;
  for (const char* v : {"21.03.9", "20.10.3", "21.04", "", "22"})
    EXPECT_FALSE(isSupportedQZMarletFirmware(v)) << v;
  EXPECT_THROW(isSupportedQZMarletFirmware("x21.04.0"), std::invalid_argument);
  EXPECT_THROW(isSupportedQZMarletFirmware("21.x.0"), std::invalid_argument);
  EXPECT_THROW(isSupportedQZMarletFirmware("99999999999.0.0"), std::out_of_range);
}

TEST_F(QZMarletTest, SetUpSendsOnlyTheCombinedImageAndTakesTheCalibrationFromScan3d)
{
  useCamera("21.04.0");
  auto driver = open();
  qzg::NodeMapPtr nodes = cameraNodes();
  EXPECT_EQ(qzg::getEnum(nodes, "ComponentSelector"), "Intensity");
  EXPECT_EQ(qzg::getEnum(nodes, "AcquisitionAlternateFilter"), "Off");
  EXPECT_EQ(qzg::getEnum(nodes, "AcquisitionMultiPartMode"), "SingleComponent");
  EXPECT_TRUE(qzg::getBoolean(nodes, "ChunkModeActive"));
  for (const char* c : {"Intensity", "IntensityCombined", "Disparity", "Confidence", "Error"}) {
    ASSERT_TRUE(qzg::setEnum(nodes, "ComponentSelector", c));
    EXPECT_EQ(qzg::getBoolean(nodes, "ComponentEnable", false, true), std::string(c) == "IntensityCombined")
      << c << " " << qzg::getEnum(nodes, "ComponentSelector");
  }

  EXPECT_EQ(driver->getDeviceTag()->GetVersion(), "21.04.0");
  EXPECT_EQ(driver->getWidth(), 320);
  EXPECT_EQ(driver->getHeight(), 240);
  const gutil::Properties& c = driver->getCalibration();
  EXPECT_EQ(calibrationValue(c, "camera.0.A"), "[1075.5 0 640.25; 0 1075.5 480; 0 0 1]");
  EXPECT_EQ(calibrationValue(c, "camera.1.A"), "[1075.5 0 640.25; 0 1075.5 480; 0 0 1]");
  EXPECT_EQ(calibrationValue(c, "camera.0.T"), "[0 0 0]");
  EXPECT_EQ(calibrationValue(c, "camera.1.T"), "[0.065 0 0]");
  EXPECT_EQ(calibrationValue(c, "camera.1.R"), "[1 0 0; 0 1 0; 0 0 1]");
  EXPECT_EQ(calibrationValue(c, "camera.1.width"), "320");
  EXPECT_EQ(calibrationValue(c, "camera.0.height"), "240");
  EXPECT_FALSE(driver->isCalibrationChangeable());
  EXPECT_TRUE(driver->isColorCamera());
  EXPECT_FALSE(driver->getColorMode());
  EXPECT_TRUE(driver->isHdrSupported());
  EXPECT_EQ(driver->getLineOutCount(), 2);
}

TEST_F(QZMarletTest, FirmwareBelow21040IsRefusedUnlessAcceptedWithExactlyOne)
{
  useCamera("20.10.3");
  for (const char* value : {static_cast<const char*>(nullptr), "true", "01", ""}) {
    if (value)
      setenv("QZ_DEPTH_ENGINE_ACCEPT_UNSUPPORTED", value, 1);
    ASSERT_TRUE(tag());
    const int64_t closed = count(path, "DevClose");
    try {
      open();
      ADD_FAILURE() << "opened with " << (value ? value : "(unset)");
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "qz_marlet version 20.10.3 is below 21.04.0");
    }
    // No camera is left open.
    EXPECT_EQ(count(path, "DevClose"), closed + 1);
  }
}

TEST_F(QZMarletTest, AcceptedUnsupportedFirmwareAnswersDefaultsAndStillReadsTheNetwork)
{
  useCamera("20.10.3", "without = GevCurrentSubnetMask GevCurrentIPAddress\n");
  setenv("QZ_DEPTH_ENGINE_ACCEPT_UNSUPPORTED", "1", 1);
  std::unique_ptr<GenTLCore::qz_depth_engine::StereoCameraQZMarlet> driver;
  {
    qztest::ScopedLogger logger("2", logPath().c_str());
    driver = open();
  }
  EXPECT_NE(log().find("[ERROR]"), std::string::npos);
  EXPECT_NE(log().find("qz_marlet firmware version is not supported: 20.10.3"), std::string::npos) << log();
  EXPECT_EQ(driver->getDeviceTag()->GetVersion(), "20.10.3 unsupported");
  EXPECT_EQ(driver->getWidth(), 1280);
  EXPECT_EQ(driver->getHeight(), 960);
  const gutil::Properties& c = driver->getCalibration();
  EXPECT_EQ(calibrationValue(c, "camera.0.A"), "[1080 0 640; 0 1080 480; 0 0 1]");
  EXPECT_EQ(calibrationValue(c, "camera.1.T"), "[1 0 0]");
  EXPECT_EQ(calibrationValue(c, "camera.1.width"), "1280");
  EXPECT_FALSE(driver->startStreaming());
  EXPECT_EQ(driver->grabImagePair(), nullptr);
  EXPECT_TRUE(driver->isSystemReady());
  EXPECT_FALSE(driver->isPtpSupported());
  EXPECT_EQ(driver->getPtpStatus(), 2);
  float min = -1, max = -1;
  EXPECT_EQ(driver->getGamma(min, max), 1.0f);
  EXPECT_EQ(min, 1.0f);
  // The network settings still reach the camera: leniently, except the mask.
  EXPECT_EQ(driver->getIPAddress(0, true), 0xC0A8000Au);
  EXPECT_EQ(driver->getIPAddress(0, false), 0u);
  EXPECT_THROW(driver->getSubnetMask(0, false), std::invalid_argument);
  EXPECT_EQ(driver->getSubnetMask(0, true), 0xFFFFFF00u);
  EXPECT_EQ(driver->getTLVersion(), 65538u);
  // Settings are left alone.
  driver->setExposureTime(0.001f);
  EXPECT_EQ(qzg::getFloat(cameraNodes(), "ExposureTime"), 5000.0);
}

TEST_F(QZMarletTest, AMissingSetUpFeatureClosesTheCameraAndFails)
{
  useCamera("22.01.0", "without = Scan3dBaseline\n");
  ASSERT_TRUE(tag());
  const int64_t closed = count(path, "DevClose");
  try {
    open();
    ADD_FAILURE() << "opened";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Feature not found: Scan3dBaseline");
  }
  EXPECT_EQ(count(path, "DevClose"), closed + 1);
  useCamera("x21.04.0");
  EXPECT_THROW(open(), std::invalid_argument);
}

TEST_F(QZMarletTest, SettingsReachTheCameraFeatures)
{
  useCamera("21.4.1");
  auto driver = open();
  qzg::NodeMapPtr nodes = cameraNodes();

  driver->setUserID("abcdefghijklmnopqrst");
  EXPECT_EQ(qzg::getString(nodes, "DeviceUserID", false, true), "abcdefghijklmnop");
  EXPECT_EQ(driver->getDeviceTag()->GetUserDefinedName(), "abcdefghijklmnop");
  EXPECT_EQ(driver->getTLVersion(), 65538u);
  EXPECT_EQ(driver->getLinkSpeed(), 125000000u);
  EXPECT_TRUE(driver->isSystemReady());

  driver->setExposureTime(0.004f);
  EXPECT_NEAR(qzg::getFloat(nodes, "ExposureTime", nullptr, nullptr, false, true), 4000.0, 1e-3);
  float min = 0, max = 0;
  EXPECT_NEAR(driver->getExposureTime(min, max), 0.004f, 1e-9);
  EXPECT_NEAR(min, 0.000066f, 1e-9);
  EXPECT_NEAR(max, 0.018f, 1e-9);
  driver->setExposureTimeAutoMax(0.01f);
  EXPECT_NEAR(driver->getExposureTimeAutoMax(), 0.01f, 1e-9);

  driver->setExposureAuto(4);
  EXPECT_EQ(qzg::getEnum(nodes, "ExposureAuto"), "HDR");
  EXPECT_EQ(driver->getExposureAuto(), 4);
  driver->setExposureAuto(7);
  EXPECT_EQ(driver->getExposureAuto(), 4);
  driver->setExposureRegion(3, 200);
  EXPECT_EQ(qzg::getInteger(nodes, "ExposureRegionHeight"), 200);
  EXPECT_EQ(driver->getExposureRegion(3), 200);
  EXPECT_EQ(driver->getExposureRegion(4), 0);
  driver->setExposureAutoAverage(true, 0.25f);
  EXPECT_EQ(driver->getExposureAutoAverage(true), 0.25f);
  EXPECT_EQ(driver->getExposureAutoAverage(false), 0.75f);

  driver->setBalanceRatio(false, 3.0f);
  EXPECT_EQ(driver->getBalanceRatio(false, min, max), 3.0f);
  EXPECT_EQ(driver->getBalanceRatio(true, min, max), 1.25f);
  EXPECT_EQ(max, 8.0f);

  // Out1 is ExposureActive; line 1 is Out2.
  EXPECT_EQ(driver->getLineSource(0), 2);
  driver->setLineSource(1, 3);
  ASSERT_TRUE(qzg::setEnum(nodes, "LineSelector", "Out2"));
  EXPECT_EQ(qzg::getEnum(nodes, "LineSource"), "ExposureAlternateActive");
  EXPECT_EQ(driver->getLineSource(1), 3);
  driver->setLineSource(0, 9);
  EXPECT_EQ(qzg::getEnum(nodes, "LineSelector"), "Out1");
  EXPECT_EQ(driver->getLineSource(0), 2);

  // Persistent IP and LLA, then DHCP alone.
  EXPECT_EQ(driver->getIPConfiguration(0), 5);
  driver->setIPConfiguration(0, 2);
  EXPECT_EQ(driver->getIPConfiguration(0), 6);
  driver->setPersistentIPAddress(1, 0x0A000001u);
  EXPECT_EQ(driver->getIPAddress(1, true), 0x0A000001u);
  EXPECT_EQ(driver->getMACAddress(0), 0x00141F0A0B0Cull);
  driver->setPacketDelay(250);
  int dmin = 0, dmax = 0;
  EXPECT_EQ(driver->getPacketDelay(dmin, dmax), 250);
  EXPECT_EQ(dmax, 100000);

  driver->setPtpEnable(true);
  EXPECT_TRUE(driver->getPtpEnable());
  EXPECT_EQ(driver->getPtpStatus(), 2);
}

TEST_F(QZMarletTest, CameraVariantsChangeWhatTheDriverOffers)
{
  // No HDR, an auto-exposure entry of its own, colour, read-only line sources.
  useCamera("21.04.0",
            "feature = ExposureAuto enum RW value=Special entries=Off,Continuous,AdaptiveOut1,Out1High,Special\n"
            "feature = PixelFormat enum RW value=YCbCr411_8 entries=Mono8:0x01080001,YCbCr411_8:0x020C005A\n"
            "feature = LineSource enum RO value=Low entries=Low,High,ExposureActive,ExposureAlternateActive\n"
            "feature = PtpStatus enum RO value=Slave "
            "entries=Initializing,Faulty,Disabled,Listening,PreMaster,Master,Passive,Uncalibrated,Slave\n"
            "without = Gamma\n");
  auto driver = open();
  qzg::NodeMapPtr nodes = cameraNodes();
  EXPECT_FALSE(driver->isHdrSupported());
  {
    qztest::ScopedLogger logger("2", logPath().c_str());
    EXPECT_EQ(driver->getExposureAuto(), 1);
  }
  EXPECT_NE(log().find("Unknown auto exposure mode 'Special', switching to continuous"), std::string::npos) << log();
  EXPECT_EQ(qzg::getEnum(nodes, "ExposureAuto"), "Continuous");
  driver->setExposureAuto(0);
  driver->setExposureAuto(4);
  EXPECT_EQ(qzg::getEnum(nodes, "ExposureAuto"), "Continuous");

  EXPECT_TRUE(driver->isColorCamera());
  EXPECT_TRUE(driver->getColorMode());
  driver->setColorMode(false);
  EXPECT_EQ(qzg::getEnum(nodes, "PixelFormat"), "Mono8");
  EXPECT_FALSE(driver->getColorMode());

  EXPECT_EQ(driver->getLineOutCount(), 0);
  EXPECT_EQ(driver->getLineInCount(), 0);
  EXPECT_EQ(driver->getLineSource(0), 0);
  EXPECT_EQ(driver->getPtpStatus(), 8);
  float min = 0, max = 0;
  EXPECT_EQ(driver->getGamma(min, max), 1.0f);
  EXPECT_EQ(max, 1.0f);
  driver->setGamma(2.0f); // lenient: nothing to write
}

} // namespace

namespace {

// The camera settles its packet size with the host once its stream runs,
// behind what its node map read before: the driver reports the settled one.
TEST_F(QZMarletTest, PacketSizeIsTheOneTheCameraSettledOn)
{
  // Settled as the second frame goes out, a quarter of a second after the
  // first one.
  useCamera("21.04.0", "packetSize = 8000\npacketSizeFrame = 2\nvalue.AcquisitionFrameRate = 4\n");
  auto driver = open();
  EXPECT_EQ(driver->getPacketSize(), 1500);
  ASSERT_TRUE(driver->startStreaming());
  // Read while the stream runs, mostly before the camera settled.
  const int before = driver->getPacketSize();
  EXPECT_TRUE(before == 1500 || before == 8000) << before;
  for (int i = 0; i < 10000 && count(path, "packetSizeSettled:m0") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(count(path, "packetSizeSettled:m0"), 1);
  EXPECT_EQ(driver->getPacketSize(), 8000);
  driver->stopStreaming();
}

} // namespace
