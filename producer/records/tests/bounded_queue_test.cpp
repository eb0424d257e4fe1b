#include <records/bounded_queue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace GenTLCore::qz_depth_engine;

namespace {

using Entry = std::shared_ptr<int>;

// Whether pop() would block: no entry is ready, also none counted twice.
bool popBlocks(BoundedQueue<Entry>& queue) { return queue.popWouldWait(); }

// Waits until a pushWaiting on another thread has found the queue full and
// waits (returns true), or has returned without waiting (false).
bool pushWaits(BoundedQueue<Entry>& queue, uint64_t waitsBefore, const std::atomic<bool>& returned)
{
  while (queue.pushWaitsSoFar() == waitsBefore && !returned)
    std::this_thread::yield();
  return queue.pushWaitsSoFar() > waitsBefore;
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
  EXPECT_TRUE(pushWaits(queue, 0, returned)); // full: it waits instead of dropping 1
  EXPECT_FALSE(returned);
  EXPECT_EQ(*queue.pop(), 1);
  pusher.join();
  EXPECT_EQ(*queue.pop(), 2);
  EXPECT_TRUE(popBlocks(queue));

  // A drain makes room as well.
  queue.push(std::make_shared<int>(3));
  std::atomic<bool> secondReturned{false};
  const uint64_t waits = queue.pushWaitsSoFar();
  std::thread second([&] {
    queue.pushWaiting(std::make_shared<int>(4));
    secondReturned = true;
  });
  EXPECT_TRUE(pushWaits(queue, waits, secondReturned));
  EXPECT_EQ(queue.drain(), 1);
  second.join();
  EXPECT_EQ(*queue.pop(), 4);
}
