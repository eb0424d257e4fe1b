// The simulated camera's stream as a consumer sees it: the camera fills the
// buffers the consumer queued, in their order, and catches a frame that
// finds none queued in an auxiliary buffer until the consumer queues one.
#include <support/simcam_stream_fixture.h>

#include <qzg/qzg.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using SimulatedCameraStream = qzgtest::StreamTest;

TEST_F(SimulatedCameraStream, FramesGoToQueuedBuffersFirstAndACaughtFrameToTheNextOneQueued)
{
  openStream("value.Width = 16\nvalue.Height = 4\nframeInterval = 5\n");
  stream->startStreaming(0, 8);
  // A consumer that returns its buffers promptly loses no frame.
  const qzg::Buffer* b = stream->grab(1000);
  ASSERT_NE(b, nullptr);
  uint64_t last = b->getFrameID();
  for (int i = 0; i < 40; ++i) {
    b = stream->grab(1000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getFrameID(), last + 1);
    last = b->getFrameID();
  }
  // A consumer that holds back: its seven queued buffers take the next seven
  // frames, the newest frame since waits for the buffer queued next. The
  // camera exposes frame after frame, each once the one before was placed,
  // so once it started frame last + 20 the seven were delivered.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (stream->getNumStarted() < last + 20 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_GE(stream->getNumStarted(), last + 20);
  for (uint64_t i = 1; i <= 7; ++i) {
    b = stream->grab(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getFrameID(), last + i);
  }
  // The buffer queued by the first of these grabs takes the caught frame (or
  // the frame after it, when that one came first); the camera's own thread
  // fills it after the grab returned, so this grab waits for it.
  b = stream->grab(1000);
  ASSERT_NE(b, nullptr);
  const uint64_t caught = b->getFrameID();
  EXPECT_GE(caught, last + 20);
  // Its content came along: the first pixel counts the frames.
  EXPECT_EQ(*static_cast<const uint8_t*>(b->getBufferBase()), static_cast<uint8_t>(caught));
  EXPECT_EQ(b->getTimestamp() % 5000000u, 0u);
  EXPECT_GE(b->getTimestamp(), (caught - 1) * 5000000u);
  stream->stopStreaming();
}

} // namespace
