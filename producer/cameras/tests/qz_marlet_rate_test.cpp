// Grab after grab at the network stereo camera's own rate.
#include <support/qz_marlet_fixture.h>

#include <gtest/gtest.h>

namespace {

using qzmarlettest::QZMarletTest;

// A consumer that grabs again as soon as it has a pair waits for each next
// frame of a camera slower than itself: every grab gives a pair, each the
// frame right after the one before, its halves cut from that frame.
TEST_F(QZMarletTest, ConsecutiveGrabsAtTheCameraRateEachGiveTheNextPair)
{
  const uint64_t step = 1000;
  useCamera("21.04.0", "value.Width = 16|16|0|0|0\nvalue.Height = 8|16|0|0|0\nframeInterval = 100\n"
                       "timestampStart = 0\ntimestampStep = 1000\n");
  auto driver = open();
  ASSERT_TRUE(driver->startStreaming());
  uint64_t last = 0;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    std::shared_ptr<GenTLCore::qz_depth_engine::RawImagePair> pair = driver->grabImagePair();
    ASSERT_TRUE(pair);
    const uint64_t frame = pair->timestamp / step + 1;
    if (i > 0) {
      EXPECT_EQ(frame, last + 1);
    }
    last = frame;
    ASSERT_TRUE(pair->left && pair->right);
    // Frame n has the grey value (x + 2y + n) mod 256; the right half starts at row 8.
    EXPECT_EQ((*pair->left)[0][0][0], static_cast<unsigned char>(frame));
    EXPECT_EQ((*pair->right)[0][0][0], static_cast<unsigned char>(16 + frame));
  }
  driver->stopStreaming();
}

} // namespace
