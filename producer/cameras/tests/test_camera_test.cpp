#include <cameras/testcamera/test_camera.h>
#include <cameras/testcamera/test_folder_scan.h>

#include <support/test_set_files.h>
#include <support/scoped_logger.h>
#include <support/testdir.h>
#include <support/thrown_message.h>

#include <gimage/imageio.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <memory>
#include <thread>

#include <unistd.h>

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

namespace {

// The driver of the only set in dir/sets.
HandlePtr<StereoCameraDevice> openOnlySet(const TestDir& dir)
{
  auto tags = scanTestFolder(dir.path("sets/"));
  if (tags.size() != 1)
    return HandlePtr<StereoCameraDevice>();
  return tags[0]->createDevice();
}

// A set whose line-low images hold 0 + i and 100 + i, the line-high ones 50 + i and 150 + i.
void writeLineSet(const TestDir& dir, int depth)
{
  const char* ext = depth == 3 ? ".ppm" : ".pgm";
  qztest::writePnm(dir.path("sets/s/left") + ext, 8, 6, depth, 0);
  qztest::writePnm(dir.path("sets/s/right") + ext, 8, 6, depth, 100);
  qztest::writePnm(dir.path("sets/s/left1_x") + ext, 8, 6, depth, 50);
  qztest::writePnm(dir.path("sets/s/right1_x") + ext, 8, 6, depth, 150);
  qztest::writeParameters(dir.path("sets/s/left_param.txt"), 8, 6);
}

// The test camera of the only set in dir/sets on the host's clock moved on
// by a settable offset; counts the reads of its clock.
class ShiftedClockCamera : public StereoCameraTest
{
public:
  using StereoCameraTest::StereoCameraTest;
  uint64_t getTimestampLatchValue() override
  {
    ++clockReads;
    return StereoCameraTest::getTimestampLatchValue() + offset;
  }
  uint64_t offset = 0;
  int clockReads = 0;
};

std::unique_ptr<ShiftedClockCamera> openShiftedClock(const TestDir& dir)
{
  auto tags = scanTestFolder(dir.path("sets/"));
  const auto* tag = tags.size() == 1 ? dynamic_cast<const DeviceTagTest*>(tags[0].Get()) : nullptr;
  if (!tag)
    return nullptr;
  return std::make_unique<ShiftedClockCamera>(*tag, tag->getParameterFile(), tag->getImageFiles());
}

} // namespace

TEST(TestCamera, AnswersOfTheDriver)
{
  TestDir dir;
  writeLineSet(dir, 1);
  auto device = openOnlySet(dir);
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->isTestDevice());
  EXPECT_EQ(device->getTLType(), 5);
  EXPECT_EQ(device->getTLVersion(), 65536u);
  EXPECT_EQ(device->getWidth(), 8);
  EXPECT_EQ(device->getHeight(), 6);
  EXPECT_EQ(device->getDeviceTag()->GetID(), "test_1000");
  EXPECT_FALSE(device->isColorCamera());
  EXPECT_FALSE(device->isCalibrationChangeable());

  // Exposure, gain and gamma come from the parameter file and stay.
  float min = 0, max = 0;
  EXPECT_FLOAT_EQ(device->getExposureTime(min, max), 0.005f);
  EXPECT_FLOAT_EQ(min, 0.005f);
  EXPECT_FLOAT_EQ(max, 0.005f);
  device->setExposureTime(0.02f);
  device->setGain(6.0f);
  EXPECT_FLOAT_EQ(device->getExposureTime(min, max), 0.005f);
  EXPECT_FLOAT_EQ(device->getGain(min, max), 0.0f);
  EXPECT_FLOAT_EQ(device->getGamma(min, max), 1.0f);

  const gutil::Properties& calibration = device->getCalibration();
  std::string value;
  calibration.getString("camera.0.A", value);
  EXPECT_EQ(value, "[1000 0 4; 0 1000 3; 0 0 1]");
  calibration.getString("camera.1.T", value);
  EXPECT_EQ(value, "[0.1 0 0]");
  calibration.getString("camera.1.width", value);
  EXPECT_EQ(value, "8");
}

TEST(TestCamera, ParameterFileValues)
{
  TestDir dir;
  qztest::writeSimpleSet(dir.path("sets/s"));
  qztest::writeText(dir.path("sets/s/left_param.txt"),
                    "camera.exposure_time=0.0125\ncamera.gain=3.5\ncamera.gamma=0.5\ncamera.noise=1.25\n"
                    "camera.A=[1080 0 4; 0 1080 3; 0 0 1]\ncamera.width=8\ncamera.height=6\ncamera.rho=108\n");
  auto device = openOnlySet(dir);
  ASSERT_TRUE(device);
  float min = 0, max = 0;
  EXPECT_FLOAT_EQ(device->getExposureTime(min, max), 0.0125f);
  EXPECT_FLOAT_EQ(device->getGain(min, max), 3.5f);
  EXPECT_FLOAT_EQ(device->getGamma(min, max), 0.5f);
  auto pair = device->grabImagePair();
  EXPECT_FLOAT_EQ(pair->noise, 1.25f);
  EXPECT_FLOAT_EQ(pair->exposureTime, 0.0125f);
  EXPECT_TRUE(pair->test);

  // One camera without a number: an ideal pair, baseline rho / focal length.
  const gutil::Properties& calibration = device->getCalibration();
  std::string value;
  calibration.getString("camera.0.T", value);
  EXPECT_EQ(value, "[0 0 0]");
  calibration.getString("camera.1.T", value);
  EXPECT_EQ(value, "[0.1 0 0]");
  for (const char* key : {"camera.0.R", "camera.1.R"}) {
    calibration.getString(key, value);
    EXPECT_EQ(value, "[1 0 0; 0 1 0; 0 0 1]");
  }
}

// A parameter file that cannot be read is named with the reason.
TEST(TestCamera, AnUnreadableParameterFileIsNamedWithTheReason)
{
  TestDir dir;
  const std::string missing = dir.path("missing_param.txt");
  const std::string device = dir.path("device_param.txt");
  ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
  struct Case
  {
    std::string file, reason;
  } cases[] = {{missing, "No such file or directory"}, {device, "not a regular file"}};
  for (const Case& c : cases) {
    gmath::PinholeCamera left, right;
    float e, g, gm, n;
    EXPECT_EQ(qztest::thrownMessage([&] { StereoCameraTest::loadParameters(c.file, left, right, e, g, gm, n); }),
              "IO exception: Cannot read the parameter file " + c.file + ": " + c.reason);
  }
}

TEST(TestCamera, UnnumberedCameraNeedsRho)
{
  TestDir dir;
  const std::string file = dir.path("p_param.txt");
  qztest::writeText(file, "camera.A=[1080 0 4; 0 1080 3; 0 0 1]\ncamera.width=8\ncamera.height=6\ncamera.rho=0\n");
  gmath::PinholeCamera left, right;
  float e, g, gm, n;
  try {
    StereoCameraTest::loadParameters(file, left, right, e, g, gm, n);
    FAIL() << "no exception";
  } catch (const gutil::IOException& ex) {
    EXPECT_EQ(std::string(ex.what()), "IO exception: rho undefined in camera parameters: " + file);
  }
}

// One camera without a number whose focal length gives no baseline: the
// right camera stays beside the left one (the calibration is refused when
// the device applies it) instead of getting an infinite translation.
TEST(TestCamera, UnnumberedCameraWithoutAFocalLengthGetsNoBaseline)
{
  TestDir dir;
  const std::string file = dir.path("p_param.txt");
  for (const char* f : {"0", "-1080"}) {
    SCOPED_TRACE(f);
    qztest::writeText(file, std::string("camera.A=[") + f + " 0 4; 0 " + f +
                                " 3; 0 0 1]\ncamera.width=8\ncamera.height=6\ncamera.rho=108\n");
    gmath::PinholeCamera left, right;
    float e, g, gm, n;
    StereoCameraTest::loadParameters(file, left, right, e, g, gm, n);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(left.getT()[i], 0.0);
      EXPECT_EQ(right.getT()[i], 0.0);
    }
  }
}

// A file of numbered cameras with a value that cannot be read reports that
// value, not the missing keys of a camera without a number.
TEST(TestCamera, FormatErrorOfNumberedCamerasIsReported)
{
  TestDir dir;
  const std::string file = dir.path("p_param.txt");
  for (const char* a : {"garbage", "[nan 0 4; 0 nan 3; 0 0 1]"}) {
    SCOPED_TRACE(a);
    qztest::writeParameters(file, 8, 6);
    // The first line of a key wins: the bad value goes before the others.
    qztest::writeText(file, std::string("camera.0.A=") + a + "\n" + dir.read("p_param.txt"));
    gmath::PinholeCamera left, right;
    float e, g, gm, n;
    try {
      StereoCameraTest::loadParameters(file, left, right, e, g, gm, n);
      FAIL() << "no exception";
    } catch (const std::exception& ex) {
      const std::string text = ex.what();
      EXPECT_NE(text.find("camera.0.A"), std::string::npos) << text;
      EXPECT_EQ(text.find("camera.A"), std::string::npos) << text;
    }
  }
}

// Images of two planes (grey and alpha) are neither monochrome nor colour:
// opening the set fails, and the log says why.
TEST(TestCamera, GreyAlphaImagesAreRefusedWhenTheDeviceOpens)
{
  TestDir dir;
  qztest::writeGreyAlphaPng(dir.path("sets/s/left.png"), 8, 6, 0);
  qztest::writeGreyAlphaPng(dir.path("sets/s/right.png"), 8, 6, 100);
  qztest::writeParameters(dir.path("sets/s/left_param.txt"), 8, 6);
  long w = 0, h = 0;
  int planes = 0;
  gimage::getImageIO().loadHeader(dir.path("sets/s/left.png").c_str(), w, h, planes);
  if (planes != 2)
    GTEST_SKIP() << "this build reads grey+alpha PNG files as " << planes << " plane(s)";
  const std::string log = dir.path("log.txt");
  {
    qztest::ScopedLogger logger("2", log.c_str());
    EXPECT_FALSE(openOnlySet(dir));
  }
  EXPECT_NE(dir.read("log.txt").find("TestCamera: IO exception: Images must have 1 (monochrome) or 3 (color) "
                                     "planes, not 2: s"),
            std::string::npos)
      << dir.read("log.txt");
}

TEST(TestCamera, DriverFailsWhenTheSetChangedAfterDiscovery)
{
  TestDir dir;
  qztest::writeSimpleSet(dir.path("sets/s"));
  auto tags = scanTestFolder(dir.path("sets/"));
  ASSERT_EQ(tags.size(), 1u);
  qztest::writeText(dir.path("sets/s/right.pgm"), "not an image");
  const std::string log = dir.path("log.txt");
  {
    qztest::ScopedLogger logger("2", log.c_str());
    EXPECT_FALSE(tags[0]->createDevice());
  }
  EXPECT_NE(dir.read("log.txt").find("[ERROR]"), std::string::npos);
  EXPECT_NE(dir.read("log.txt").find("TestCamera: "), std::string::npos);
}

TEST(TestCamera, LineSourceChoosesTheImages)
{
  TestDir dir;
  writeLineSet(dir, 1);
  auto device = openOnlySet(dir);
  ASSERT_TRUE(device);
  device->setFrameRate(1000.0f); // no pacing in the way

  struct Case
  {
    int source;
    std::vector<uint32_t> status;
  };
  const Case cases[] = {{0, {0, 0}}, {1, {1, 1}}, {2, {1, 1}}, {3, {0, 1, 0, 1}}, {7, {0, 0}}};
  for (const Case& c : cases) {
    // Alternation follows the count of pairs since construction: start even.
    device = openOnlySet(dir);
    device->setFrameRate(1000.0f);
    device->setLineSource(0, c.source);
    EXPECT_EQ(device->getLineSource(3), c.source);
    for (uint32_t expected : c.status) {
      auto pair = device->grabImagePair();
      ASSERT_TRUE(pair);
      SCOPED_TRACE(c.source);
      EXPECT_EQ(pair->lineStatusAll, expected);
      EXPECT_EQ(pair->lineSource, static_cast<uint32_t>(c.source));
      EXPECT_EQ((*pair->left)[0][0][0], expected ? 50 : 0);
      EXPECT_EQ((*pair->right)[0][0][0], expected ? 150 : 100);
    }
  }
}

TEST(TestCamera, ColourModeSwitchesPlanes)
{
  TestDir dir;
  writeLineSet(dir, 3);
  auto device = openOnlySet(dir);
  ASSERT_TRUE(device);
  device->setFrameRate(1000.0f);
  EXPECT_TRUE(device->isColorCamera());
  EXPECT_TRUE(device->getColorMode());
  EXPECT_EQ(device->grabImagePair()->left->getDepth(), 3);
  device->setColorMode(false);
  auto grey = device->grabImagePair();
  EXPECT_EQ(grey->left->getDepth(), 1);
  EXPECT_EQ(grey->right->getDepth(), 1);
  device->setColorMode(true);
  EXPECT_EQ(device->grabImagePair()->right->getDepth(), 3);

  // A grey set stays grey whatever the mode.
  TestDir greyDir;
  writeLineSet(greyDir, 1);
  auto greyDevice = openOnlySet(greyDir);
  greyDevice->setColorMode(true);
  EXPECT_EQ(greyDevice->grabImagePair()->left->getDepth(), 1);
}

TEST(TestCamera, PairsArePacedByTheFrameRate)
{
  TestDir dir;
  writeLineSet(dir, 1);
  auto device = openShiftedClock(dir);
  ASSERT_TRUE(device);
  auto first = device->grabImagePair();
  auto second = device->grabImagePair();
  EXPECT_GE(second->timestamp - first->timestamp, 39000000u); // 40 ms, within the clock's resolution

  // A caller slower than the frame rate (here 100 ms late on the camera's
  // clock) gets its pair at once: the clock is read for its timestamp only,
  // no wait follows.
  device->offset = 100000000;
  device->clockReads = 0;
  auto late = device->grabImagePair();
  EXPECT_EQ(device->clockReads, 1);
  EXPECT_GE(late->timestamp - second->timestamp, 100000000u);
}

// Rates below the frame-rate feature's minimum that reach the camera all
// the same pace by themselves, as the camera reports them.
TEST(TestCamera, RateBelowTheMinimumPacesByItself)
{
  TestDir dir;
  writeLineSet(dir, 1);
  auto device = openOnlySet(dir);
  ASSERT_TRUE(device);
  device->setFrameRate(2.0f);
  float min = 0;
  float max = 0;
  EXPECT_FLOAT_EQ(device->getFrameRate(min, max), 2.0f);
  auto first = device->grabImagePair();
  auto second = device->grabImagePair();
  EXPECT_GE(second->timestamp - first->timestamp, 499000000u); // 500 ms, within the clock's resolution
}

// Not positive, or so low that the period cannot be counted in nanoseconds.
TEST(TestCamera, RateWithoutAPeriodPacesAtTheMinimum)
{
  TestDir dir;
  writeLineSet(dir, 1);
  auto device = openOnlySet(dir);
  ASSERT_TRUE(device);
  for (float rate : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), 1e-30f}) {
    device->setFrameRate(rate);
    auto first = device->grabImagePair();
    const auto start = std::chrono::steady_clock::now();
    auto second = device->grabImagePair();
    const auto waited = std::chrono::steady_clock::now() - start;
    SCOPED_TRACE(rate);
    EXPECT_GE(second->timestamp - first->timestamp, 240000000u); // 4 Hz
    EXPECT_LT(waited, std::chrono::seconds(1));
  }
}

namespace {

// A grab in a thread of its own, once it waits for its frame time.
class WaitingGrab
{
public:
  explicit WaitingGrab(StereoCameraTest& camera) : device(camera)
  {
    device.setPacingHook([this] {
      if (!waiting) {
        waiting = true;
        waits.set_value();
      }
    });
    thread = std::thread([this] { pair = device.grabImagePair(); });
    waits.get_future().wait();
  }
  ~WaitingGrab()
  {
    if (thread.joinable())
      thread.join();
    device.setPacingHook(nullptr);
  }
  // Waits until the grab has returned its pair.
  std::shared_ptr<RawImagePair> result()
  {
    thread.join();
    return pair;
  }

private:
  StereoCameraTest& device;
  bool waiting = false; // under the pacing lock
  std::promise<void> waits;
  std::shared_ptr<RawImagePair> pair;
  std::thread thread;
};

} // namespace

// A grab that waits for the frame time of a very low rate (about 30 years)
// takes a new rate at once, and a stop ends its wait; until the next start
// grabs do not wait at all.
TEST(TestCamera, RateChangeAndStopEndTheWaitOfAGrab)
{
  TestDir dir;
  writeLineSet(dir, 1);
  auto handle = openOnlySet(dir);
  ASSERT_TRUE(handle);
  auto& device = dynamic_cast<StereoCameraTest&>(*handle);
  device.setFrameRate(1e-9f);
  ASSERT_TRUE(device.grabImagePair()); // the first pair comes at once
  {
    WaitingGrab grab(device);
    device.setFrameRate(1000.0f);
    EXPECT_TRUE(grab.result());
  }
  device.setFrameRate(1e-9f);
  {
    WaitingGrab grab(device);
    device.stopStreaming();
    EXPECT_TRUE(grab.result());
  }
  int waits = 0;
  device.setPacingHook([&waits] { ++waits; });
  EXPECT_TRUE(device.grabImagePair());
  EXPECT_EQ(waits, 0);
  ASSERT_TRUE(device.startStreaming());
  {
    WaitingGrab grab(device);
    device.stopStreaming();
    EXPECT_TRUE(grab.result());
  }
}

TEST(TestCamera, FrameRateRangeFollowsImageSize)
{
  struct Case
  {
    long width, height;
    float max;
  };
  const Case cases[] = {{1280, 960, 25.0f}, {2448, 2048, 22.0f}, {8, 6, 25.0f}};
  for (const Case& c : cases) {
    TestDir dir;
    qztest::writeSimpleSet(dir.path("sets/s"), c.width, c.height);
    auto device = openOnlySet(dir);
    ASSERT_TRUE(device);
    float min = 0, max = 0;
    EXPECT_FLOAT_EQ(device->getFrameRate(min, max), 25.0f);
    EXPECT_FLOAT_EQ(min, 4.0f);
    EXPECT_FLOAT_EQ(max, c.max) << c.width;
  }
}
