#include <pipeline/waitimage/wait_image_publisher.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace GenTLCore::qz_depth_engine;

namespace {

// Stands for the data stream: it must not be called once it is gone.
struct Consumer
{
  std::atomic<bool> alive{true};
  std::atomic<int> calls{0};
  std::atomic<int> callsAfterDeath{0};

  void onPair(const std::shared_ptr<const RectifiedImagePair>& pair)
  {
    if (!alive)
      ++callsAfterDeath;
    if (pair->raw->waitImage)
      ++calls;
  }
};

} // namespace

// The data stream clears its listener while the publisher runs (device close
// during an exposure-mode switch): after the clear it is never called again,
// because the publisher publishes through the camera's list, not a copy.
TEST(WaitImagePublisherStress, ClearedListenersAreNotCalledAgain)
{
  for (int round = 0; round < 40; ++round) {
    WaitImagePublisher::Listeners listeners;
    auto consumer = std::make_shared<Consumer>();
    listeners.add([c = consumer.get()](const std::shared_ptr<const RectifiedImagePair>& p) { c->onPair(p); });

    WaitImagePublisher publisher(48, 32, round % 2 == 0, listeners, 5000.0f);
    while (consumer->calls < 1 + round % 3)
      std::this_thread::yield();
    listeners.clear();
    consumer->alive = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(0, consumer->callsAfterDeath) << round;
  }
}
