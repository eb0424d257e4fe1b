// What the four camera-pair drivers (mvBlueCOUGAR, mvBlueFOX3, ace 2 GigE,
// ace 2 USB) do to both cameras when the pipeline drives them: settings
// reach both, the pair's names, the start order, the colour format, PTP,
// and the restarts a mismatch causes, seen on the simulated cameras.
#include <cameras/basler/device_tag_ba_ace2_gige.h>
#include <cameras/basler/device_tag_ba_ace2_usb.h>
#include <cameras/matrixvision/device_tag_mvbluecougar.h>
#include <cameras/matrixvision/device_tag_mvbluefox.h>

#include <support/genicam_fixture.h>

#include <cameras/stereo_camera_device.h>
#include <records/raw_image_pair.h>

#include <qzg/nodes/features.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

namespace {

using Discover = std::function<std::vector<HandlePtr<DeviceTagQZST>>(const CameraList&)>;

struct Family
{
  const char* name;
  const char* tlType;
  const char* vendor;
  const char* model;
  const char* features;
  bool wired; // the right camera's trigger input is wired to the left camera
  const char* left; // lines of the left and the right camera
  const char* right;
  Discover discover;
  size_t tags = 1; // pairs discovery lists (a colour ace 2 GigE pair once more as monochrome)
  const char* whiteBalance = "Off"; // the mode the construction leaves on both cameras
  const char* triggerInput = "Line4"; // the left camera's trigger input
  bool networkSettings = false; // the driver offers the GigE Vision network settings
};

void PrintTo(const Family& f, std::ostream* out) { *out << f.name; }

const Family kCougar{"mvBlueCOUGAR",
                     "GEV",
                     "MATRIX VISION GmbH",
                     "mvBlueCOUGAR-X104bC",
                     "standard files mvbluecougar",
                     true,
                     "",
                     "",
                     discoverMVBlueCougarPairs,
                     1,
                     "Off",
                     "Line4",
                     true};
// The mvBlueFOX3 cameras stamp their frames with the clock they latch.
const Family kFox{"mvBlueFOX3",
                  "U3V",
                  "MATRIX VISION GmbH",
                  "mvBlueFOX3-2032aC",
                  "standard files matrixvision",
                  true,
                  "clock = host\n",
                  "clock = host\n",
                  discoverMVBlueFoxPairs};
const Family kGigE{"ace2GigE",      "GEV", "Basler", "a2A2448-23gcBAS", "standard chunks files ace2gige", true, "", "",
                   discoverBAAce2GigEPairs, 2, "Continuous", "Line1"};
// The USB cameras keep clocks of their own, far apart.
const Family kUsb{"ace2USB",
                  "U3V",
                  "Basler",
                  "a2A2840-48ucBAS",
                  "standard chunks files ace2usb",
                  false,
                  "clock = host\nclockOffset = 1000000000\n",
                  "clock = host\nclockOffset = 9000000000000\n",
                  discoverBAAce2USBPairs,
                  1,
                  "Continuous"};

uint64_t RealTimeNs()
{
  return static_cast<uint64_t>(
    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

class CameraPairTest : public qzcamtest::GenICamTest
{
protected:
  // The pair "stereo" of the family, the lines added to each camera, and
  // its driver as discovery builds it.
  HandlePtr<StereoCameraDevice> open(const Family& f, const std::string& left = std::string(),
                                     const std::string& right = std::string())
  {
    cameras.clear();
    qzg::System::clearSystems();
    const std::string common = std::string("vendor = ") + f.vendor + "\nmodel = " + f.model +
                               "\nfeatures = " + f.features +
                               "\nframeInterval = 25\nvalue.Width = 64\nvalue.Height = 48\n"
                               "value.WidthMax = 64\nvalue.HeightMax = 48\n";
    writeConfig(std::string("[producer]\ntltype = ") + f.tlType +
                "\n[interface simp0]\n[interface simp1]\n"
                "[camera L]\ninterface = simp0\nserial = L1\nuserName = stereoL\n" +
                common + f.left + left + "\n[camera R]\ninterface = simp1\nserial = R1\nuserName = stereoR\n" +
                (f.wired ? "triggeredBy = L\n" : "") + common + f.right + right + "\n");
    cameras = allCameras();
    std::vector<HandlePtr<DeviceTagQZST>> tags = f.discover(cameras);
    EXPECT_EQ(tags.size(), f.tags);
    resetCounts(install("simcam.cti"));
    return tags.empty() ? HandlePtr<StereoCameraDevice>() : tags[0]->createDevice();
  }

  qzg::NodeMapPtr nodes(const char* id) { return camera(cameras, id)->getRemoteNodeMap(); }
  double floatOf(const char* id, const char* name) { return qzg::getFloat(nodes(id), name, nullptr, nullptr, true); }
  std::string text(const char* id, const char* name) { return qzg::getString(nodes(id), name, true, true); }
  int64_t sim(const std::string& key) { return count(install("simcam.cti"), key); }

  std::shared_ptr<RawImagePair> grabPair(StereoCameraDevice& driver, int tries = 10)
  {
    for (int i = 0; i < tries; ++i)
      if (std::shared_ptr<RawImagePair> pair = driver.grabImagePair())
        return pair;
    return nullptr;
  }

  std::vector<std::shared_ptr<qzg::Device>> cameras;
};

class EveryPair : public CameraPairTest, public ::testing::WithParamInterface<Family>
{
};

std::string FamilyName(const ::testing::TestParamInfo<Family>& info) { return info.param.name; }

// Exposure and gain set through the driver reach both cameras, and the pair
// delivered afterwards carries them.
TEST_P(EveryPair, ExposureAndGainSetThroughTheDriverReachBothCameras)
{
  HandlePtr<StereoCameraDevice> driver = open(GetParam(), "value.ExposureTime = 9000\nvalue.Gain = 1\n",
                                              "value.ExposureTime = 7000\nvalue.Gain = 4\n");
  ASSERT_TRUE(driver.Get());
  driver->setExposureTime(0.004f);
  driver->setGain(2.5f);
  for (const char* id : {"L", "R"}) {
    SCOPED_TRACE(id);
    EXPECT_NEAR(floatOf(id, "ExposureTime"), 4000.0, 0.5);
    EXPECT_NEAR(floatOf(id, "Gain"), 2.5, 0.001);
  }
  float lo = 0;
  float hi = 0;
  EXPECT_NEAR(driver->getExposureTime(lo, hi), 0.004f, 0.000001f);
  EXPECT_NEAR(driver->getGain(lo, hi), 2.5f, 0.001f);
  ASSERT_TRUE(driver->startStreaming());
  std::shared_ptr<RawImagePair> pair = grabPair(*driver);
  ASSERT_TRUE(pair) << logText();
  EXPECT_NEAR(pair->exposureTime, 0.004f, 0.000001f);
  EXPECT_NEAR(pair->gain, 2.5f, 0.001f);
}

// White balance set through the driver reaches both cameras: the mode the
// construction chooses, the mode set, and the red ratio.
TEST_P(EveryPair, WhiteBalanceSetThroughTheDriverReachesBothCameras)
{
  const std::string automatic = "value.BalanceWhiteAuto = Continuous\n";
  HandlePtr<StereoCameraDevice> driver = open(GetParam(), automatic, automatic);
  ASSERT_TRUE(driver.Get());
  ASSERT_TRUE(driver->isColorCamera());
  EXPECT_EQ(text("L", "BalanceWhiteAuto"), GetParam().whiteBalance);
  EXPECT_EQ(text("R", "BalanceWhiteAuto"), GetParam().whiteBalance);
  for (bool continuous : {false, true, false}) {
    SCOPED_TRACE(continuous);
    driver->setBalanceWhiteAuto(continuous);
    EXPECT_EQ(driver->getBalanceWhiteAuto(), continuous);
    EXPECT_EQ(text("L", "BalanceWhiteAuto"), continuous ? "Continuous" : "Off");
    EXPECT_EQ(text("R", "BalanceWhiteAuto"), continuous ? "Continuous" : "Off");
  }
  driver->setBalanceRatio(true, 1.5f);
  float lo = 0;
  float hi = 0;
  EXPECT_NEAR(driver->getBalanceRatio(true, lo, hi), 1.5f, 0.0001f);
  EXPECT_EQ(text("R", "BalanceRatioSelector"), "Red");
  EXPECT_NEAR(floatOf("R", "BalanceRatio"), 1.5, 0.0001);
}

// Each ratio set through the driver lands on the same colour of both
// cameras: the blue one does not overwrite the right camera's red one.
TEST_P(EveryPair, BothRatiosReachTheirOwnColourOnBothCameras)
{
  HandlePtr<StereoCameraDevice> driver = open(GetParam());
  ASSERT_TRUE(driver.Get());
  ASSERT_TRUE(driver->isColorCamera());
  driver->setBalanceRatio(true, 1.5f);
  driver->setBalanceRatio(false, 2.25f);
  for (const char* id : {"L", "R"}) {
    SCOPED_TRACE(id);
    for (const auto& [colour, ratio] : {std::pair<const char*, double>{"Red", 1.5}, {"Blue", 2.25}}) {
      SCOPED_TRACE(colour);
      qzg::setEnum(nodes(id), "BalanceRatioSelector", colour, true);
      EXPECT_NEAR(floatOf(id, "BalanceRatio"), ratio, 0.0001);
    }
  }
}

// The user ID names the pair and, with "L" and "R" added, its cameras.
TEST_P(EveryPair, TheUserIDNamesTheCamerasLAndR)
{
  HandlePtr<StereoCameraDevice> driver = open(GetParam());
  ASSERT_TRUE(driver.Get());
  driver->setUserID("front");
  EXPECT_EQ(text("L", "DeviceUserID"), "frontL");
  EXPECT_EQ(text("R", "DeviceUserID"), "frontR");
  EXPECT_EQ(driver->getDeviceTag()->GetUserDefinedName(), "front");
}

// The right camera acquires before the left one starts, at the first start
// and at every restart, so that it sees the left camera's first pulse.
TEST_P(EveryPair, TheRightCameraStartsBeforeTheLeftOne)
{
  HandlePtr<StereoCameraDevice> driver = open(GetParam());
  ASSERT_TRUE(driver.Get());
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    ASSERT_TRUE(driver->startStreaming());
    const int64_t n = sim("command:AcquisitionStart");
    ASSERT_GE(n, 2);
    EXPECT_EQ(sim("AcquisitionStart#" + std::to_string(n - 1) + ":R"), 1);
    EXPECT_EQ(sim("AcquisitionStart#" + std::to_string(n) + ":L"), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Families, EveryPair, ::testing::Values(kCougar, kFox, kGigE, kUsb), FamilyName);

// Each family's colour format, as the driver selects it on both cameras (it
// cannot be told from the converted images).
TEST_F(CameraPairTest, EachFamilySelectsItsColourFormatOnBothCameras)
{
  const std::vector<std::pair<Family, const char*>> cases = {
    {kCougar, "BayerRG8"}, {kFox, "RGB8"}, {kGigE, "BayerRG8"}, {kUsb, "YCbCr422_8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first.name);
    HandlePtr<StereoCameraDevice> driver = open(c.first);
    ASSERT_TRUE(driver.Get());
    EXPECT_TRUE(driver->isColorCamera());
    EXPECT_EQ(text("L", "PixelFormat"), c.second);
    EXPECT_EQ(text("R", "PixelFormat"), c.second);
  }
}

// A MATRIX VISION pair whose left camera lacks the family's colour format
// runs both cameras in Mono8, whatever format the right one had.
TEST_F(CameraPairTest, MatrixVisionPairsFallBackToMonochromeOnBothCameras)
{
  const std::vector<std::pair<Family, const char*>> cases = {{kCougar, "RGB8"}, {kFox, "BayerRG8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first.name);
    HandlePtr<StereoCameraDevice> driver =
      open(c.first, "feature = PixelFormat enum RW value=Mono8 entries=Mono8:0x01080001\n",
           std::string("value.PixelFormat = ") + c.second + "\n");
    ASSERT_TRUE(driver.Get());
    EXPECT_FALSE(driver->isColorCamera());
    EXPECT_EQ(text("L", "PixelFormat"), "Mono8");
    EXPECT_EQ(text("R", "PixelFormat"), "Mono8");
  }
}

// The MATRIX VISION pair's output status bits follow the left camera's
// output lines 1 to 3 (sources 0 and 1: user outputs 0, low, and 1, high).
TEST_F(CameraPairTest, MatrixVisionOutputStatusBitsFollowTheOutputLines)
{
  for (const Family& f : {kCougar, kFox}) {
    SCOPED_TRACE(f.name);
    HandlePtr<StereoCameraDevice> driver = open(f);
    ASSERT_TRUE(driver.Get());
    driver->setLineSource(0, 1);
    driver->setLineSource(1, 0);
    driver->setLineSource(2, 1);
    ASSERT_TRUE(driver->startStreaming());
    std::shared_ptr<RawImagePair> pair = grabPair(*driver);
    ASSERT_TRUE(pair) << logText();
    EXPECT_EQ(pair->lineSource, 1u + 0u * 256u + 1u * 65536u);
    EXPECT_EQ(pair->lineStatusAll & 7u, 5u);
  }
}

class WiredPair : public CameraPairTest, public ::testing::WithParamInterface<Family>
{
};

// The right camera exposes for the width of the left camera's exposure
// pulse, whatever exposure time it holds itself: its chunk says so.
TEST_P(WiredPair, TheRightExposureFollowsTheLeftOne)
{
  HandlePtr<StereoCameraDevice> driver =
    open(GetParam(), "value.ExposureTime = 5000\n", "value.ExposureTime = 9000\n");
  ASSERT_TRUE(driver.Get());
  ASSERT_TRUE(driver->startStreaming());
  std::shared_ptr<RawImagePair> pair = grabPair(*driver);
  ASSERT_TRUE(pair) << logText();
  EXPECT_NEAR(pair->exposureTime, 0.005f, 0.000001f);
  EXPECT_NEAR(floatOf("R", "ChunkExposureTime"), 5000.0, 0.5);
}

// The pair's trigger settings are the left camera's (the right camera
// stays wired to it): mode, source (0 software, 1 the input line),
// activation (0 rising, 1 falling, 2 any edge) and delay.
TEST_P(WiredPair, TriggerSettingsAreTheLeftCamerasAndTheRightOneStaysWired)
{
  HandlePtr<StereoCameraDevice> driver = open(GetParam());
  ASSERT_TRUE(driver.Get());
  ASSERT_TRUE(driver->isTriggerSupported());
  const std::string rightSource = text("R", "TriggerSource");
  driver->setTriggerMode(1);
  EXPECT_EQ(driver->getTriggerMode(), 1);
  EXPECT_EQ(text("L", "TriggerMode"), "On");
  driver->setTriggerSource(1);
  EXPECT_EQ(driver->getTriggerSource(), 1);
  EXPECT_EQ(text("L", "TriggerSource"), GetParam().triggerInput);
  driver->setTriggerSource(0);
  EXPECT_EQ(driver->getTriggerSource(), 0);
  EXPECT_EQ(text("L", "TriggerSource"), "Software");
  const char* const edges[] = {"RisingEdge", "FallingEdge", "AnyEdge"};
  for (int activation : {1, 2, 0}) {
    SCOPED_TRACE(activation);
    driver->setTriggerActivation(activation);
    EXPECT_EQ(driver->getTriggerActivation(), activation);
    EXPECT_EQ(text("L", "TriggerActivation"), edges[activation]);
  }
  driver->setTriggerDelay(12.5f);
  float max = 0;
  EXPECT_FLOAT_EQ(driver->getTriggerDelay(max), 12.5f);
  EXPECT_GT(max, 12.5f);
  driver->setTriggerMode(0);
  EXPECT_EQ(text("L", "TriggerMode"), "Off");
  EXPECT_EQ(text("R", "TriggerMode"), "On");
  EXPECT_EQ(text("R", "TriggerSource"), rightSource);
  EXPECT_EQ(text("R", "TriggerActivation"), "RisingEdge");
}

INSTANTIATE_TEST_SUITE_P(Families, WiredPair, ::testing::Values(kCougar, kFox, kGigE), FamilyName);

class PtpPair : public CameraPairTest, public ::testing::WithParamInterface<Family>
{
};

// The pair's PTP follows the left camera at construction and is switched on
// both cameras; the offset from the master is the larger one of the two.
TEST_P(PtpPair, PtpIsAlignedSwitchedOnBothAndTheLargerOffsetCounts)
{
  HandlePtr<StereoCameraDevice> driver =
    open(GetParam(), "value.PtpEnable = 1\nvalue.PtpOffsetFromMaster = 2\n",
         "value.PtpEnable = 0\nvalue.PtpOffsetFromMaster = -7\n");
  ASSERT_TRUE(driver.Get());
  EXPECT_TRUE(driver->isPtpSupported());
  EXPECT_TRUE(driver->getPtpEnable());
  EXPECT_EQ(text("R", "PtpEnable"), "1");
  EXPECT_EQ(driver->getPtpOffsetFromMaster(), -7);
  driver->setPtpEnable(false);
  EXPECT_FALSE(driver->getPtpEnable());
  EXPECT_EQ(text("L", "PtpEnable"), "0");
  EXPECT_EQ(text("R", "PtpEnable"), "0");
  driver->setPtpEnable(true);
  EXPECT_EQ(text("L", "PtpEnable"), "1");
  EXPECT_EQ(text("R", "PtpEnable"), "1");

  // A pair with PTP off on the left camera switches it off on the right.
  driver = HandlePtr<StereoCameraDevice>();
  driver = open(GetParam(), "value.PtpOffsetFromMaster = -9\n", "value.PtpEnable = 1\nvalue.PtpOffsetFromMaster = 4\n");
  ASSERT_TRUE(driver.Get());
  EXPECT_FALSE(driver->getPtpEnable());
  EXPECT_EQ(text("R", "PtpEnable"), "0");
  EXPECT_EQ(driver->getPtpOffsetFromMaster(), -9);
}

// With PTP the cameras share one clock, and a pair whose images lie more
// than 10 ms apart is warned of (and delivered all the same); without PTP
// the clocks are unrelated and nothing is warned.
TEST_P(PtpPair, TimestampsMoreThanTenMillisecondsApartAreWarnedOnlyWithPtp)
{
  struct Case
  {
    const char* ptp;
    const char* rightStart;
    bool warned;
  };
  for (const Case& c : {Case{"1", "10000000", false}, Case{"1", "10000001", true}, Case{"0", "50000000", false}}) {
    SCOPED_TRACE(std::string(c.ptp) + " " + c.rightStart);
    const std::string both =
      std::string("value.PtpEnable = ") + c.ptp + "\ntimestampStart = 0\ntimestampStep = 40000000\n";
    HandlePtr<StereoCameraDevice> driver = open(GetParam(), both, both + "timestampStart = " + c.rightStart + "\n");
    ASSERT_TRUE(driver.Get());
    logger.reset();
    std::remove(logFile.c_str());
    startLog("3");
    ASSERT_TRUE(driver->startStreaming());
    ASSERT_TRUE(grabPair(*driver)) << logText();
    EXPECT_EQ(logCount("Timestamp of corresponding images differs by ") > 0, c.warned) << logText();
  }
}

INSTANTIATE_TEST_SUITE_P(Families, PtpPair, ::testing::Values(kCougar, kGigE), FamilyName);

// A mismatch between the cameras (frame counters far apart, timestamps that
// never meet) restarts both cameras' acquisition from the grab.
struct Mismatch
{
  Family family;
  const char* right;
};

void PrintTo(const Mismatch& m, std::ostream* out) { *out << m.family.name; }

class MismatchedPair : public CameraPairTest, public ::testing::WithParamInterface<Mismatch>
{
};

TEST_P(MismatchedPair, AMismatchRestartsBothCameras)
{
  HandlePtr<StereoCameraDevice> driver = open(GetParam().family, "", GetParam().right);
  ASSERT_TRUE(driver.Get());
  ASSERT_TRUE(driver->startStreaming());
  EXPECT_EQ(sim("command:L:AcquisitionStart"), 1);
  EXPECT_EQ(sim("command:R:AcquisitionStart"), 1);
  EXPECT_EQ(driver->grabImagePair(), nullptr);
  EXPECT_EQ(sim("command:L:AcquisitionStart"), 2) << logText();
  EXPECT_EQ(sim("command:R:AcquisitionStart"), 2);
  EXPECT_EQ(sim("command:L:AcquisitionStop"), 1);
  EXPECT_EQ(sim("command:R:AcquisitionStop"), 1);
}

INSTANTIATE_TEST_SUITE_P(Families, MismatchedPair,
                         ::testing::Values(Mismatch{kGigE, "counterOffset = 1000\n"},
                                           Mismatch{kUsb, "timestampSkew = 10000000000\n"}),
                         [](const ::testing::TestParamInfo<Mismatch>& info) { return std::string(info.param.family.name); });

class GigEVisionPair : public CameraPairTest, public ::testing::WithParamInterface<Family>
{
};

// The link throughput limit set through the driver is shared by both
// cameras: each gets half of it.
TEST_P(GigEVisionPair, TheLinkThroughputLimitIsSharedByBothCameras)
{
  HandlePtr<StereoCameraDevice> driver = open(GetParam());
  ASSERT_TRUE(driver.Get());
  ASSERT_TRUE(driver->isLinkThroughputLimitSupported());
  driver->setLinkThroughputLimit(100000000u);
  EXPECT_EQ(text("L", "DeviceLinkThroughputLimit"), "50000000");
  EXPECT_EQ(text("R", "DeviceLinkThroughputLimit"), "50000000");
  uint32_t lo = 0;
  uint32_t hi = 0;
  EXPECT_EQ(driver->getLinkThroughputLimit(lo, hi), 100000000u);
}

// A consumer that comes late gets the newest of the left frames that wait:
// with three frames triggered and delivered, the pair is the third one.
TEST_P(GigEVisionPair, ALateGrabGetsTheNewestWaitingFrame)
{
  const std::string clock = "timestampStart = 0\ntimestampStep = 1000\n";
  HandlePtr<StereoCameraDevice> driver = open(GetParam(), clock, clock);
  ASSERT_TRUE(driver.Get());
  driver->setTriggerSource(0);
  driver->setTriggerMode(1);
  ASSERT_TRUE(driver->startStreaming());
  for (int i = 0; i < 3; ++i)
    driver->triggerSoftware();
  const std::shared_ptr<qzg::Stream> stream = camera(cameras, "L")->getStreams().at(0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (stream->getNumAwaitDelivery() < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(stream->getNumAwaitDelivery(), 3u);
  std::shared_ptr<RawImagePair> pair = driver->grabImagePair();
  ASSERT_TRUE(pair) << logText();
  // Frame k has the timestamp (k - 1) * 1000.
  EXPECT_EQ(pair->timestamp, 2000u);
}

// The packet delay set through a driver that offers the network settings
// (mvBlueCOUGAR) reaches both cameras; the ace 2 GigE pair offers none and
// answers 0.
TEST_P(GigEVisionPair, ThePacketDelayReachesBothCamerasWhereOffered)
{
  HandlePtr<StereoCameraDevice> driver = open(GetParam());
  ASSERT_TRUE(driver.Get());
  ASSERT_EQ(driver->isGevSupported(), GetParam().networkSettings);
  driver->setPacketDelay(1234);
  int lo = 7;
  int hi = 7;
  if (!GetParam().networkSettings) {
    EXPECT_EQ(driver->getPacketDelay(lo, hi), 0);
    return;
  }
  EXPECT_EQ(text("L", "GevSCPD"), "1234");
  EXPECT_EQ(text("R", "GevSCPD"), "1234");
  EXPECT_EQ(driver->getPacketDelay(lo, hi), 1234);
}

INSTANTIATE_TEST_SUITE_P(Families, GigEVisionPair, ::testing::Values(kCougar, kGigE), FamilyName);

// The mvBlueFOX3 pair's timestamps are host real time, not the camera's
// clock, which starts near zero.
TEST_F(CameraPairTest, FoxPairTimestampsAreHostTime)
{
  HandlePtr<StereoCameraDevice> driver = open(kFox);
  ASSERT_TRUE(driver.Get());
  ASSERT_TRUE(driver->startStreaming());
  const uint64_t before = RealTimeNs();
  std::shared_ptr<RawImagePair> pair = grabPair(*driver);
  const uint64_t after = RealTimeNs();
  ASSERT_TRUE(pair) << logText();
  // Exposed no earlier than the start, no later than the grab's end; the
  // offset is measured to better than the latch's own span.
  EXPECT_GT(pair->timestamp, before - 5000000000ull);
  EXPECT_LT(pair->timestamp, after + 5000000000ull);
}

// An ace 2 USB pair whose clocks cannot be latched within half a frame
// period gives no offsets: its time stays the camera's.
TEST_F(CameraPairTest, UsbSlowLatchGivesNoOffsets)
{
  HandlePtr<StereoCameraDevice> driver = open(kUsb, "latchDelay = 40\n", "latchDelay = 40\n");
  ASSERT_TRUE(driver.Get());
  ASSERT_TRUE(driver->startStreaming());
  startLog("6");
  EXPECT_EQ(driver->grabImagePair(), nullptr);
  EXPECT_GE(logCount("Cannot determine camera to host time offset, because accuracy is "), 1u) << logText();
  // The left camera's clock: the host's monotonic clock plus one second,
  // far from real time.
  const uint64_t latched = driver->getTimestampLatchValue();
  EXPECT_LT(latched, RealTimeNs() / 2);
}

// The ace 2 GigE pair's output status bits: bit 0 from the left camera's
// output line 3, bit 1 from the right camera's.
TEST_F(CameraPairTest, GigEOutputStatusBitsComeFromEachCamerasLine)
{
  struct Case
  {
    int left;
    int right;
    uint32_t bits;
  };
  // Sources 0 and 1: user outputs 1 (low) and 2 (high).
  for (const Case& c : {Case{1, 0, 1u}, Case{0, 1, 2u}}) {
    SCOPED_TRACE(c.bits);
    HandlePtr<StereoCameraDevice> driver = open(kGigE);
    ASSERT_TRUE(driver.Get());
    driver->setLineSource(0, c.left);
    driver->setLineSource(1, c.right);
    ASSERT_TRUE(driver->startStreaming());
    std::shared_ptr<RawImagePair> pair = grabPair(*driver);
    ASSERT_TRUE(pair) << logText();
    EXPECT_EQ(pair->lineStatusAll & 3u, c.bits);
  }
}

} // namespace
