// The Basler ace 2 USB pair against simulated cameras: the local
// calibration file, pixel formats and the pairing of images by their
// timestamps in host time.
#include "basler_fixture.h"

#include <cameras/basler/device_tag_ba_ace2_usb.h>
#include <cameras/basler/stereo_camera_ba_ace2_usb.h>

#include <records/raw_image_pair.h>
#include <qzg/modules/device.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

using GenTLCore::qz_depth_engine::DeviceTagBAAce2USB;
using GenTLCore::qz_depth_engine::RawImagePair;
using GenTLCore::qz_depth_engine::StereoCameraBAAce2USB;

const char* const kModel = "a2A2840-48ucBAS";

// Sets an environment variable for the scope (null: unset) and restores it.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, const char* value) : name(name)
  {
    // The text getenv returns may be overwritten or freed by the setenv below, so it is copied
    // into a string first.
    const char* old = std::getenv(name);
    had = old != nullptr;
    if (had)
      previous = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv()
  {
    if (had)
      setenv(name, previous.c_str(), 1);
    else
      unsetenv(name);
  }

private:
  // Only the pointer is kept, so the name must outlive the scope; the string literals used here
  // do.
  const char* name;
  // Tells an unset variable from one set to the empty string, which previous alone could not.
  bool had = false;
  std::string previous;
};

// A test calls makePair() to set left and right, then open() to build the driver on them. To run a
// second configuration in the same test, drop the driver first, then call release(), then
// makePair() again. Calibration files land in the test's own folder, because the configuration
// variable points there from SetUp() to TearDown().
class BaslerUSBTest : public qztest::BaslerPairTest
{
protected:
  void SetUp() override
  {
    qztest::BaslerPairTest::SetUp();
    configDir = std::make_unique<ScopedEnv>("QZ_DEPTH_ENGINE_CONFIG_DIR", dir.c_str());
  }
  void TearDown() override
  {
    // The cameras go while the variable still names the test's folder; then the variable is
    // restored, and the base class cleans up last.
    release();
    configDir.reset();
    qztest::BaslerPairTest::TearDown();
  }

  // A pair "stereo" whose cameras keep their own clocks (the right one far
  // from the left one), both stamping frames with them.
  void makePair(const std::string& leftLines = std::string(), const std::string& rightLines = std::string(),
                const std::string& leftSerial = "L1")
  {
    // The offsets are in nanoseconds: 1 s on the left and 9000 s on the right. Raw timestamps of
    // the same moment thus lie 8999 s apart and match only after conversion to host time.
    const std::string common = "clock = host\nvalue.Width = 64\nvalue.Height = 48\n";
    makeBaslerPair("U3V", kModel, "ace2usb", common + "clockOffset = 1000000000\n" + leftLines,
                   common + "clockOffset = 9000000000000\n" + rightLines, leftSerial);
  }

  std::unique_ptr<StereoCameraBAAce2USB> open()
  {
    DeviceTagBAAce2USB tag(left, right);
    return std::make_unique<StereoCameraBAAce2USB>(tag, left, right);
  }

  std::unique_ptr<ScopedEnv> configDir;
};

TEST(BaslerUSBCalibrationFile, FolderFromTheConfigDirOrHome)
{
  struct Case
  {
    const char* config;
    const char* home;
    const char* expected;
  };
  // An empty variable counts as unset, the config folder wins over HOME, and a trailing slash is
  // not doubled: "/home/op/" still gives "/home/op/.calib_L1_R1.txt". With neither folder the name
  // is empty.
  for (const Case& c : {Case{nullptr, "/home/op", "/home/op/.calib_L1_R1.txt"},
                        Case{"", "/home/op/", "/home/op/.calib_L1_R1.txt"},
                        Case{"/etc/qz", "/home/op", "/etc/qz/.calib_L1_R1.txt"}, Case{nullptr, nullptr, ""},
                        Case{"", "", ""}}) {
    ScopedEnv config("QZ_DEPTH_ENGINE_CONFIG_DIR", c.config);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(StereoCameraBAAce2USB::getCalibrationFileName("L1", "R1"), c.expected)
      << (c.config ? c.config : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

// Serial numbers come from the cameras: none of them may lead the file name
// out of the folder or make it something else.
TEST(BaslerUSBCalibrationFile, SerialNumbersThatAreNoPlainNameGiveNoFile)
{
  ScopedEnv config("QZ_DEPTH_ENGINE_CONFIG_DIR", "/home/op");
  // Each serial is tried on both sides, since both become part of the file name.
  for (const char* serial : {"", "../x", "a/b", "a\\b", "..", "a\nb", "a\tb", "x\x7f"}) {
    EXPECT_EQ(StereoCameraBAAce2USB::getCalibrationFileName(serial, "R1"), "") << serial;
    EXPECT_EQ(StereoCameraBAAce2USB::getCalibrationFileName("L1", serial), "") << serial;
  }
  // Dots, hyphens and underscores inside a serial are fine; it is ".." as a whole that is refused
  // above.
  EXPECT_EQ(StereoCameraBAAce2USB::getCalibrationFileName("a.b-2_C", "R1"), "/home/op/.calib_a.b-2_C_R1.txt");
}

TEST_F(BaslerUSBTest, AStoredCalibrationIsReadAtTheNextConstruction)
{
  // The log has to exist before open(), because the constructor already reports the missing file.
  qztest::DriverLog log("4");
  makePair();
  gutil::Properties p;
  {
    // This driver lives in an inner scope, so it is gone before the second one opens the same
    // cameras and can get the calibration only from the file.
    auto driver = open();
    EXPECT_TRUE(driver->isCalibrationChangeable());
    EXPECT_TRUE(driver->getCalibration().empty());
    EXPECT_EQ(log.count("BAAce2USB", "ERROR", "Cannot load calibration file"), 1);
    std::istringstream in("camera.0.A=[1460 0 320; 0 1460 240; 0 0 1]\ncamera.1.T=[-0.0625 0.001 0]\n");
    p.load(in);
    driver->storeCalibration(p);
    // rfind from position 0 is a prefix test; the rest of the model name is left open.
    EXPECT_EQ(driver->getDeviceTag()->GetModelName().rfind("qz_kelvore 65c-", 0), 0u)
      << driver->getDeviceTag()->GetModelName();
  }
  EXPECT_TRUE(qztest::FileExists(dir + "/.calib_L1_R1.txt"));
  auto again = open();
  EXPECT_TRUE(again->getCalibration() == p);
}

TEST_F(BaslerUSBTest, AnUnusableSerialNumberMakesThePairNotCalibrationChangeable)
{
  qztest::DriverLog log("4");
  makePair("", "", "../../x");
  auto driver = open();
  EXPECT_FALSE(driver->isCalibrationChangeable());
  // Construction reports the unusable name once; the later attempt to store has its own message,
  // and the calibration stays empty.
  EXPECT_EQ(log.count("BAAce2USB", "ERROR", "Cannot load or store calibration file"), 1);
  gutil::Properties p;
  p.putString("camera.1.T", "[0.1 0 0]");
  driver->storeCalibration(p);
  EXPECT_TRUE(driver->getCalibration().empty());
  EXPECT_EQ(log.count("BAAce2USB", "ERROR", "Cannot store calibration file"), 1);
}

// A file that breaks off in the middle gives no calibration, not its first
// half.
TEST_F(BaslerUSBTest, AHalfReadCalibrationFileIsDropped)
{
  {
    // The inner scope closes the stream, so the whole file is on disk before the driver reads it.
    std::ofstream out(dir + "/.calib_L1_R1.txt");
    out << "camera.0.A=[1460 0 320; 0 1460 240; 0 0 1]\nno equals sign here\ncamera.1.T=[0.1 0 0]\n";
  }
  makePair();
  auto driver = open();
  EXPECT_TRUE(driver->getCalibration().empty());
  // A broken file does not block storing a new one, unlike an unusable serial number.
  EXPECT_TRUE(driver->isCalibrationChangeable());
}

TEST_F(BaslerUSBTest, PixelFormatsFallBackToRGBAndMonochrome)
{
  const std::string noYCbCr = "feature = PixelFormat enum RW value=Mono8 entries=Mono8:0x01080001,RGB8:0x02180014\n";
  const std::string monoOnly = "feature = PixelFormat enum RW value=Mono8 entries=Mono8:0x01080001\n";
  struct Case
  {
    std::string left, right, format;
    bool colour;
  };
  // In the second case only the right camera lacks YCbCr422_8, yet both must end up in RGB8: the
  // format has to be one that both offer.
  for (const Case& c : {Case{"", "", "YCbCr422_8", true}, Case{"", noYCbCr, "RGB8", true},
                        Case{monoOnly, monoOnly, "Mono8", false}}) {
    SCOPED_TRACE(c.format);
    makePair(c.left, c.right);
    auto driver = open();
    EXPECT_EQ(feature(left, "PixelFormat"), c.format);
    EXPECT_EQ(feature(right, "PixelFormat"), c.format);
    EXPECT_EQ(driver->isColorCamera(), c.colour);
    float lo = 0;
    float hi = 0;
    EXPECT_EQ(driver->getGamma(lo, hi), 1.0f / 2.2f);
    driver.reset();
    release();
  }
}

TEST_F(BaslerUSBTest, ImagesArePairedInHostTimeAcrossTheCameraClocks)
{
  makePair("value.ExposureTime = 5000\n", "value.ExposureTime = 5000\n");
  auto driver = open();
  ASSERT_TRUE(driver->startStreaming());
  std::shared_ptr<RawImagePair> pair = grabPair(*driver);
  ASSERT_NE(pair, nullptr);
  EXPECT_FLOAT_EQ(pair->exposureTime, 0.005f);
  EXPECT_EQ(pair->left->getWidth(), 64);
  // The pair's time is host real time.
  const uint64_t now = static_cast<uint64_t>(
    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  // The subtraction is unsigned, so a pair time later than now wraps to a huge number and fails
  // too. The check thus means not in the future and less than 5 s old.
  EXPECT_LT(now - pair->timestamp, 5000000000u);
  const uint64_t latch = driver->getTimestampLatchValue();
  // The latch is read after now and may be the larger one, hence the difference is taken in
  // whichever order stays positive.
  EXPECT_LT(latch > now ? latch - now : now - latch, 5000000000u);
}

TEST_F(BaslerUSBTest, DistantTimestampsRestartTheStreaming)
{
  qztest::DriverLog log("3");
  // The right camera's frames carry times 10 s ahead of its latched clock:
  // no right image is older than the left one by less than half a period.
  makePair("", "timestampSkew = 10000000000\n");
  auto driver = open();
  ASSERT_TRUE(driver->startStreaming());
  EXPECT_EQ(grabPair(*driver, 3), nullptr);
  EXPECT_GE(log.count("BAAce2USB", "ERROR", "Timestamps of left and right cameras differ by "), 1) << log.text();
}

TEST_F(BaslerUSBTest, ExposureTimesMustAgreeWithinATenthOfAMillisecond)
{
  // Times are in microseconds: 5090 against 5000 differs by 0.09 ms and pairs, while 5100 differs
  // by exactly 0.1 ms and is already refused.
  for (const auto& c : std::vector<std::pair<const char*, bool>>{{"5090", true}, {"5100", false}}) {
    SCOPED_TRACE(c.first);
    // A new log for each case keeps skip messages of one from counting in the next; its level must
    // let DEBUG lines through.
    qztest::DriverLog log("5");
    makePair("value.ExposureTime = 5000\n", std::string("value.ExposureTime = ") + c.first + "\n");
    auto driver = open();
    ASSERT_TRUE(driver->startStreaming());
    EXPECT_EQ(grabPair(*driver, 5) != nullptr, c.second);
    EXPECT_EQ(log.count("BAAce2USB", "DEBUG", "Image skipped, because exposure time or gain") > 0, !c.second);
    driver.reset();
    release();
  }
}

} // namespace
