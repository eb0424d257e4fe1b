// Grabbing while another thread watches the waiting buffers and a third
// restarts the stream.
#include <support/simcam_stream_fixture.h>

#include <atomic>
#include <thread>

namespace qzgtest {
namespace {

using StreamStress = StreamTest;

TEST_F(StreamStress, GrabWatchAndRestart)
{
  openStream("value.Width = 64\nvalue.Height = 16\nframeInterval = 1\n");
  stream->startStreaming(-1, 4);
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    while (!done)
      EXPECT_LE(stream->getNumWaitingBuffers(), 8);
  });
  std::thread restarter([&] {
    for (int i = 0; i < 10; ++i) {
      stream->startStreaming(-1, 4);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  int grabbed = 0;
  for (int i = 0; i < 200; ++i) {
    // The view belongs to the grabbing thread only while nobody restarts:
    // here only its arrival is counted. A restart in between may leave a
    // grab without a running stream.
    try {
      grabbed += stream->grab(50) != nullptr;
    } catch (const qzg::GenTLException&) {
    }
  }
  restarter.join();
  done = true;
  watcher.join();
  stream->stopStreaming();
  EXPECT_GT(grabbed, 0);
  EXPECT_EQ(stream->getNumAnnounced(), 0u);
}

} // namespace
} // namespace qzgtest
