// Bounded concurrency checks of the queue and the listener lists, run under
// the thread and address sanitizers.
#include <records/bounded_queue.h>
#include <records/listener_list.h>
#include <records/raw_image_pair.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace GenTLCore::qz_depth_engine;

namespace {

// The one consumer: counts the entries it pops until the wake-up entry.
std::thread countingConsumer(BoundedQueue<std::shared_ptr<int>>& queue, std::atomic<int>& popped)
{
  // The thread holds references, so the caller must join it before the queue or the counter goes
  // out of scope.
  return std::thread([&queue, &popped] {
    for (;;) {
      auto entry = queue.pop();
      // The null entry ends the thread; without one it would wait in pop() and join() would not
      // return.
      if (!entry)
        return;
      ++popped;
    }
  });
}

} // namespace

TEST(RecordsStress, PushersAndOnePopperKeepTheCount)
{
  // With room for only two entries the pushers soon outrun the consumer, so the dropping path of
  // push() is exercised.
  BoundedQueue<std::shared_ptr<int>> queue(2);
  const int pushers = 4, perPusher = 2000;
  std::atomic<int> popped{0};
  std::thread consumer = countingConsumer(queue, popped);
  std::vector<std::thread> threads;
  for (int t = 0; t < pushers; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < perPusher; ++i)
        queue.push(std::make_shared<int>(i));
    });
  for (auto& t : threads)
    t.join();
  queue.push(nullptr); // may drop entries, never blocks
  consumer.join();
  EXPECT_GT(popped.load(), 0);
  // Only an upper bound can be checked, since push() may drop entries.
  EXPECT_LE(popped.load(), pushers * perPusher);
}

TEST(RecordsStress, WaitingPushersLoseNoEntry)
{
  BoundedQueue<std::shared_ptr<int>> queue(1);
  const int pushers = 4, perPusher = 500;
  std::atomic<int> popped{0};
  std::atomic<int> drained{0};
  std::thread consumer = countingConsumer(queue, popped);
  std::vector<std::thread> threads;
  for (int t = 0; t < pushers; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < perPusher; ++i) {
        // Thread 0 drains at i = 0, 50, ..., 450, ten times in all, while the others push. The
        // removed entries are added up because the consumer will not see them.
        if (t == 0 && i % 50 == 0)
          drained += queue.drain();
        queue.pushWaiting(std::make_shared<int>(i));
      }
    });
  for (auto& t : threads)
    t.join();
  // Sent after the pushers are joined, so no entry can follow it and be left uncounted.
  queue.pushWaiting(nullptr);
  consumer.join();
  // Each of the 2000 entries was either popped or drained.
  EXPECT_EQ(popped + drained, pushers * perPusher);
}

TEST(RecordsStress, NoListenerRunsAfterClearReturned)
{
  ListenerList<std::shared_ptr<const int>> list;
  std::atomic<bool> stop{false};
  std::atomic<int> late{0};
  std::thread publisher([&] {
    while (!stop)
      list.publish(std::make_shared<const int>(1));
  });
  for (int round = 0; round < 300; ++round) {
    // Each round has its own flag, shared with the listener, so a call that came too late could
    // still read it after the round has ended.
    auto cleared = std::make_shared<std::atomic<bool>>(false);
    list.add([cleared, &late](const std::shared_ptr<const int>&) {
      if (*cleared)
        ++late;
    });
    // Gives the publisher a chance to be inside the listener when clear() is called.
    std::this_thread::yield();
    list.clear();
    *cleared = true;
  }
  stop = true;
  publisher.join();
  EXPECT_EQ(late.load(), 0);
}

TEST(RecordsStress, PairsReleasedInManyThreadsReturnTheirImages)
{
  auto pool = std::make_shared<ImagePool<unsigned char>>();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([pool] {
      for (int i = 0; i < 2000; ++i) {
        auto pair = std::make_shared<RawImagePair>(pool);
        // The size marks an image as used: a returned image keeps width 4, while a new one has
        // width 0.
        pair->left->setSize(4, 4, 1);
        pair->right->setSize(4, 4, 1);
      }
    });
  for (auto& t : threads)
    t.join();
  // The images came back, and no more than two per thread were ever in use.
  std::vector<std::shared_ptr<gimage::Image<unsigned char>>> images;
  for (;;) {
    images.push_back(pool->getImage());
    if (images.back()->getWidth() == 0)
      break;
    // Four threads with one pair each hold at most 4 * 2 = 8 images at a time.
    ASSERT_LE(images.size(), 8u);
  }
  // At least the two images of one pair, plus the new one that ended the loop.
  EXPECT_GE(images.size(), 3u);
}
