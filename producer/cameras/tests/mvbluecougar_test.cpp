#include <cameras/matrixvision/device_tag_mvbluecougar.h>
#include <cameras/matrixvision/stereo_camera_mvbluecougar.h>

#include <support/mv_pair_fixture.h>

#include <gutil/exception.h>
#include <qzg/qzg.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

namespace {

class MVBlueCougarTest : public qzcamtest::MVPairTest
{
protected:
  // The one pair of the configuration and its driver (empty when it cannot
  // be built).
  HandlePtr<StereoCameraDevice> open(const std::string& left = std::string(), const std::string& right = std::string())
  {
    writePair(true, left, right);
    cameras = allCameras();
    std::vector<HandlePtr<DeviceTagQZST>> tags = discoverMVBlueCougarPairs(cameras);
    EXPECT_EQ(tags.size(), 1u);
    return tags.empty() ? HandlePtr<StereoCameraDevice>() : tags[0]->createDevice();
  }

  std::unique_ptr<StereoCameraMVBlueCougar> openReduced(const std::string& left)
  {
    writePair(true, left);
    cameras = allCameras();
    std::vector<HandlePtr<DeviceTagQZST>> tags = discoverMVBlueCougarPairs(cameras);
    auto* tag = dynamic_cast<DeviceTagMVBlueCougar*>(tags.at(0).Get());
    return std::make_unique<StereoCameraMVBlueCougar>(*tag, camera(cameras, "L"), camera(cameras, "R"), 2, false);
  }
};

const char* const kCalibration = "camera.0.A=[1000 0 640; 0 1000 480; 0 0 1]\n"
                                 "camera.0.height=961\ncamera.0.width=1281\n"
                                 "camera.1.A=[1000 0 641; 0 1000 481; 0 0 1]\n"
                                 "camera.1.T=[-0.16 0 0]\n";

} // namespace

// The right camera exposes at every pulse of the left camera's exposure
// output, so the left count of exposure ends plus one meets the right count
// of pulses; pairs come with the left chunk values, in colour at full size.
TEST_F(MVBlueCougarTest, PairsFollowTheWiredCounters)
{
  startLog("6");
  HandlePtr<StereoCameraDevice> driver = open("value.Gain = 3.5\n", "value.Gain = 3.5\n");
  ASSERT_TRUE(driver.Get());
  EXPECT_EQ(driver->getDeviceTag()->GetID(), "simmv0,simmv1#L");
  EXPECT_EQ(driver->getDeviceTag()->GetModelName().substr(0, 11), "qz_kelvore ");
  EXPECT_TRUE(driver->isColorCamera());
  driver->setExposureTime(0.002f);
  ASSERT_TRUE(driver->startStreaming());
  uint64_t last = 0;
  for (int i = 0; i < 4; ++i) {
    std::shared_ptr<RawImagePair> pair = driver->grabImagePair();
    ASSERT_TRUE(pair) << logText();
    if (i > 0) {
      EXPECT_GT(pair->timestamp, last);
    }
    last = pair->timestamp;
    EXPECT_FLOAT_EQ(pair->exposureTime, 0.002f);
    EXPECT_FLOAT_EQ(pair->gain, 3.5f);
    EXPECT_FLOAT_EQ(pair->gamma, 0.5f);
    EXPECT_FLOAT_EQ(pair->noise, 1.0f);
    EXPECT_EQ(pair->lineSource, 0u);
    EXPECT_EQ(pair->left->getWidth(), 64);
    EXPECT_EQ(pair->right->getHeight(), 48);
    EXPECT_EQ(pair->left->getDepth(), 3);
  }
  EXPECT_EQ(logCount("Left buffer has frame counter"), 0u);
  driver->stopStreaming();
  EXPECT_FALSE(driver->grabImagePair());
  EXPECT_EQ(logCount("Streaming is not running."), 1u);
}

// A right counter ahead of the left one is not grabbed again: the pair is
// refused and streaming restarts. A lagging right camera is caught up within
// the same call.
TEST_F(MVBlueCougarTest, CounterMismatchRestartsAndLagIsCaughtUp)
{
  startLog("5");
  {
    HandlePtr<StereoCameraDevice> driver = open(std::string(), "counterOffset = 1\n");
    ASSERT_TRUE(driver.Get());
    ASSERT_TRUE(driver->startStreaming());
    const int64_t starts = simCount("command:AcquisitionStart");
    EXPECT_FALSE(driver->grabImagePair());
    EXPECT_EQ(logCount("Left buffer has frame counter 1 and right buffer has frame counter 2. "
                       "Trying to restart streaming."),
              1u)
      << logText();
    EXPECT_EQ(simCount("command:AcquisitionStart"), starts + 2);
  }
  HandlePtr<StereoCameraDevice> driver = open();
  ASSERT_TRUE(driver->startStreaming());
  // Both cameras fill every buffer they have meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  std::shared_ptr<RawImagePair> pair = driver->grabImagePair();
  EXPECT_TRUE(pair) << logText();
  EXPECT_GE(logCount("images from left camera"), 1u) << logText();
  // Frames that found no buffer meanwhile were lost on either camera; a
  // restart brings the counters together again.
  EXPECT_TRUE(grabPair(*driver));
}

// A left camera in trigger mode without triggers gives no pairs and says
// nothing about it.
TEST_F(MVBlueCougarTest, TriggerModeWithoutTriggerIsSilent)
{
  HandlePtr<StereoCameraDevice> driver = open();
  startLog("6");
  driver->setTriggerSource(0);
  driver->setTriggerMode(1);
  EXPECT_EQ(driver->getTriggerMode(), 1);
  ASSERT_TRUE(driver->startStreaming());
  EXPECT_FALSE(driver->grabImagePair());
  EXPECT_EQ(logCount("Cannot grab"), 0u) << logText();
  driver->triggerSoftware();
  EXPECT_TRUE(grabPair(*driver, 3)) << logText();
}

// Images exposed before or during an output change are dropped; afterwards
// the outputs' sources travel with the pairs, and an output that is high on
// every second exposure shows in every second pair's line status.
TEST_F(MVBlueCougarTest, OutputLineChanges)
{
  HandlePtr<StereoCameraDevice> driver = open("frameInterval = 60\n", "frameInterval = 60\n");
  startLog("5");
  ASSERT_TRUE(driver->startStreaming());
  ASSERT_TRUE(grabPair(*driver));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  driver->setLineSource(0, 2);
  driver->setLineSource(1, 3);
  EXPECT_EQ(driver->getLineSource(1), 3);
  std::shared_ptr<RawImagePair> pair = grabPair(*driver);
  ASSERT_TRUE(pair);
  EXPECT_GE(logCount("Image skipped due to io-reconfiguration"), 1u) << logText();
  std::set<uint32_t> statuses;
  for (int i = 0; i < 6; ++i) {
    pair = grabPair(*driver);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->lineSource, 2u + 3u * 256u);
    statuses.insert(pair->lineStatusAll & 7u);
  }
  EXPECT_EQ(statuses, (std::set<uint32_t>{1u, 3u}));
}

// The sequencer cycles its sets' exposure times on the left camera; the
// right camera exposes for the width of each pulse.
TEST_F(MVBlueCougarTest, SequencerCyclesTheSeries)
{
  HandlePtr<StereoCameraDevice> driver = open();
  driver->setExposureTime(0.001f);
  EXPECT_EQ(driver->initHdrSequence(), 3);
  float min = 0;
  float max = 0;
  // The exposure time of before is back.
  EXPECT_NEAR(driver->getExposureTime(min, max), 0.001f, 1e-6f);
  ASSERT_TRUE(driver->startStreaming());
  driver->enableSequencer();
  EXPECT_TRUE(driver->isSequencerEnabled());
  std::vector<float> exposures;
  for (int i = 0; i < 6; ++i) {
    std::shared_ptr<RawImagePair> pair = grabPair(*driver);
    ASSERT_TRUE(pair);
    exposures.push_back(pair->exposureTime);
  }
  // Every set's exposure time comes round (a late grab may skip an image).
  std::set<int> microseconds;
  for (float e : exposures)
    microseconds.insert(static_cast<int>(std::lround(e * 1e6f)));
  EXPECT_EQ(microseconds, (std::set<int>{24000, 3000, 375}));
  driver->disableSequencer(0.002f);
  EXPECT_FALSE(driver->isSequencerEnabled());
  std::shared_ptr<RawImagePair> pair = grabPair(*driver);
  ASSERT_TRUE(pair);
  EXPECT_FLOAT_EQ(pair->exposureTime, 0.002f);
  // No set is one set of 5 ms.
  driver->setSequencerExposures(0, nullptr);
  EXPECT_EQ(simCount("sequencer:0:5000:0"), 1);
}

TEST_F(MVBlueCougarTest, CameraValues)
{
  HandlePtr<StereoCameraDevice> driver =
    open("value.PtpOffsetFromMaster = -5\nvalue.DeviceLinkSpeed = 1000\n", "value.PtpOffsetFromMaster = 3\n");
  EXPECT_EQ(driver->getPtpOffsetFromMaster(), -5);
  float min = 0;
  float max = 0;
  driver->getFrameRate(min, max);
  EXPECT_FLOAT_EQ(max, 9.0f);
  EXPECT_FLOAT_EQ(min, 1.0f);
  EXPECT_EQ(simCount("set:TimerDuration=105555.5547"), 1);
  EXPECT_EQ(driver->getTLType(), 0);
  EXPECT_EQ(driver->getTLVersion(), 0x10002u);
  // No host speed of the simulated interfaces: the cameras' own.
  EXPECT_EQ(driver->getLinkSpeed(), 1000u + 125000000u);
  uint32_t lmin = 0;
  uint32_t lmax = 0;
  EXPECT_EQ(driver->getLinkThroughputLimit(lmin, lmax), 250000000u);
  EXPECT_EQ(lmin, 2000000u);
  EXPECT_EQ(driver->getIPConfiguration(1), 6);
  driver->setUserID("abcdefghijklmnopqrst");
  EXPECT_EQ(qzg::getString(camera(cameras, "L")->getRemoteNodeMap(), "DeviceUserID"), "abcdefghijklmnoL");
  EXPECT_EQ(qzg::getString(camera(cameras, "R")->getRemoteNodeMap(), "DeviceUserID"), "abcdefghijklmnoR");
  EXPECT_EQ(driver->getDeviceTag()->GetUserDefinedName(), "abcdefghijklmno");
  EXPECT_EQ(driver->getPtpStatus(), 2);
  EXPECT_EQ(driver->getWidth(), 64);
}

// The calibration in the left camera's "UserFile": too large files and
// empty ones give none; a pair reduced by 2 halves it and writes it back at
// full size.
TEST_F(MVBlueCougarTest, CalibrationInTheUserFile)
{
  startLog("4");
  {
    HandlePtr<StereoCameraDevice> driver = open("fileBytes.UserFile = 8192\n");
    EXPECT_TRUE(driver->getCalibration().empty());
    EXPECT_EQ(logCount("User file does not contain calibration data"), 1u);
  }
  {
    HandlePtr<StereoCameraDevice> driver = open("file.UserFile = \n");
    EXPECT_TRUE(driver->getCalibration().empty());
    EXPECT_EQ(logCount("Calibration data loaded"), 1u) << logText();
  }
  std::string text = kCalibration;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
    text.replace(at, 1, "\\n");
  std::unique_ptr<StereoCameraMVBlueCougar> driver =
    openReduced("value.WidthMax = 1281\nvalue.HeightMax = 961\nfile.UserFile = " + text + "\n");
  EXPECT_EQ(driver->getWidth(), 641);
  EXPECT_EQ(driver->getHeight(), 481);
  std::string value;
  driver->getCalibration().getString("camera.0.A", value);
  EXPECT_EQ(value, "[500 0 320; 0 500 240; 0 0 1]");
  driver->getCalibration().getString("camera.1.width", value);
  EXPECT_EQ(value, "641");
  // Baseline 160 mm, 641 x 481 pixels of a reduced pair.
  EXPECT_EQ(driver->getDeviceTag()->GetModelName().substr(0, 15), "qz_kelvore 160c");

  gutil::Properties stored = driver->getCalibration();
  stored.putString("camera.0.A", "[600 0 320; 0 600 240; 0 0 1]");
  driver->storeCalibration(stored);
  EXPECT_EQ(driver->getCalibration(), stored);
  const std::string file = qzg::loadFile(camera(cameras, "L")->getRemoteNodeMap(), "UserFile", true);
  EXPECT_NE(file.find("camera.0.A=[1200 0 640; 0 1200 480; 0 0 1]\n"), std::string::npos) << file;
  EXPECT_NE(file.find("camera.0.width=1281\n"), std::string::npos) << file;
  EXPECT_NE(file.find("camera.1.height=961\n"), std::string::npos) << file;
}

// A calibration that does not reach the camera is an error, and the driver
// keeps the one it had.
TEST_F(MVBlueCougarTest, StoringIntoAFileThatFailsThrows)
{
  const std::pair<const char*, const char*> faults[] = {{"feature = FileSelector enum RW value=UserData entries=UserData\n", "Cannot open user file"},
                                                        {"fileFault = writeLimit 10\n", "Cannot write user file"}};
  for (const auto& fault : faults) {
    HandlePtr<StereoCameraDevice> driver = open(fault.first);
    const std::string model = driver->getDeviceTag()->GetModelName();
    gutil::Properties p;
    p.putString("camera.1.T", "[-0.3 0 0]");
    try {
      driver->storeCalibration(p);
      ADD_FAILURE() << "stored with " << fault.first;
    } catch (const gutil::IOException& e) {
      EXPECT_NE(std::string(e.what()).find(fault.second), std::string::npos) << e.what();
    }
    EXPECT_TRUE(driver->getCalibration().empty());
    EXPECT_EQ(driver->getDeviceTag()->GetModelName(), model);
  }
}

// A driver that cannot be built closes both cameras again; a camera without
// node map is reported as such.
TEST_F(MVBlueCougarTest, FailedConstructionClosesTheCameras)
{
  startLog("2");
  const std::pair<const char*, const char*> faults[] = {{"refuseWrite = ExposureMode\n", "ExposureMode"},
                                                        {"url = none\n", "Cannot open nodemap."}};
  for (const auto& fault : faults) {
    writePair(true, std::string(), fault.first);
    cameras = allCameras();
    std::vector<HandlePtr<DeviceTagQZST>> tags = discoverMVBlueCougarPairs(cameras);
    ASSERT_EQ(tags.size(), 1u);
    resetCounts(producer());
    EXPECT_FALSE(tags[0]->createDevice().Get());
    EXPECT_GE(logCount(fault.second), 1u) << logText();
    EXPECT_EQ(simCount("DevOpen"), 0);
    EXPECT_EQ(simCount("IFOpenDevice"), 2);
    EXPECT_EQ(simCount("DevClose"), 2);
  }
}

// Gains 0.01 dB apart or more and incomplete images give no pair.
TEST_F(MVBlueCougarTest, PairsNeedAgreeingGainsAndWholeImages)
{
  const std::pair<const char*, bool> gains[] = {{"gainOffset = 0.004\n", true}, {"gainOffset = 0.01\n", false}};
  for (const auto& g : gains) {
    SCOPED_TRACE(g.first);
    HandlePtr<StereoCameraDevice> driver = open(std::string(), g.first);
    startLog("5");
    ASSERT_TRUE(driver->startStreaming());
    EXPECT_EQ(grabPair(*driver, 3) != nullptr, g.second);
    EXPECT_EQ(logCount("Image skipped, because gain of left and right images differs") > 0, !g.second);
    logger.reset();
  }
  HandlePtr<StereoCameraDevice> driver = open("incompleteEvery = 1\n");
  startLog("2");
  ASSERT_TRUE(driver->startStreaming());
  EXPECT_FALSE(driver->grabImagePair());
  EXPECT_EQ(logCount("Skipping incomplete buffer from left camera"), 1u) << logText();
  EXPECT_EQ(logCount("Cannot grab buffer from left camera."), 1u);
}
