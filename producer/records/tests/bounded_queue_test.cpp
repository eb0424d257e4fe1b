#include <records/bounded_queue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace GenTLCore::qz_depth_engine;

namespace {

using Entry = std::shared_ptr<int>;

// Whether pop() is still blocked after a while; unblocks it with a wake-up.
bool popBlocks(BoundedQueue<Entry>& queue)
{
  std::atomic<bool> returned{false};
  std::thread consumer([&] {
    queue.pop();
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const bool blocked = !returned;
  queue.push(Entry());
  consumer.join();
  return blocked;
}

} // namespace

TEST(BoundedQueue, FullQueueDropsItsOldestEntry)
{
  BoundedQueue<Entry> queue(1);
  auto first = std::make_shared<int>(1);
  std::weak_ptr<int> watch = first;
  queue.push(first);
  first.reset();
  queue.push(std::make_shared<int>(2));
  EXPECT_TRUE(watch.expired()); // released in the pushing thread
  EXPECT_EQ(*queue.pop(), 2);
  EXPECT_TRUE(popBlocks(queue));

  BoundedQueue<Entry> two(2);
  for (int i = 1; i <= 3; ++i)
    two.push(std::make_shared<int>(i));
  EXPECT_EQ(*two.pop(), 2);
  EXPECT_EQ(*two.pop(), 3);
  EXPECT_TRUE(popBlocks(two)); // the count stayed at 2
}

TEST(BoundedQueue, WakeUpEntryComesLast)
{
  BoundedQueue<Entry> queue(2);
  queue.push(std::make_shared<int>(1));
  queue.push(std::make_shared<int>(2));
  queue.push(Entry()); // drops 1
  EXPECT_EQ(*queue.pop(), 2);
  EXPECT_FALSE(queue.pop());
}

TEST(BoundedQueue, DrainTakesWhatIsWaiting)
{
  BoundedQueue<Entry> queue(2);
  EXPECT_EQ(0, queue.drain());
  auto first = std::make_shared<int>(1);
  std::weak_ptr<int> watch = first;
  queue.push(first);
  first.reset();
  queue.push(std::make_shared<int>(2));
  queue.push(std::make_shared<int>(3)); // drops 1
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(2, queue.drain());
  EXPECT_TRUE(popBlocks(queue));
  queue.push(std::make_shared<int>(4));
  EXPECT_EQ(*queue.pop(), 4);
}

TEST(BoundedQueue, WaitingPushKeepsEveryEntryUntilTheConsumerTakesOne)
{
  BoundedQueue<Entry> queue(1);
  queue.push(std::make_shared<int>(1));
  std::atomic<bool> returned{false};
  std::thread pusher([&] {
    queue.pushWaiting(std::make_shared<int>(2));
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned); // full: it waits instead of dropping 1
  EXPECT_EQ(*queue.pop(), 1);
  pusher.join();
  EXPECT_EQ(*queue.pop(), 2);
  EXPECT_TRUE(popBlocks(queue));

  // A drain makes room as well.
  queue.push(std::make_shared<int>(3));
  std::thread second([&] { queue.pushWaiting(std::make_shared<int>(4)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  queue.drain();
  second.join();
  EXPECT_EQ(*queue.pop(), 4);
}
