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
#include <tuple>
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

// One wired family as these tests drive it: the exposure time set through
// the driver, and the lines that wire the right camera's trigger input to
// the left camera's output.
struct WiredFamily
{
  const char* name;
  bool cougar; // mvBlueCOUGAR (on two interfaces of its own), else ace 2 GigE (one shared)
  float exposure;
  const char* rightInput;
  const char* leftOutput;
  int grabs; // grabs a test tries for its pair
};

const WiredFamily kMVCougar{"mvBlueCOUGAR", true, 0.002f, "Line4", "Line0", 10};
const WiredFamily kAce2GigE{"ace2GigE", false, 0.003f, "Line2", "Line2", 20};

void PrintTo(const WiredFamily& f, std::ostream* out) { *out << f.name; }

// The pair "stereo" of each family, its driver built by discovery.
class WiredPairTest : public qzcamtest::MVPairTest
{
protected:
  HandlePtr<StereoCameraDevice> open(const WiredFamily& f, const std::string& left = std::string(),
                                     const std::string& right = std::string())
  {
    if (f.cougar)
      writePair(true, left, right);
    else
      writeAce2GigEPair(left, right);
    cameras = allCameras();
    std::vector<HandlePtr<DeviceTagQZST>> tags =
      f.cougar ? discoverMVBlueCougarPairs(cameras) : discoverBAAce2GigEPairs(cameras);
    EXPECT_EQ(tags.size(), 1u);
    return tags.empty() ? HandlePtr<StereoCameraDevice>() : tags[0]->createDevice();
  }

  std::shared_ptr<qzg::Device> left() { return camera(cameras, "L"); }
  std::shared_ptr<qzg::Device> right() { return camera(cameras, "R"); }

private:
  // Two monochrome ace 2 GigE cameras on the one interface "if0", the right
  // one's trigger input wired to the left one.
  void writeAce2GigEPair(const std::string& left, const std::string& right)
  {
    cameras.clear();
    qzg::System::clearSystems();
    const std::string camera = "vendor = Basler\nmodel = a2A2448-23gmBAS\nfeatures = standard chunks files ace2gige\n"
                               "value.Width = 64\nvalue.Height = 48\n";
    writeConfig("[producer]\ntltype = GEV\n[interface if0]\n[camera L]\nserial = L1\nuserName = stereoL\n" + camera +
                left + "\n[camera R]\nserial = R1\nuserName = stereoR\ntriggeredBy = L\n" + camera + right + "\n");
  }
};

class WiredFamilyTest : public WiredPairTest, public ::testing::WithParamInterface<WiredFamily>
{
};

std::string FamilyName(const ::testing::TestParamInfo<WiredFamily>& info) { return info.param.name; }

// The right camera exposes for the left camera's exposure, whatever its own
// exposure time says.
TEST_P(WiredFamilyTest, TheRightCameraExposesForTheLeftCamerasPulse)
{
  const WiredFamily& f = GetParam();
  HandlePtr<StereoCameraDevice> driver = open(f);
  ASSERT_TRUE(driver.Get());
  driver->setExposureTime(f.exposure);
  qzg::setFloat(right()->getRemoteNodeMap(), "ExposureTime", 9000.0, true);
  ASSERT_TRUE(driver->startStreaming());
  ASSERT_TRUE(grabPair(*driver, f.grabs)) << logText();
  EXPECT_NEAR(floatOf(right(), "ChunkExposureTime"), f.exposure * 1e6, 0.5);
  EXPECT_NEAR(floatOf(left(), "ChunkExposureTime"), f.exposure * 1e6, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Families, WiredFamilyTest, ::testing::Values(kMVCougar, kAce2GigE), FamilyName);

// A change of one camera's trigger wiring after the driver set the pair up:
// the right camera's edge, or the inverter of the right camera's input or
// of the left camera's output.
struct WiringChange
{
  const char* what;
  bool onLeft;
  bool invertsLine; // the inverter of the family's wired line on that camera
  const char* activation; // the right camera's "TriggerActivation", or null
};

void PrintTo(const WiringChange& c, std::ostream* out) { *out << c.what; }

const WiringChange kWiringChanges[] = {{"RightFallingEdge", false, false, "FallingEdge"},
                                       {"RightInputInverted", false, true, nullptr},
                                       {"LeftOutputInverted", true, true, nullptr}};

class WiringChangeTest : public WiredPairTest,
                         public ::testing::WithParamInterface<std::tuple<WiredFamily, WiringChange>>
{
};

// With the edge or a line turned over, the right camera exposes between the
// pulses instead, so it no longer follows the left one.
TEST_P(WiringChangeTest, AnotherEdgeOrAnInvertedLineExposesOtherwise)
{
  const WiredFamily& f = std::get<0>(GetParam());
  const WiringChange& c = std::get<1>(GetParam());
  HandlePtr<StereoCameraDevice> driver = open(f);
  ASSERT_TRUE(driver.Get());
  driver->setExposureTime(f.exposure);
  const qzg::NodeMapPtr nodes = (c.onLeft ? left() : right())->getRemoteNodeMap();
  if (c.invertsLine) {
    qzg::setEnum(nodes, "LineSelector", c.onLeft ? f.leftOutput : f.rightInput, true);
    qzg::setBoolean(nodes, "LineInverter", true, true);
  }
  if (c.activation)
    qzg::setEnum(nodes, "TriggerActivation", c.activation, true);
  ASSERT_TRUE(driver->startStreaming());
  ASSERT_TRUE(grabPair(*driver, f.grabs)) << logText();
  EXPECT_GT(std::abs(floatOf(right(), "ChunkExposureTime") - f.exposure * 1e6), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Changes, WiringChangeTest,
                         ::testing::Combine(::testing::Values(kMVCougar, kAce2GigE),
                                            ::testing::ValuesIn(kWiringChanges)),
                         [](const ::testing::TestParamInfo<std::tuple<WiredFamily, WiringChange>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).what;
                         });

// A host link speed and what the pair makes of it: the link speed the
// driver reports and the throughput limits of both cameras.
struct HostLinkCase
{
  const char* name;
  WiredFamily family;
  std::vector<std::pair<std::string, int>> links; // Mbit/s of the interfaces the cameras are on
  std::string right; // further lines of the right camera
  uint64_t linkSpeed;
  const char* cameraLimitMode; // both cameras' "DeviceLinkThroughputLimitMode", or null: not looked at
  int64_t cameraLimit; // both cameras' "DeviceLinkThroughputLimit", or 0: not looked at
  int driverLimitMode; // getLinkThroughputLimitMode 1 or 0, or -1: not looked at
  uint32_t driverLimit; // getLinkThroughputLimit, or 0: not looked at
  int packetDelay; // set through the driver, reaching both cameras alike; 0: not set
};

void PrintTo(const HostLinkCase& c, std::ostream* out) { *out << c.name; }

const HostLinkCase kHostLinks[] = {
  // Two 100 Mbit/s host links carry 25 MB/s, less than the cameras' own 250
  // MB/s: each camera is held to 45 % of it, and the packet delay spreads
  // both cameras' packets alike.
  {"mvBlueCOUGAR_ASlowerHostLinkLimitsBothCameras", kMVCougar, {{"simmv0", 100}, {"simmv1", 100}}, "", 25000000u,
   "On", 11250000, 1, 0, 500},
  // A host link faster than the cameras leaves their limits alone; the pair
  // is as fast as its two cameras together.
  {"mvBlueCOUGAR_AFasterHostLinkLeavesTheLimitsOff", kMVCougar, {{"simmv0", 10000}, {"simmv1", 10000}},
   "value.DeviceLinkSpeed = 100000000\n", 225000000u, "Off", 0, -1, 0, 0},
  // One 400 Mbit/s host link carries 50 MB/s for both cameras, each limited
  // to half of it.
  {"ace2GigE_ASlowerHostLinkLimitsBothCamerasToHalfOfIt", kAce2GigE, {{"if0", 400}}, "", 50000000u, nullptr,
   25000000, -1, 50000000u, 0},
  // A faster one keeps the cameras' own limits.
  {"ace2GigE_AFasterHostLinkKeepsTheCamerasLimits", kAce2GigE, {{"if0", 10000}}, "", 250000000u, nullptr, 125000000,
   -1, 0, 0},
};

class HostLinkTest : public WiredPairTest, public ::testing::WithParamInterface<HostLinkCase>
{
};

TEST_P(HostLinkTest, TheHostLinkSetsTheCamerasLimits)
{
  const HostLinkCase& c = GetParam();
  HostLinks links(dir, c.links);
  HandlePtr<StereoCameraDevice> driver = open(c.family, "", c.right);
  ASSERT_TRUE(driver.Get());
  EXPECT_EQ(driver->getLinkSpeed(), c.linkSpeed);
  for (const char* id : {"L", "R"}) {
    SCOPED_TRACE(id);
    if (c.cameraLimitMode) {
      EXPECT_EQ(qzg::getEnum(camera(cameras, id)->getRemoteNodeMap(), "DeviceLinkThroughputLimitMode", true),
                c.cameraLimitMode);
    }
    if (c.cameraLimit) {
      EXPECT_EQ(intOf(camera(cameras, id), "DeviceLinkThroughputLimit"), c.cameraLimit);
    }
  }
  if (c.driverLimitMode >= 0) {
    EXPECT_EQ(driver->getLinkThroughputLimitMode(), c.driverLimitMode == 1);
  }
  uint32_t lo = 0;
  uint32_t hi = 0;
  if (c.driverLimit) {
    EXPECT_EQ(driver->getLinkThroughputLimit(lo, hi), c.driverLimit);
  }
  if (c.packetDelay) {
    driver->setPacketDelay(c.packetDelay);
    for (const char* id : {"L", "R"})
      EXPECT_EQ(intOf(camera(cameras, id), "GevSCPD"), c.packetDelay) << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostLinkTest, ::testing::ValuesIn(kHostLinks),
                         [](const ::testing::TestParamInfo<HostLinkCase>& info) { return std::string(info.param.name); });

class MVLinkTest : public WiredPairTest
{
protected:
  HandlePtr<StereoCameraDevice> open(const std::string& left = std::string(), const std::string& right = std::string())
  {
    return WiredPairTest::open(kMVCougar, left, right);
  }
};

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
    // Before their streams send anything, both cameras hold what was written.
    for (const char* id : {"L", "R"})
      EXPECT_EQ(
        qzg::getInteger(camera(cameras, id)->getRemoteNodeMap(), "GevSCPSPacketSize", nullptr, nullptr, true), 1500);
    const int64_t settledL = simCount("packetSizeSettled:L");
    const int64_t settledR = simCount("packetSizeSettled:R");
    ASSERT_TRUE(driver->startStreaming());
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

class BaslerLinkTest : public qztest::BaslerPairTest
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

// A camera stamps a frame by its clock at the exposure start, however late
// the host takes the frame: with PTP, the pairs' timestamps lie on the grid
// of the frame period.
TEST_F(BaslerLinkTest, CamerasStampTheirFramesAtTheExposureStart)
{
  auto driver = open("clock = host\n", "clock = host\n");
  driver->setPtpEnable(true);
  driver->setFrameRate(20.0f);
  ASSERT_TRUE(driver->startStreaming());
  std::shared_ptr<GenTLCore::qz_depth_engine::RawImagePair> first = grabPair(*driver);
  ASSERT_NE(first, nullptr);
  uint64_t last = first->timestamp;
  for (int i = 0; i < 3; ++i) {
    std::shared_ptr<GenTLCore::qz_depth_engine::RawImagePair> pair = grabPair(*driver);
    ASSERT_NE(pair, nullptr);
    ASSERT_GT(pair->timestamp, last);
    EXPECT_EQ((pair->timestamp - last) % 50000000u, 0u) << pair->timestamp - last;
    last = pair->timestamp;
  }
}

} // namespace
