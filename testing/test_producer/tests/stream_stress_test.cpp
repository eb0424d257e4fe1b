// Bounded concurrency tests of the data stream, the output queue and the
// acquisition thread (run under ThreadSanitizer and AddressSanitizer; the
// counts are divided by 3 in those builds, see StressCount).
#include "stream_fixture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace {

using StreamStress = StreamTest;
using Clock = std::chrono::steady_clock;

} // namespace

// One thread announces, queues, fetches and revokes while the engine fills at
// full speed; another reads the stream's counters and buffer IDs.
TEST_F(StreamStress, ChurnWhileAcquiring)
{
  const size_t cyclesPerRun = StressCount(10000) / 6;
  for (uint32_t mode = 0; mode < 3; ++mode) {
    for (uint32_t aux : {0u, 3u}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", aux " + std::to_string(aux));
      ASSERT_EQ(SetBufferHandlingMode(mode), 1);
      ASSERT_EQ(SetAuxiliaryBufferCount(aux), 1);
      hooks->SetAutoFill(ds, 1);
      BUFFER_HANDLE seed = nullptr;
      ASSERT_EQ(p.DSAllocAndAnnounceBuffer(ds, 128, nullptr, &seed), GC_ERR_SUCCESS);
      ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);

      std::atomic<bool> done{false};
      std::thread reader([&] {
        while (!done) {
          for (STREAM_INFO_CMD cmd : {STREAM_INFO_NUM_ANNOUNCED, STREAM_INFO_NUM_QUEUED,
                                      STREAM_INFO_NUM_AWAIT_DELIVERY, STREAM_INFO_NUM_UNDERRUN}) {
            uint64_t value = 0;
            INFO_DATATYPE type = 0;
            size_t size = sizeof value;
            EXPECT_EQ(p.DSGetInfo(ds, cmd, &type, &value, &size), GC_ERR_SUCCESS);
          }
          BUFFER_HANDLE h = nullptr;
          for (uint32_t i = 0; p.DSGetBufferID(ds, i, &h) == GC_ERR_SUCCESS; ++i) {
          }
        }
      });

      std::set<BUFFER_HANDLE> outstanding; // queued by us, not fetched yet
      size_t unexpected = 0;
      size_t refusedRevokes = 0;
      for (size_t cycle = 0; cycle < cyclesPerRun; ++cycle) {
        BUFFER_HANDLE b = nullptr;
        ASSERT_EQ(p.DSAllocAndAnnounceBuffer(ds, 128, nullptr, &b), GC_ERR_SUCCESS);
        ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
        outstanding.insert(b);
        if (BUFFER_HANDLE got = Next(10)) {
          if (outstanding.erase(got) != 1)
            ++unexpected; // delivered twice, or never queued
          EXPECT_EQ(BufferInfo<bool8_t>(got, BUFFER_INFO_IS_QUEUED), 0);
          if (cycle % 2) {
            EXPECT_EQ(p.DSRevokeBuffer(ds, got, nullptr, nullptr), GC_ERR_SUCCESS);
          } else {
            ASSERT_EQ(p.DSQueueBuffer(ds, got), GC_ERR_SUCCESS);
            outstanding.insert(got);
          }
        }
        // A queued buffer is never revocable, wherever it is.
        if (!outstanding.empty()) {
          EXPECT_EQ(p.DSRevokeBuffer(ds, *outstanding.begin(), nullptr, nullptr), GC_ERR_BUSY);
          ++refusedRevokes;
        }
      }
      done = true;
      reader.join();
      EXPECT_EQ(unexpected, 0u);
      EXPECT_GT(refusedRevokes, 0u);

      hooks->SetAutoFill(ds, 0);
      ASSERT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
      ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
      EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 0u);
      EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_AWAIT_DELIVERY), 0u);
      BUFFER_HANDLE h = nullptr;
      while (p.DSGetBufferID(ds, 0, &h) == GC_ERR_SUCCESS)
        ASSERT_EQ(p.DSRevokeBuffer(ds, h, nullptr, nullptr), GC_ERR_SUCCESS);
    }
  }
}

// Eight consumers with different timeouts share one new-buffer event.
TEST_F(StreamStress, ManyConsumersOneEvent)
{
  const uint64_t kTimeouts[8] = {0, 1, 10, 100, GENTL_INFINITE, GENTL_INFINITE, GENTL_INFINITE, GENTL_INFINITE};
  const size_t total = StressCount(100000);
  std::vector<BUFFER_HANDLE> buffers = AnnounceAndQueue(16);
  std::map<BUFFER_HANDLE, std::unique_ptr<std::atomic<bool>>> withConsumer;
  for (BUFFER_HANDLE b : buffers)
    withConsumer.emplace(b, new std::atomic<bool>(false));
  hooks->SetAutoFill(ds, 1);
  ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);

  std::atomic<size_t> delivered{0};
  std::atomic<size_t> twice{0};
  std::atomic<size_t> early{0};
  std::atomic<size_t> aborted{0};
  std::atomic<bool> finiteDone{false};
  auto consume = [&](uint64_t timeout) {
    for (;;) {
      if (timeout != GENTL_INFINITE && finiteDone)
        return;
      GC_ERROR rc = 0;
      const auto start = Clock::now();
      BUFFER_HANDLE b = Next(timeout, &rc);
      if (rc == GC_ERR_TIMEOUT) {
        if (Clock::now() - start < std::chrono::milliseconds(timeout) - std::chrono::milliseconds(1))
          ++early;
        continue;
      }
      if (rc == GC_ERR_ABORT) {
        ++aborted;
        return;
      }
      ASSERT_EQ(rc, GC_ERR_SUCCESS);
      if (withConsumer.at(b)->exchange(true))
        ++twice;
      ++delivered;
      withConsumer.at(b)->store(false);
      ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
    }
  };
  std::vector<std::thread> consumers;
  for (uint64_t t : kTimeouts)
    consumers.emplace_back(consume, t);
  while (delivered < total)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  hooks->SetAutoFill(ds, 0);
  ASSERT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
  finiteDone = true;
  for (size_t i = 0; i < 4; ++i)
    consumers[i].join();
  EXPECT_EQ(twice, 0u);
  EXPECT_EQ(early, 0u);
  EXPECT_EQ(aborted, 0u);

  // Each kill releases exactly one of the four infinite waiters.
  const size_t kills = 3;
  for (size_t i = 0; i < kills; ++i)
    ASSERT_EQ(p.EventKill(event), GC_ERR_SUCCESS);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (aborted < kills && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(aborted, kills);
  // Unregistering releases the rest.
  ASSERT_EQ(p.GCUnregisterEvent(ds, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
  for (size_t i = 4; i < consumers.size(); ++i)
    consumers[i].join();
  EXPECT_EQ(aborted, 4u);
}

// Start, a short while of continuous delivery, then a stop (or a stopping
// flush), in every mode, while a consumer fetches and queues again. After
// each stop, with the consumer paused, every buffer is in exactly one place.
TEST_F(StreamStress, StopDuringDelivery)
{
  const size_t cycles = StressCount(1000);
  const std::vector<BUFFER_HANDLE> buffers = AnnounceAndQueue(8);
  ASSERT_EQ(SetAuxiliaryBufferCount(2), 1);
  hooks->SetAutoFill(ds, 1);
  std::atomic<size_t> fetched{0};
  // The consumer pauses (or ends) when a kill ends its wait: each kill makes
  // exactly one of its calls fail, the one under way or the next.
  std::mutex pauseMutex;
  std::condition_variable pauseChanged;
  bool pauseWanted = false;
  bool paused = false;
  bool finished = false;
  std::thread consumer([&] {
    for (;;) {
      GC_ERROR rc = 0;
      BUFFER_HANDLE b = Next(GENTL_INFINITE, &rc);
      if (rc == GC_ERR_ABORT) {
        std::unique_lock<std::mutex> lock(pauseMutex);
        if (finished)
          return;
        paused = true;
        pauseChanged.notify_all();
        pauseChanged.wait(lock, [&] { return !pauseWanted; });
        paused = false;
        pauseChanged.notify_all();
        continue;
      }
      ASSERT_EQ(rc, GC_ERR_SUCCESS);
      ++fetched;
      // Refused only when a discarding flush and the re-queuing of every
      // unqueued buffer took the buffer back while the consumer held it.
      const GC_ERROR q = p.DSQueueBuffer(ds, b);
      EXPECT_TRUE(q == GC_ERR_SUCCESS || q == GC_ERR_RESOURCE_IN_USE) << q;
    }
  });
  auto pause = [&] {
    {
      std::lock_guard<std::mutex> lock(pauseMutex);
      pauseWanted = true;
    }
    ASSERT_EQ(p.EventKill(event), GC_ERR_SUCCESS);
    std::unique_lock<std::mutex> lock(pauseMutex);
    pauseChanged.wait(lock, [&] { return paused; });
  };
  auto resume = [&] {
    std::unique_lock<std::mutex> lock(pauseMutex);
    pauseWanted = false;
    pauseChanged.notify_all();
    pauseChanged.wait(lock, [&] { return !paused; });
  };

  std::mt19937 random(12345);
  for (size_t cycle = 0; cycle < cycles; ++cycle) {
    ASSERT_EQ(SetBufferHandlingMode(static_cast<uint32_t>(cycle % 3)), 1);
    ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    switch (cycle % 4) {
    case 0:
    case 1: ASSERT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS); break;
    case 2: ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS); break;
    case 3:
      ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
      ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_UNQUEUED_TO_INPUT), GC_ERR_SUCCESS);
      break;
    }
    ASSERT_FALSE(Grabbing());

    // The consumer holds nothing and queued again what it fetched, so every
    // buffer waits either in the output queue or in the input pool, and in
    // only one of them.
    pause();
    const size_t inPool = StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED);
    const std::vector<BUFFER_HANDLE> waiting = Drain();
    const std::set<BUFFER_HANDLE> delivered(waiting.begin(), waiting.end());
    ASSERT_EQ(delivered.size(), waiting.size()) << "a buffer twice in the output queue, cycle " << cycle;
    size_t queuedElsewhere = 0;
    for (BUFFER_HANDLE b : buffers) {
      const bool queued = BufferInfo<bool8_t>(b, BUFFER_INFO_IS_QUEUED) != 0;
      if (delivered.count(b)) {
        EXPECT_FALSE(queued) << "fetched, so with the consumer now, cycle " << cycle;
      } else {
        EXPECT_TRUE(queued) << "in no place, cycle " << cycle;
        queuedElsewhere += queued ? 1 : 0;
      }
    }
    ASSERT_EQ(delivered.size() + inPool, buffers.size()) << "cycle " << cycle;
    EXPECT_EQ(queuedElsewhere, inPool) << "cycle " << cycle;
    for (BUFFER_HANDLE b : waiting)
      ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
    resume();
  }
  EXPECT_GT(fetched, 0u);
  {
    std::lock_guard<std::mutex> lock(pauseMutex);
    finished = true;
  }
  ASSERT_EQ(p.EventKill(event), GC_ERR_SUCCESS);
  consumer.join();
}

// The last block of a counted acquisition and DSStopAcquisition at the same
// moment: the engine is stopped exactly once.
TEST_F(StreamStress, ImplicitStopRacesStop)
{
  const size_t cycles = StressCount(1000);
  std::vector<BUFFER_HANDLE> buffers = AnnounceAndQueue(3);
  for (size_t cycle = 0; cycle < cycles; ++cycle) {
    const size_t count = 1 + cycle % 3;
    const uint64_t stops = hooks->StopStreamingCalls(ds);
    ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, count), GC_ERR_SUCCESS);
    ASSERT_EQ(hooks->Fill(ds, 0, count - 1, 16), count - 1);
    ASSERT_EQ(hooks->WaitIdle(ds, 5000), 1);
    std::atomic<int> go{0};
    std::thread filler([&] {
      ++go;
      while (go < 2)
        std::this_thread::yield(); // close together, without burning a slice on a busy machine
      hooks->Fill(ds, 0, 1, 16);
    });
    ++go;
    while (go < 2)
      std::this_thread::yield();
    ASSERT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    filler.join();
    ASSERT_EQ(hooks->StopStreamingCalls(ds), stops + 1) << "cycle " << cycle;
    Drain();
    ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
    ASSERT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), buffers.size());
  }
  EXPECT_EQ(hooks->OverlappingStops(ds), 0u);
}

// Closing the stream or the device while a consumer waits without limit.
TEST_F(StreamStress, CloseWithWaiters)
{
  const size_t cycles = StressCount(200);
  for (size_t cycle = 0; cycle < cycles; ++cycle) {
    AnnounceAndQueue(2);
    hooks->SetAutoFill(ds, cycle % 2);
    ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    std::thread waiter([&, e = event] {
      for (;;) {
        S_EVENT_NEW_BUFFER item{};
        size_t size = sizeof item;
        const GC_ERROR rc = p.EventGetData(e, &item, &size, GENTL_INFINITE);
        if (rc == GC_ERR_SUCCESS)
          continue; // keep the buffer; wait again
        EXPECT_TRUE(rc == GC_ERR_ABORT || rc == GC_ERR_INVALID_HANDLE) << rc;
        return;
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(200 + cycle % 7 * 100));
    if (cycle % 2) {
      ASSERT_EQ(p.DSClose(ds), GC_ERR_SUCCESS);
    } else {
      ASSERT_EQ(p.DevClose(device), GC_ERR_SUCCESS);
      ASSERT_EQ(p.IFOpenDevice(iface, "dev0", DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
    }
    waiter.join();
    OpenStream();
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 0u);
  }
}
