/*
 * Drives an event queue through a small int-carrying event, NumberEvent, whose copy and discard
 * overrides let a test see where each item ends up. Open stands for registration and Close for
 * unregistration; pushes go in through AppendEvent or PushEvent and come out through GetEventData.
 * The tests check the push modes, the queue's behaviour before and after registration, timed waits
 * with two competing threads, and construction when a mutex or condition cannot be created.
 * Reading consumes items, so counts and displaced items are checked before the queue is drained.
 */
#include "os_seams.h"

#include <gentlcore/events/event_queue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;

namespace {

// An event of plain numbers; each item is copied out as one int.
class NumberEvent : public GenTLEventImpl<int>
{
public:
  // With the flag false, pushes before Open are refused; with true they are queued and wait for
  // registration.
  explicit NumberEvent(bool queueWhileUnregistered = false) : GenTLEventImpl(queueWhileUnregistered) {}
  EVENT_TYPE GetEventType() const override { return EVENT_MODULE; }
  GC_ERROR GetEventDataInfo(const void*, size_t, EVENT_DATA_INFO_CMD, INFO_DATATYPE*, void*, size_t*) override
  {
    return GC_ERR_NOT_IMPLEMENTED;
  }
  std::vector<int> discarded;
  using GenTLHandle::Close;
  using GenTLHandle::Open;

  // Drains the queue with zero waits and stops at the first result that is not success, normally
  // the timeout of an empty queue. The size can be reused between calls because CopyEventData sets
  // it to sizeof(int) again.
  std::vector<int> Items()
  {
    std::vector<int> v;
    int x = 0;
    size_t size = sizeof x;
    while (GetEventData(&x, &size, 0) == GC_ERR_SUCCESS)
      v.push_back(x);
    return v;
  }

protected:
  size_t GetMaxEventSize() const override { return sizeof(int); }
  size_t GetMaxDataValueSize() const override { return sizeof(int); }
  // Checks the capacity before writing, so a buffer that is too small leaves both the buffer and
  // *piSize unchanged.
  GC_ERROR CopyEventData(const int& item, void* pBuffer, size_t* piSize) override
  {
    if (*piSize < sizeof item)
      return GC_ERR_BUFFER_TOO_SMALL;
    std::memcpy(pBuffer, &item, sizeof item);
    *piSize = sizeof item;
    return GC_ERR_SUCCESS;
  }
  // Records the items that the queue itself throws away, as Close does with those still queued.
  void DiscardEventData(const int& item) override { discarded.push_back(item); }
};

} // namespace

TEST(EventQueue, PushModes)
{
  struct Case
  {
    const char* name;
    std::vector<int> queued;
    EventPushMode mode;
    int item;
    bool fired;
    std::vector<int> after;
    std::vector<int> displaced;
  };
  // Keep-oldest-refreshed turns {1, 2, 3} plus 9 into {9}: 9 takes the place of 1, and only 2 and
  // 3 are reported as displaced. Both modes that need an oldest item refuse the push on an empty
  // queue.
  const Case cases[] = {
      {"append", {1, 2}, EventPushMode::Append, 9, true, {1, 2, 9}, {}},
      {"overwrite oldest", {1, 2}, EventPushMode::OverwriteOldest, 9, true, {2, 9}, {}},
      {"overwrite oldest, empty", {}, EventPushMode::OverwriteOldest, 9, false, {}, {}},
      {"keep oldest refreshed", {1, 2, 3}, EventPushMode::KeepOldestRefreshed, 9, true, {9}, {2, 3}},
      {"keep oldest refreshed, empty", {}, EventPushMode::KeepOldestRefreshed, 9, false, {}, {}},
      {"replace all", {1, 2}, EventPushMode::ReplaceAll, 4, true, {4}, {1, 2}},
  };
  for (const Case& c : cases) {
    // A fresh event for each case, so that the fired count starts at zero.
    NumberEvent e;
    ASSERT_EQ(e.Open(), GC_ERR_SUCCESS);
    for (int x : c.queued)
      ASSERT_TRUE(e.AppendEvent(x));
    std::vector<int> displaced;
    EXPECT_EQ(e.PushEvent(c.item, c.mode, displaced), c.fired) << c.name;
    // The count follows accepted pushes, not queue length: replace-all ends at 3 fired with one
    // item left.
    EXPECT_EQ(e.GetNumFired(), c.queued.size() + (c.fired ? 1 : 0)) << c.name;
    EXPECT_EQ(displaced, c.displaced) << c.name;
    EXPECT_EQ(e.Items(), c.after) << c.name;
    EXPECT_TRUE(e.discarded.empty()) << c.name; // displaced items go back to the caller
  }
}

TEST(EventQueue, UnregisteredPushesAndRegistration)
{
  NumberEvent dropping;
  EXPECT_FALSE(dropping.AppendEvent(1));
  EXPECT_EQ(dropping.GetNumInQueue(), 0u);

  NumberEvent keeping(true);
  EXPECT_TRUE(keeping.AppendEvent(1));
  EXPECT_TRUE(keeping.AppendEvent(2));
  ASSERT_EQ(keeping.Open(), GC_ERR_SUCCESS);
  EXPECT_EQ(keeping.GetNumFired(), 0u); // registration clears the count, keeps the items
  EXPECT_EQ(keeping.GetNumInQueue(), 2u);
  // Closing hands the items still queued to DiscardEventData, oldest first.
  EXPECT_EQ(keeping.Close(), GC_ERR_SUCCESS);
  EXPECT_EQ(keeping.discarded, (std::vector<int>{1, 2}));
  int x = 0;
  size_t size = sizeof x;
  EXPECT_EQ(keeping.GetEventData(&x, &size, 0), GC_ERR_ABORT); // aborted until registered again
  ASSERT_EQ(keeping.Open(), GC_ERR_SUCCESS);
  EXPECT_EQ(keeping.GetEventData(&x, &size, 0), GC_ERR_TIMEOUT);
}

TEST(EventQueue, FiniteWaitLastsItsWholeTime)
{
  NumberEvent e;
  ASSERT_EQ(e.Open(), GC_ERR_SUCCESS);
  // Two consumers wait for one item: the one that does not get it waits out
  // its whole time and then times out, never failing early.
  std::atomic<int> successes{0};
  std::atomic<int> timeouts{0};
  auto wait = [&] {
    int x = 0;
    size_t size = sizeof x;
    // Taken before the call, on a clock that never steps back, so the measured time cannot come
    // out shorter than the wait itself.
    const auto start = std::chrono::steady_clock::now();
    const GC_ERROR rc = e.GetEventData(&x, &size, 100);
    if (rc == GC_ERR_SUCCESS) {
      ++successes;
    } else {
      EXPECT_EQ(rc, GC_ERR_TIMEOUT);
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
      ++timeouts;
    }
  };
  std::thread a(wait);
  std::thread b(wait);
  // Gives both threads time to enter their wait before the item arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  e.AppendEvent(1);
  a.join();
  b.join();
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(timeouts, 1);
}

// Whichever of an event's locks or conditions cannot be created, the event is
// not made: none runs without its lock.
TEST(EventQueue, NoEventWithoutItsLocks)
{
  for (qztest::InitKind kind : {qztest::InitKind::Mutex, qztest::InitKind::Cond}) {
    bool sawFailure = false;
    // Lets 0 to 7 initialisations succeed before one fails, so each lock of the event gets its
    // turn. Once the number exceeds what the event creates, nothing fails and construction must
    // succeed.
    for (int passing = 0; passing < 8; ++passing) {
      qztest::FailInit(kind, passing);
      bool threw = false;
      try {
        HandlePtr<NumberEvent> event(new NumberEvent);
      } catch (const std::exception&) {
        threw = true;
      }
      const bool failed = qztest::InitFailed(kind);
      EXPECT_EQ(threw, failed) << "kind " << static_cast<int>(kind) << ", after " << passing;
      sawFailure = sawFailure || failed;
    }
    // Without this the test would also pass if the forced failure were never reached.
    EXPECT_TRUE(sawFailure);
  }
}
