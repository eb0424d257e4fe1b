// The Basler ace 2 GigE pair against simulated cameras: discovery, the
// cameras' set-up, the calibration in "UserData", the frame rate and the
// pairing of images by their frame counters.
#include "basler_fixture.h"

#include <cameras/basler/device_tag_ba_ace2_gige.h>
#include <cameras/basler/stereo_camera_ba_ace2_gige.h>

#include <gutil/exception.h>
#include <records/raw_image_pair.h>
#include <qzg/modules/device.h>
#include <qzg/modules/stream.h>
#include <qzg/nodes/file_access.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using GenTLCore::qz_depth_engine::DeviceTagBAAce2GigE;
using GenTLCore::qz_depth_engine::StereoCameraBAAce2GigE;
using GenTLCore::qz_depth_engine::RawImagePair;

const char* const kColour = "a2A2448-23gcBAS";
const char* const kMono = "a2A2448-23gmBAS";
const char* const kCalibration = "camera.0.A=[1460 0 320; 0 1460 240; 0 0 1]\ncamera.1.T=[-0.1603 0 0]\n";

class BaslerGigETest : public qztest::BaslerPairTest
{
protected:
  // A pair "stereo" of the model.
  void makePair(const std::string& model = kColour, const std::string& leftLines = std::string(),
                const std::string& rightLines = std::string())
  {
    makeBaslerPair("GEV", model, "ace2gige", leftLines, rightLines);
  }

  std::unique_ptr<StereoCameraBAAce2GigE> open(bool monochromeOnly = false)
  {
    DeviceTagBAAce2GigE tag(left, right, monochromeOnly ? "-mono" : "", monochromeOnly);
    return std::make_unique<StereoCameraBAAce2GigE>(tag, left, right, monochromeOnly);
  }
};

TEST_F(BaslerGigETest, ColourPairsAreListedTwiceMonochromePairsOnce)
{
  list = cameras("GEV", camera("c0", "a2A2448-23gcBAS-X", "C0", "colL", "ace2gige") +
                          camera("c1", "a2A2448-23gcBAS-X", "C1", "colR", "ace2gige") +
                          camera("m0", kMono, "M0", "monoL", "ace2gige") + camera("m1", kMono, "M1", "monoR", "ace2gige"));
  const auto tags = GenTLCore::qz_depth_engine::discoverBAAce2GigEPairs(list);
  std::vector<std::pair<std::string, bool>> found;
  for (const auto& t : tags)
    found.emplace_back(t->GetUserDefinedName(), dynamic_cast<DeviceTagBAAce2GigE&>(*t).isMonochromeOnly());
  const std::vector<std::pair<std::string, bool>> expected = {{"col", false}, {"col-mono", true}, {"mono", false}};
  EXPECT_EQ(found, expected);
}

TEST_F(BaslerGigETest, ConstructionWiresTheRightCameraToTheLeftOne)
{
  makePair();
  auto driver = open();
  EXPECT_EQ(feature(right, "TriggerMode"), "On");
  EXPECT_EQ(feature(right, "TriggerSource"), "Line2");
  EXPECT_EQ(feature(right, "ExposureMode"), "TriggerWidth");
  qzg::setEnum(left->getRemoteNodeMap(), "LineSelector", "Line2", true);
  EXPECT_EQ(feature(left, "LineSource"), "ExposureActive");
  EXPECT_EQ(feature(left, "LineMode"), "Output");
  for (const auto& d : {left, right}) {
    EXPECT_EQ(feature(d, "PixelFormat"), "BayerRG8");
    EXPECT_EQ(feature(d, "DeviceLinkThroughputLimitMode"), "On");
    EXPECT_EQ(feature(d, "ChunkModeActive"), "1");
  }
  EXPECT_TRUE(driver->isColorCamera());
  EXPECT_EQ(driver->getTLType(), 0);
  EXPECT_EQ(driver->getTLVersion(), 0x10002u);
  uint32_t lo = 0;
  uint32_t hi = 0;
  driver->getLinkThroughputLimit(lo, hi);
  EXPECT_EQ(hi, 250000000u);
}

TEST_F(BaslerGigETest, MonochromeWhenAskedOrWhenOneCameraRefusesBayer)
{
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse);
    makePair(kColour, "", refuse ? "feature = PixelFormat enum RW value=Mono8 entries=Mono8:0x01080001\n" : "");
    auto driver = open(!refuse);
    EXPECT_EQ(feature(left, "PixelFormat"), "Mono8");
    EXPECT_EQ(feature(right, "PixelFormat"), "Mono8");
    EXPECT_FALSE(driver->isColorCamera());
    float lo = 0;
    float hi = 0;
    EXPECT_EQ(driver->getBalanceRatio(true, lo, hi), 0.0f);
    driver.reset();
    release();
  }
}

// A colour pair delivers both images in colour (three planes) until the
// colour mode is turned off; the monochrome listing of a colour pair and a
// colour pair in grey deliver one plane.
TEST_F(BaslerGigETest, ColourPairsDeliverThreePlanesAndGreyOne)
{
  const struct
  {
    bool monochromeOnly;
    bool colourMode;
    int planes;
  } cases[] = {{false, true, 3}, {false, false, 1}, {true, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.monochromeOnly ? "monochrome listing" : "colour listing") +
                 (c.colourMode ? ", colour mode" : ", grey mode"));
    makePair(kColour, "value.Width = 64\nvalue.Height = 48\n", "value.Width = 64\nvalue.Height = 48\n");
    auto driver = open(c.monochromeOnly);
    driver->setColorMode(c.colourMode);
    ASSERT_TRUE(driver->startStreaming());
    std::shared_ptr<RawImagePair> pair = grabPair(*driver);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->left->getDepth(), c.planes);
    EXPECT_EQ(pair->right->getDepth(), c.planes);
    EXPECT_EQ(pair->left->getWidth(), 64);
    driver.reset();
    release();
  }
}

TEST_F(BaslerGigETest, CalibrationIsReadFromAndStoredIntoUserData)
{
  makePair(kColour, std::string("file.UserData = ") + "camera.1.T=[-0.1603 0 0]\n");
  gutil::Properties stored;
  {
    auto driver = open();
    std::string t;
    driver->getCalibration().getString("camera.1.T", t);
    EXPECT_EQ(t, "[-0.1603 0 0]");
    EXPECT_EQ(driver->getDeviceTag()->GetModelName().rfind("qz_kelvore 160c-", 0), 0u)
      << driver->getDeviceTag()->GetModelName();
    std::istringstream in(kCalibration);
    stored.load(in);
    driver->storeCalibration(stored);
    EXPECT_TRUE(driver->getCalibration() == stored);
  }
  auto again = open();
  EXPECT_TRUE(again->getCalibration() == stored);
}

// A camera file that takes only part of the text is a failed store, not a
// stored calibration.
TEST_F(BaslerGigETest, AFailedStoreThrowsAndKeepsTheCalibration)
{
  makePair(kColour, "fileFault = writeLimit 10\n");
  auto driver = open();
  gutil::Properties p;
  std::istringstream in(kCalibration);
  p.load(in);
  EXPECT_THROW(driver->storeCalibration(p), gutil::IOException);
  EXPECT_TRUE(driver->getCalibration().empty());
}

// The frame rate follows "ResultingFrameRate" in whole frames, whatever
// limits the camera (its sensor, its exposure time, its payload at the link
// throughput limit); a camera that runs at less than one frame per second
// still gets a usable rate.
TEST_F(BaslerGigETest, FrameRateIsTheWholeResultingRateAndAtLeastOne)
{
  const std::vector<std::pair<const char*, float>> cases = {{"frameInterval = 42.19\n", 23.0f},
                                                            {"value.ExposureTime = 500000\n", 2.0f},
                                                            {"value.DeviceLinkThroughputLimit = 1000000\n", 3.0f},
                                                            {"frameInterval = 2500\n", 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    makePair(kColour, c.first);
    auto driver = open();
    EXPECT_EQ(driver->getMaxFrameRate(), c.second);
    float lo = 0;
    float hi = 0;
    const float rate = driver->getFrameRate(lo, hi);
    EXPECT_EQ(hi, c.second);
    EXPECT_GE(lo, 1.0f);
    EXPECT_LE(rate, hi);
    driver.reset();
    release();
  }
}

TEST_F(BaslerGigETest, PairsMatchingCountersAndRestartsWhenTheRightCameraIsAhead)
{
  qztest::DriverLog log("5");
  makePair(kColour, "value.Width = 64\nvalue.Height = 48\nvalue.ExposureTime = 5000\n",
           "value.Width = 64\nvalue.Height = 48\n");
  auto driver = open();
  ASSERT_TRUE(driver->startStreaming());
  std::shared_ptr<RawImagePair> pair = grabPair(*driver);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->left->getWidth(), 64);
  EXPECT_EQ(pair->right->getWidth(), 64);
  EXPECT_FLOAT_EQ(pair->exposureTime, 0.005f);
  EXPECT_FLOAT_EQ(pair->gamma, 0.5f);
  EXPECT_EQ(log.count("BAAce2GigE", "ERROR", "Left buffer has frame counter"), 0);
  driver->stopStreaming();
  EXPECT_EQ(driver->grabImagePair(), nullptr);
  EXPECT_EQ(log.count("BAAce2GigE", "ERROR", "Streaming is not running."), 1);
  driver.reset();
  release();

  // A right camera that counts far ahead never matches.
  makePair(kColour, "", "counterOffset = 1000\n");
  driver = open();
  ASSERT_TRUE(driver->startStreaming());
  EXPECT_EQ(driver->grabImagePair(), nullptr);
  EXPECT_EQ(log.count("BAAce2GigE", "ERROR", "Left buffer has frame counter "), 1) << log.text();
  EXPECT_NE(log.text().find("and right buffer has frame counter 10"), std::string::npos);
}

// A right camera that still holds its count of an earlier acquisition
// pairs from the first start: both counters restart as the acquisition
// becomes active, and again at every start after a stop.
TEST_F(BaslerGigETest, CountsOfAnEarlierAcquisitionAreClearedAtTheStart)
{
  qztest::DriverLog log("5");
  makePair(kColour, "value.Width = 64\nvalue.Height = 48\n",
           "value.Width = 64\nvalue.Height = 48\nvalue.CounterValue = 7\n");
  auto driver = open();
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(driver->startStreaming());
    ASSERT_NE(grabPair(*driver), nullptr) << "run " << run << "\n" << log.text();
    driver->stopStreaming();
  }
  EXPECT_EQ(log.count("BAAce2GigE", "ERROR", "Left buffer has frame counter "), 0) << log.text();
}

// A late packet is worth nothing to a pair whose partner is on time: the
// streams of both cameras stop asking for lost packets again.
TEST_F(BaslerGigETest, BothStreamsAskForNoResends)
{
  makePair(kColour, "value.Width = 64\nvalue.Height = 48\n", "value.Width = 64\nvalue.Height = 48\n");
  // The simulated streams come asking up to 10 times.
  auto driver = open();
  ASSERT_TRUE(driver->startStreaming());
  ASSERT_NE(grabPair(*driver), nullptr);
  for (const auto& d : {left, right}) {
    const auto streams = d->getStreams();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(qzg::getInteger(streams[0]->getNodeMap(), "MaxResendsPerPacket", nullptr, nullptr, true, true), 0);
  }
}

// The pair works only as the driver wires it: a left camera that drives no
// pulse out of line 2, a right camera that waits for its trigger elsewhere or
// sends no frame counter gives no pair.
struct SetUpChange
{
  const char* what;
  bool onLeft;
  std::vector<std::pair<const char*, const char*>> enums;
  std::vector<std::pair<const char*, bool>> flags;
};

void PrintTo(const SetUpChange& c, std::ostream* out) { *out << c.what; }

class BaslerGigESetUpTest : public BaslerGigETest, public ::testing::WithParamInterface<SetUpChange>
{
};

TEST_P(BaslerGigESetUpTest, ACameraSetUpOtherwiseAfterTheDriverGivesNoPairs)
{
  const SetUpChange& c = GetParam();
  makePair(kColour, "value.Width = 64\nvalue.Height = 48\n", "value.Width = 64\nvalue.Height = 48\n");
  auto driver = open();
  // Set up by the driver, the pair delivers.
  ASSERT_TRUE(driver->startStreaming());
  ASSERT_NE(grabPair(*driver), nullptr);
  const qzg::NodeMapPtr nodes = (c.onLeft ? left : right)->getRemoteNodeMap();
  for (const auto& e : c.enums)
    qzg::setEnum(nodes, e.first, e.second, true);
  for (const auto& f : c.flags)
    qzg::setBoolean(nodes, f.first, f.second, true);
  ASSERT_TRUE(driver->startStreaming());
  // A right camera without images keeps each grab waiting for a second.
  EXPECT_EQ(grabPair(*driver, 2), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
  Changes, BaslerGigESetUpTest,
  ::testing::Values(SetUpChange{"LeftLineTwoLow", true, {{"LineSelector", "Line2"}, {"LineSource", "UserOutput1"}}, {}},
                    SetUpChange{"RightTriggerOnLineOne", false, {{"TriggerSource", "Line1"}}, {}},
                    SetUpChange{"RightLineTwoAnOutput", false, {{"LineSelector", "Line2"}, {"LineMode", "Output"}}, {}},
                    SetUpChange{"RightCounterChunkOff", false, {{"ChunkSelector", "CounterValue"}}, {{"ChunkEnable", false}}}),
  [](const ::testing::TestParamInfo<SetUpChange>& info) { return std::string(info.param.what); });

// The left camera's live frame counter brackets an output switch: pairs
// exposed while the camera takes its time to switch are dropped.
TEST_F(BaslerGigETest, PairsExposedDuringAnOutputSwitchAreDropped)
{
  qztest::DriverLog log("5");
  makePair(kColour, "value.Width = 64\nvalue.Height = 48\nwriteDelay = LineSource 40\n",
           "value.Width = 64\nvalue.Height = 48\n");
  auto driver = open();
  driver->setFrameRate(100.0f);
  ASSERT_TRUE(driver->startStreaming());
  std::atomic<bool> done{false};
  std::atomic<int> pairs{0};
  std::thread grabber([&] {
    while (!done)
      if (driver->grabImagePair())
        ++pairs;
  });
  for (int source = 1; source <= 3; ++source) {
    driver->setLineSource(0, source);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  done = true;
  grabber.join();
  EXPECT_GE(log.count("BAAce2GigE", "DEBUG", "Image skipped, due to output mode switch"), 1) << log.text();
  EXPECT_GT(pairs.load(), 0);
  std::shared_ptr<RawImagePair> pair = grabPair(*driver);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->lineSource, 3u);
}

// The camera runs at the rate it is given, its resulting rate says so, and
// its timestamps, in nanoseconds, lie on the grid of its frame period: a
// host too busy to take a frame in its slot finds the next one, whole
// periods later, never a frame off the grid. The timestamps never span more
// than the wall clock since before the start.
TEST_F(BaslerGigETest, FramesComeAtTheFrameRateWithTimestampsOnePeriodApart)
{
  makePair(kColour, "value.Width = 64\nvalue.Height = 48\nvalue.ExposureTime = 1000\n",
           "value.Width = 64\nvalue.Height = 48\n");
  auto driver = open();
  driver->setFrameRate(20.0f);
  EXPECT_DOUBLE_EQ(qzg::getFloat(left->getRemoteNodeMap(), "ResultingFrameRate", nullptr, nullptr, true), 20.0);
  const uint64_t period = 50000000u;
  // Taken before the first frame can be exposed: a grab may return late,
  // never early.
  const auto beforeStart = std::chrono::steady_clock::now();
  ASSERT_TRUE(driver->startStreaming());
  std::shared_ptr<RawImagePair> first = grabPair(*driver);
  ASSERT_NE(first, nullptr);
  uint64_t last = first->timestamp;
  const int periods = 5;
  for (int i = 0; i < periods; ++i) {
    std::shared_ptr<RawImagePair> pair = grabPair(*driver);
    ASSERT_NE(pair, nullptr);
    ASSERT_GT(pair->timestamp, last);
    EXPECT_EQ((pair->timestamp - last) % period, 0u) << pair->timestamp - last;
    last = pair->timestamp;
  }
  const auto elapsed = std::chrono::steady_clock::now() - beforeStart;
  EXPECT_GE(elapsed, std::chrono::nanoseconds(last - first->timestamp));
  EXPECT_GE(elapsed, std::chrono::nanoseconds(periods * period));
}

TEST_F(BaslerGigETest, GainsMustAgreeWithinAHundredthOfADecibel)
{
  for (const auto& c : std::vector<std::pair<const char*, bool>>{{"0.004", true}, {"0.01", false}}) {
    SCOPED_TRACE(c.first);
    qztest::DriverLog log("5");
    makePair(kColour, "value.Width = 64\nvalue.Height = 48\n",
             std::string("value.Width = 64\nvalue.Height = 48\nvalue.Gain = ") + c.first + "\n");
    auto driver = open();
    // The construction leaves the gains alone; the right camera keeps its own.
    ASSERT_TRUE(driver->startStreaming());
    EXPECT_EQ(grabPair(*driver, 5) != nullptr, c.second);
    EXPECT_EQ(log.count("BAAce2GigE", "DEBUG", "Image skipped, because gain of left and right images differs") > 0,
              !c.second);
    driver.reset();
    release();
  }
}

TEST_F(BaslerGigETest, LineSourcesSwitchLineThreeOfTheirCamera)
{
  makePair(kColour, "value.Width = 64\nvalue.Height = 48\n", "value.Width = 64\nvalue.Height = 48\n");
  auto driver = open();
  driver->setLineSource(1, 2);
  driver->setLineSource(0, 3);
  driver->setLineSource(2, 1);
  driver->setLineSource(0, 7);
  EXPECT_EQ(driver->getLineSource(0), 3);
  EXPECT_EQ(driver->getLineSource(1), 2);
  EXPECT_EQ(driver->getLineSource(2), 0);
  qzg::setEnum(right->getRemoteNodeMap(), "LineSelector", "Line3", true);
  EXPECT_EQ(feature(right, "LineSource"), "ExposureActive");
  qzg::setEnum(left->getRemoteNodeMap(), "LineSelector", "Line3", true);
  EXPECT_EQ(feature(left, "LineSource"), "Timer1Active");
  ASSERT_TRUE(driver->startStreaming());
  std::shared_ptr<RawImagePair> pair = grabPair(*driver);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->lineSource, 2u * 256u + 3u);
  // Output 1 (right) follows its exposure; output 0 every second one: it
  // is on for the odd frames of the left camera's frame counter.
  EXPECT_EQ(pair->lineStatusAll & 2u, 2u);
  for (int i = 0; i < 4; ++i) {
    if (i > 0)
      pair = grabPair(*driver);
    ASSERT_NE(pair, nullptr);
    const qzg::NodeMapPtr nodes = left->getRemoteNodeMap();
    ASSERT_TRUE(qzg::setEnum(nodes, "ChunkCounterSelector", "Counter1", true));
    const int64_t frame = qzg::getInteger(nodes, "ChunkCounterValue", nullptr, nullptr, true);
    EXPECT_EQ(pair->lineStatusAll & 1u, frame % 2 == 1 ? 1u : 0u) << "frame " << frame;
  }
}

} // namespace

namespace {

// With PTP the cameras' timestamps share one clock, and a pair whose images
// lie more than 10 ms apart is reported (and delivered all the same).
TEST_F(BaslerGigETest, WithPtpTimestampsMoreThanTenMillisecondsApartAreWarned)
{
  struct Case
  {
    const char* ptp;
    const char* rightStart;
    bool warned;
  };
  for (const Case& c : {Case{"1", "10000000", false}, Case{"1", "10000001", true}, Case{"0", "50000000", false}}) {
    SCOPED_TRACE(c.rightStart);
    qztest::DriverLog log("3");
    const std::string both = std::string("value.PtpEnable = ") + c.ptp +
                             "\nvalue.Width = 64\nvalue.Height = 48\ntimestampStart = 0\ntimestampStep = 40000000\n";
    makePair(kColour, both, both + "timestampStart = " + c.rightStart + "\n");
    auto driver = open();
    ASSERT_TRUE(driver->startStreaming());
    ASSERT_NE(grabPair(*driver), nullptr);
    EXPECT_EQ(log.count("BAAce2GigE", "WARN", "Timestamp of corresponding images differs by ") > 0, c.warned)
      << log.text();
    driver.reset();
    release();
  }
}

} // namespace
