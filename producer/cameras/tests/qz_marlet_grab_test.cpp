// Streaming and grabbing combined images of the network stereo camera.
#include <support/qz_marlet_fixture.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using qzmarlettest::QZMarletTest;

// Frame n of the simulated camera has the grey value (x + 2y + n) mod 256;
// the combined image holds the left image in its upper half.
void expectHalves(const GenTLCore::qz_depth_engine::RawImagePair& pair, int width, int height, int frame)
{
  ASSERT_TRUE(pair.left && pair.right);
  ASSERT_EQ(pair.left->getWidth(), width);
  ASSERT_EQ(pair.left->getHeight(), height);
  ASSERT_EQ(pair.right->getHeight(), height);
  for (int y : {0, height - 1})
    for (int x : {0, 5, width - 1}) {
      EXPECT_EQ((*pair.left)[0][y][x], static_cast<unsigned char>(x + 2 * y + frame)) << x << "," << y;
      EXPECT_EQ((*pair.right)[0][y][x], static_cast<unsigned char>(x + 2 * (y + height) + frame)) << x << "," << y;
    }
}

TEST_F(QZMarletTest, GrabCutsTheCombinedImageAndPassesTheChunkValuesOn)
{
  // The next frame comes a second later: the grab gets the first one.
  useCamera("21.04.0", "value.Width = 64|64|0|0|0\nvalue.Height = 48|96|0|0|0\n"
                       "value.LineSource = High|ExposureActive|Low|Low|Low\n"
                       "value.QzTest = 1\nvalue.QzNoise = 2.5\nvalue.QzBrightness = 0.25\n"
                       "value.QzOut1Reduction = 0.5\nvalue.QzAutoExposureAdapting = 1\nvalue.Gain = 3\n"
                       "value.ExposureTime = 8000\ntimestampStart = 7\nframeInterval = 1000\n");
  auto driver = open();
  ASSERT_TRUE(driver->startStreaming());
  std::shared_ptr<GenTLCore::qz_depth_engine::RawImagePair> pair = driver->grabImagePair();
  ASSERT_TRUE(pair);
  expectHalves(*pair, 64, 48, 1);
  EXPECT_EQ(pair->timestamp, 7u);
  EXPECT_FLOAT_EQ(pair->exposureTime, 0.008f);
  EXPECT_FLOAT_EQ(pair->gain, 3.0f);
  EXPECT_FLOAT_EQ(pair->noise, 2.5f);
  EXPECT_TRUE(pair->test);
  EXPECT_EQ(pair->lineSource, 1u + 256u * 2u);
  // Out1 is high, Out2 high during the exposure.
  EXPECT_EQ(pair->lineStatusAll, 3u);
  EXPECT_FLOAT_EQ(pair->brightness, 0.25f);
  EXPECT_FLOAT_EQ(pair->out1Reduction, 0.5f);
  EXPECT_TRUE(pair->autoExposureAdapting);
  EXPECT_EQ(pair->count, 1);
  EXPECT_FLOAT_EQ(pair->gamma, 1.0f);
  driver->stopStreaming();
  {
    qztest::ScopedLogger logger("2", logPath().c_str());
    EXPECT_EQ(driver->grabImagePair(), nullptr);
  }
  EXPECT_NE(log().find("Streaming is not running."), std::string::npos) << log();
}

TEST_F(QZMarletTest, GrabSkipsThePendingImagesForTheNewest)
{
  useCamera("21.04.0", "value.Width = 32|32|0|0|0\nvalue.Height = 16|32|0|0|0\nframeInterval = 2\n");
  auto driver = open();
  ASSERT_TRUE(driver->startStreaming());
  // The stream's four buffers fill while nobody grabs.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::shared_ptr<GenTLCore::qz_depth_engine::RawImagePair> pair;
  {
    qztest::ScopedLogger logger("4", logPath().c_str());
    pair = driver->grabImagePair();
  }
  ASSERT_TRUE(pair);
  EXPECT_NE(log().find("QZMarlet: Skipping 3 pending images"), std::string::npos) << log();
  expectHalves(*pair, 32, 16, 4);
  // The fourth frame, three periods of the camera's 25 Hz after the first.
  EXPECT_EQ(pair->timestamp, 3u * 40000000u);
}

TEST_F(QZMarletTest, ChunkVariantsOfTheCamera)
{
  struct Case
  {
    const char* lines;
    bool delivered;
    uint32_t lineSource;
    const char* logged;
  };
  const Case cases[] = {
    // No Out2 among the chunk lines: the Out1 mode alone.
    {"feature = ChunkLineSelector enum RW value=Out1 entries=Out1\n", true, 1, nullptr},
    // No adapting flag: pairs all the same, flag false.
    {"without = ChunkQzAutoExposureAdapting\n", true, 257, nullptr},
    {"without = ChunkQzNoise\n", false, 0, "Cannot grab buffers: Feature not found: ChunkQzNoise"},
    {"incompleteEvery = 1\n", false, 0, "Skipping incomplete buffer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    useCamera("21.04.0", std::string("value.Width = 16|16|0|0|0\nvalue.Height = 8|16|0|0|0\n"
                                     "value.LineSource = High|High|Low|Low|Low\nvalue.QzAutoExposureAdapting = 1\n") +
                           c.lines);
    auto driver = open();
    ASSERT_TRUE(driver->startStreaming());
    std::shared_ptr<GenTLCore::qz_depth_engine::RawImagePair> pair;
    {
      qztest::ScopedLogger logger("2", logPath().c_str());
      pair = driver->grabImagePair();
    }
    EXPECT_EQ(pair != nullptr, c.delivered) << log();
    if (pair) {
      EXPECT_EQ(pair->lineSource, c.lineSource);
      EXPECT_EQ(pair->autoExposureAdapting, std::string(c.lines).find("Adapting") == std::string::npos);
    }
    if (c.logged) {
      EXPECT_NE(log().find(c.logged), std::string::npos) << log();
    }
    driver.reset();
    qzg::System::clearSystems();
    std::remove(logPath().c_str());
  }
}

TEST_F(QZMarletTest, ColourImagesAndUnknownPixelFormats)
{
  useCamera("21.04.0", "value.Width = 16|16|0|0|0\nvalue.Height = 8|16|0|0|0\n"
                       "feature = PixelFormat enum RW value=Mono8 "
                       "entries=Mono8:0x01080001,YCbCr411_8:0x020C005A,Mono16:0x01100007\n");
  auto driver = open();
  ASSERT_TRUE(driver->isColorCamera());
  driver->setColorMode(true);
  ASSERT_TRUE(driver->startStreaming());
  std::shared_ptr<GenTLCore::qz_depth_engine::RawImagePair> pair = driver->grabImagePair();
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->left->getDepth(), 3);
  EXPECT_EQ(pair->right->getHeight(), 8);
  driver->stopStreaming();

  ASSERT_TRUE(qzg::setEnum(cameraNodes(), "PixelFormat", "Mono16"));
  ASSERT_TRUE(driver->startStreaming());
  {
    qztest::ScopedLogger logger("2", logPath().c_str());
    EXPECT_EQ(driver->grabImagePair(), nullptr);
  }
  EXPECT_NE(log().find("Internal error: unexcepted pixel format: 17825799"), std::string::npos) << log();
}

TEST_F(QZMarletTest, StartFailsCleanlyWithoutAStreamAndRestartsAfterwards)
{
  useCamera("21.04.0", "streams = 0\n");
  auto driver = open();
  {
    qztest::ScopedLogger logger("6", logPath().c_str());
    EXPECT_FALSE(driver->startStreaming());
    EXPECT_EQ(driver->grabImagePair(), nullptr);
  }
  EXPECT_NE(log().find("Cannot start streaming: "), std::string::npos) << log();
  EXPECT_NE(log().find("Streaming stopped"), std::string::npos) << log();
  EXPECT_NE(log().find("Streaming is not running."), std::string::npos) << log();
}

TEST_F(QZMarletTest, RestartAndDestructionWhileStreaming)
{
  useCamera("21.04.0", "value.Width = 16|16|0|0|0\nvalue.Height = 8|16|0|0|0\n");
  auto driver = open();
  ASSERT_TRUE(driver->startStreaming());
  ASSERT_TRUE(driver->grabImagePair());
  // A start stops the running stream first.
  ASSERT_TRUE(driver->startStreaming());
  EXPECT_TRUE(driver->grabImagePair());
  const int64_t closed = count(path, "DevClose");
  const int64_t stopped = count(path, "DSStopAcquisition");
  driver.reset();
  EXPECT_EQ(count(path, "DSStopAcquisition"), stopped + 1);
  EXPECT_EQ(count(path, "DevClose"), closed + 1);
}

} // namespace
