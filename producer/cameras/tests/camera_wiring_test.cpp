// The wired camera pairs as the cameras behave: the right camera of a
// MATRIX VISION or ace 2 GigE pair exposes at the edge its trigger set-up
// selects for as long as the line stays at the level it leads to; the host's
// link speed sets the cameras' throughput limits; the packet size the cameras
// settle on when their streams start is the one reported.
#include <cameras/basler/device_tag_ba_ace2_gige.h>
#include <cameras/basler/stereo_camera_ba_ace2_gige.h>
#include <cameras/genicam/stereo_camera_genicam.h>
#include <cameras/matrixvision/device_tag_mvbluecougar.h>
#include <cameras/matrixvision/stereo_camera_mvbluecougar.h>

#include "basler_fixture.h"
#include <support/mv_pair_fixture.h>

#include <records/raw_image_pair.h>
#include <qzg/qzg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

namespace {

// Host link speeds (Mbit/s) of named interfaces, in a folder the drivers read
// while the object lives.
class HostLinks
{
public:
  HostLinks(const std::string& folder, const std::vector<std::pair<std::string, int>>& speeds)
    : root(folder + "/net/")
  {
    for (const auto& s : speeds) {
      std::filesystem::create_directories(root + s.first);
      std::ofstream(root + s.first + "/speed") << s.second << "\n";
    }
    StereoCameraGenICam::setNetClassRoot(root);
  }
  ~HostLinks() { StereoCameraGenICam::setNetClassRoot(std::string()); }
  HostLinks(const HostLinks&) = delete;
  HostLinks& operator=(const HostLinks&) = delete;

private:
  std::string root;
};

double floatOf(const std::shared_ptr<qzg::Device>& camera, const char* name)
{
  return qzg::getFloat(camera->getRemoteNodeMap(), name, nullptr, nullptr, true);
}

int64_t intOf(const std::shared_ptr<qzg::Device>& camera, const char* name)
{
  return qzg::getInteger(camera->getRemoteNodeMap(), name, nullptr, nullptr, true);
}

// A change of one camera's trigger wiring after the driver set the pair up.
struct WiringChange
{
  const char* what;
  bool onLeft;
  const char* line; // "LineSelector" entry whose inverter is set, or null
  const char* activation; // the right camera's "TriggerActivation", or null
};

void PrintTo(const WiringChange& c, std::ostream* out) { *out << c.what; }

class MVWiringTest : public qzcamtest::MVPairTest, public ::testing::WithParamInterface<WiringChange>
{
protected:
  HandlePtr<StereoCameraDevice> open(const std::string& left = std::string(), const std::string& right = std::string())
  {
    writePair(true, left, right);
    cameras = allCameras();
    std::vector<HandlePtr<DeviceTagQZST>> tags = discoverMVBlueCougarPairs(cameras);
    EXPECT_EQ(tags.size(), 1u);
    return tags.empty() ? HandlePtr<StereoCameraDevice>() : tags[0]->createDevice();
  }
};

class MVLinkTest : public MVWiringTest
{
};

// The right camera exposes for the left camera's exposure, whatever its own
// exposure time says.
TEST_F(MVLinkTest, TheRightCameraExposesForTheLeftCamerasPulse)
{
  HandlePtr<StereoCameraDevice> driver = open();
  ASSERT_TRUE(driver.Get());
  driver->setExposureTime(0.002f);
  qzg::setFloat(camera(cameras, "R")->getRemoteNodeMap(), "ExposureTime", 9000.0, true);
  ASSERT_TRUE(driver->startStreaming());
  ASSERT_TRUE(grabPair(*driver)) << logText();
  EXPECT_NEAR(floatOf(camera(cameras, "R"), "ChunkExposureTime"), 2000.0, 0.5);
  EXPECT_NEAR(floatOf(camera(cameras, "L"), "ChunkExposureTime"), 2000.0, 0.5);
}

// With the edge or a line turned over, the right camera exposes between the
// pulses instead, so it no longer follows the left one.
TEST_P(MVWiringTest, AnotherEdgeOrAnInvertedLineExposesOtherwise)
{
  const WiringChange& c = GetParam();
  HandlePtr<StereoCameraDevice> driver = open();
  ASSERT_TRUE(driver.Get());
  driver->setExposureTime(0.002f);
  const qzg::NodeMapPtr nodes = camera(cameras, c.onLeft ? "L" : "R")->getRemoteNodeMap();
  if (c.line) {
    qzg::setEnum(nodes, "LineSelector", c.line, true);
    qzg::setBoolean(nodes, "LineInverter", true, true);
  }
  if (c.activation)
    qzg::setEnum(nodes, "TriggerActivation", c.activation, true);
  ASSERT_TRUE(driver->startStreaming());
  ASSERT_TRUE(grabPair(*driver)) << logText();
  EXPECT_GT(std::abs(floatOf(camera(cameras, "R"), "ChunkExposureTime") - 2000.0), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Changes, MVWiringTest,
                         ::testing::Values(WiringChange{"RightFallingEdge", false, nullptr, "FallingEdge"},
                                           WiringChange{"RightInputInverted", false, "Line4", nullptr},
                                           WiringChange{"LeftOutputInverted", true, "Line0", nullptr}),
                         [](const ::testing::TestParamInfo<WiringChange>& info) { return std::string(info.param.what); });

// Two 100 Mbit/s host links carry 25 MB/s, less than the cameras' own 250
// MB/s: each camera is held to 45 % of it.
TEST_F(MVLinkTest, ASlowerHostLinkLimitsBothCameras)
{
  HostLinks links(dir, {{"simmv0", 100}, {"simmv1", 100}});
  HandlePtr<StereoCameraDevice> driver = open();
  ASSERT_TRUE(driver.Get());
  EXPECT_EQ(driver->getLinkSpeed(), 25000000u);
  for (const char* id : {"L", "R"}) {
    EXPECT_EQ(qzg::getEnum(camera(cameras, id)->getRemoteNodeMap(), "DeviceLinkThroughputLimitMode", true), "On")
      << id;
    EXPECT_EQ(intOf(camera(cameras, id), "DeviceLinkThroughputLimit"), 11250000) << id;
  }
  EXPECT_TRUE(driver->getLinkThroughputLimitMode());
  // The packet delay spreads both cameras' packets alike.
  driver->setPacketDelay(500);
  for (const char* id : {"L", "R"})
    EXPECT_EQ(intOf(camera(cameras, id), "GevSCPD"), 500) << id;
}

// A host link faster than the cameras leaves their limits alone; the pair
// is as fast as its two cameras together.
TEST_F(MVLinkTest, AFasterHostLinkLeavesTheLimitsOff)
{
  HostLinks links(dir, {{"simmv0", 10000}, {"simmv1", 10000}});
  HandlePtr<StereoCameraDevice> driver = open("", "value.DeviceLinkSpeed = 100000000\n");
  ASSERT_TRUE(driver.Get());
  EXPECT_EQ(driver->getLinkSpeed(), 225000000u);
  for (const char* id : {"L", "R"})
    EXPECT_EQ(qzg::getEnum(camera(cameras, id)->getRemoteNodeMap(), "DeviceLinkThroughputLimitMode", true), "Off")
      << id;
}

// The cameras settle on their packet sizes as their streams send the first
// frame, behind the node maps' cached values: the pair reports the smaller
// one.
TEST_F(MVLinkTest, ThePacketSizeIsTheSmallerOneTheCamerasSettledOn)
{
  for (const auto& c : {std::make_pair(8000, 7000), std::make_pair(6000, 9000)}) {
    HandlePtr<StereoCameraDevice> driver =
      open("packetSize = " + std::to_string(c.first) + "\n", "packetSize = " + std::to_string(c.second) + "\n");
    ASSERT_TRUE(driver.Get());
    EXPECT_EQ(driver->getPacketSize(), 1500);
    const int64_t settledL = simCount("packetSizeSettled:L");
    const int64_t settledR = simCount("packetSizeSettled:R");
    ASSERT_TRUE(driver->startStreaming());
    for (const char* id : {"L", "R"})
      EXPECT_EQ(
        qzg::getInteger(camera(cameras, id)->getRemoteNodeMap(), "GevSCPSPacketSize", nullptr, nullptr, true), 1500);
    // Until both cameras have sent their first frame (at most 5 s).
    for (int i = 0; i < 5000 && (simCount("packetSizeSettled:L") == settledL ||
                                 simCount("packetSizeSettled:R") == settledR);
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(simCount("packetSizeSettled:L"), settledL + 1);
    ASSERT_EQ(simCount("packetSizeSettled:R"), settledR + 1);
    EXPECT_EQ(driver->getPacketSize(), std::min(c.first, c.second));
    driver->stopStreaming();
  }
}

class BaslerWiringTest : public qztest::BaslerPairTest, public ::testing::WithParamInterface<WiringChange>
{
protected:
  std::unique_ptr<StereoCameraBAAce2GigE> open(const std::string& leftLines = std::string(),
                                               const std::string& rightLines = std::string())
  {
    makeBaslerPair("GEV", "a2A2448-23gmBAS", "ace2gige", "value.Width = 64\nvalue.Height = 48\n" + leftLines,
                   "value.Width = 64\nvalue.Height = 48\n" + rightLines);
    DeviceTagBAAce2GigE tag(left, right, "", false);
    return std::make_unique<StereoCameraBAAce2GigE>(tag, left, right, false);
  }
};

class BaslerLinkTest : public BaslerWiringTest
{
};

TEST_F(BaslerLinkTest, TheRightCameraExposesForTheLeftCamerasPulse)
{
  auto driver = open();
  driver->setExposureTime(0.003f);
  qzg::setFloat(right->getRemoteNodeMap(), "ExposureTime", 9000.0, true);
  ASSERT_TRUE(driver->startStreaming());
  ASSERT_NE(grabPair(*driver), nullptr);
  EXPECT_NEAR(floatOf(right, "ChunkExposureTime"), 3000.0, 0.5);
  EXPECT_NEAR(floatOf(left, "ChunkExposureTime"), 3000.0, 0.5);
}

TEST_P(BaslerWiringTest, AnotherEdgeOrAnInvertedLineExposesOtherwise)
{
  const WiringChange& c = GetParam();
  auto driver = open();
  driver->setExposureTime(0.003f);
  const qzg::NodeMapPtr nodes = (c.onLeft ? left : right)->getRemoteNodeMap();
  if (c.line) {
    qzg::setEnum(nodes, "LineSelector", c.line, true);
    qzg::setBoolean(nodes, "LineInverter", true, true);
  }
  if (c.activation)
    qzg::setEnum(nodes, "TriggerActivation", c.activation, true);
  ASSERT_TRUE(driver->startStreaming());
  ASSERT_NE(grabPair(*driver), nullptr);
  EXPECT_GT(std::abs(floatOf(right, "ChunkExposureTime") - 3000.0), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Changes, BaslerWiringTest,
                         ::testing::Values(WiringChange{"RightFallingEdge", false, nullptr, "FallingEdge"},
                                           WiringChange{"RightInputInverted", false, "Line2", nullptr},
                                           WiringChange{"LeftOutputInverted", true, "Line2", nullptr}),
                         [](const ::testing::TestParamInfo<WiringChange>& info) { return std::string(info.param.what); });

// One 400 Mbit/s host link carries 50 MB/s for both cameras, each limited to
// half of it.
TEST_F(BaslerLinkTest, ASlowerHostLinkLimitsBothCamerasToHalfOfIt)
{
  HostLinks links(dir, {{"if0", 400}});
  auto driver = open();
  EXPECT_EQ(driver->getLinkSpeed(), 50000000u);
  EXPECT_EQ(intOf(left, "DeviceLinkThroughputLimit"), 25000000);
  EXPECT_EQ(intOf(right, "DeviceLinkThroughputLimit"), 25000000);
  uint32_t lo = 0;
  uint32_t hi = 0;
  EXPECT_EQ(driver->getLinkThroughputLimit(lo, hi), 50000000u);
}

// Both cameras share one 50 MB/s link: held to half of it each, the pair's
// megabyte frames arrive complete.
TEST_F(BaslerLinkTest, BothCamerasFitTheSharedLinkTogether)
{
  HostLinks links(dir, {{"if0", 400}});
  const std::string size = "value.Width = 1024\nvalue.Height = 1024\n";
  list = cameras("GEV", "linkSpeed = 50000000\n" +
                          camera("camL", "a2A2448-23gmBAS", "L1", "stereoL", "ace2gige", size) +
                          camera("camR", "a2A2448-23gmBAS", "R1", "stereoR", "ace2gige", "triggeredBy = camL\n" + size));
  left = find(list, "camL");
  right = find(list, "camR");
  DeviceTagBAAce2GigE tag(left, right, "", false);
  auto driver = std::make_unique<StereoCameraBAAce2GigE>(tag, left, right, false);
  qztest::DriverLog log("3");
  ASSERT_TRUE(driver->startStreaming());
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(grabPair(*driver, 3), nullptr) << log.text();
  EXPECT_EQ(log.count("BAAce2GigE", "ERROR", "Skipping incomplete buffer"), 0);
}

TEST_F(BaslerLinkTest, AFasterHostLinkKeepsTheCamerasLimits)
{
  HostLinks links(dir, {{"if0", 10000}});
  auto driver = open();
  EXPECT_EQ(driver->getLinkSpeed(), 250000000u);
  EXPECT_EQ(intOf(left, "DeviceLinkThroughputLimit"), 125000000);
  EXPECT_EQ(intOf(right, "DeviceLinkThroughputLimit"), 125000000);
}

// With PTP both cameras follow the master's clock and report "Slave"; a
// camera with PTP off keeps its own clock, 5 s from the other's, and the
// driver warns of the pairs' distant timestamps.
TEST_F(BaslerLinkTest, WithPtpBothCamerasShareOneClock)
{
  for (bool rightOff : {false, true}) {
    SCOPED_TRACE(rightOff ? "right camera off" : "both on");
    qztest::DriverLog log("3");
    auto driver = open("clock = host\n", "clock = host\nclockOffset = 5000000000\n");
    EXPECT_EQ(driver->getPtpStatus(), 2);
    driver->setPtpEnable(true);
    if (rightOff)
      qzg::setBoolean(right->getRemoteNodeMap(), "PtpEnable", false, true);
    EXPECT_EQ(driver->getPtpStatus(), 8);
    EXPECT_EQ(qzg::getEnum(right->getRemoteNodeMap(), "PtpStatus", true), rightOff ? "Disabled" : "Slave");
    ASSERT_TRUE(driver->startStreaming());
    ASSERT_NE(grabPair(*driver), nullptr);
    EXPECT_EQ(log.count("BAAce2GigE", "WARN", "Timestamp of corresponding images differs by ") > 0, rightOff)
      << log.text();
    driver.reset();
    release();
  }
}

} // namespace
