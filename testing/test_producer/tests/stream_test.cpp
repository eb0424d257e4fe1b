// Buffers, the output queue and the acquisition engine through the exported
// functions, with the test producer's fake engine.
#include "stream_fixture.h"

#include <chrono>
#include <thread>

namespace {

// One text for two states: a buffer that was never filled and a buffer the engine owns at the
// moment.
const char* const kNoData =
    "GetBufferInfo: attempt to query data-related info about a buffer which contains no data or is currently owned "
    "by the acquisition engine";

using StreamBuffers = StreamTest;
using StreamEvents = StreamTest;
using StreamAcquisition = StreamTest;

} // namespace

// Follows one buffer through its states, announced, queued, acquiring and delivered, because the
// same info command answers differently in each.
TEST_F(StreamBuffers, FreshBufferInfo)
{
  int user = 0;
  BUFFER_HANDLE b = Announce(256, &user);
  // The fixture appends each announced block to memory, so back() is the one just announced. The
  // base must be the caller's own pointer, not a copy.
  EXPECT_EQ(BufferInfo<void*>(b, BUFFER_INFO_BASE), memory.back().get());
  EXPECT_EQ(BufferInfo<size_t>(b, BUFFER_INFO_SIZE), 256u);
  EXPECT_EQ(BufferInfo<void*>(b, BUFFER_INFO_USER_PTR), &user);
  // On an idle buffer these flags answer 0 instead of failing. BUFFER_INFO_NEW_DATA is refused
  // further down once the buffer is queued.
  for (BUFFER_INFO_CMD flag : {BUFFER_INFO_IS_QUEUED, BUFFER_INFO_IS_ACQUIRING, BUFFER_INFO_IS_COMPOSITE,
                               BUFFER_INFO_NEW_DATA})
    EXPECT_EQ(BufferInfo<bool8_t>(b, flag), 0) << flag;
  char tl[16] = {};
  INFO_DATATYPE type = 0;
  size_t size = sizeof tl;
  EXPECT_EQ(p.DSGetBufferInfo(ds, b, BUFFER_INFO_TLTYPE, &type, tl, &size), GC_ERR_SUCCESS);
  EXPECT_STREQ(tl, "Custom");

  // The last argument is the expected return code; here the query must fail because no block was
  // delivered yet.
  BufferInfo<size_t>(b, BUFFER_INFO_SIZE_FILLED, GC_ERR_NOT_AVAILABLE);
  ExpectLastError(GC_ERR_NOT_AVAILABLE, kNoData);
  for (BUFFER_INFO_CMD unknown : {32, -1, 999, 1000})
    BufferInfo<uint64_t>(b, unknown, GC_ERR_NOT_IMPLEMENTED);
  ExpectLastError(GC_ERR_NOT_IMPLEMENTED, "GetBufferInfo: unknown buffer info command requested");

  // A buffer the producer allocates has memory of its own.
  BUFFER_HANDLE own = nullptr;
  ASSERT_EQ(p.DSAllocAndAnnounceBuffer(ds, 64, nullptr, &own), GC_ERR_SUCCESS);
  EXPECT_NE(BufferInfo<void*>(own, BUFFER_INFO_BASE), nullptr);
  // Both start non-null, so the null results prove that the revocation wrote them. The producer's
  // own memory is not handed to the caller, and the private pointer was announced as null.
  void* base = &user;
  void* priv = &user;
  EXPECT_EQ(p.DSRevokeBuffer(ds, own, &base, &priv), GC_ERR_SUCCESS);
  EXPECT_EQ(base, nullptr);
  EXPECT_EQ(priv, nullptr);

  // Queued, the buffer belongs to the engine; delivered, it answers everything.
  ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
  // The same flag answered 0 before the buffer was queued. While the engine owns the buffer it has
  // no answer, and the text differs from kNoData.
  BufferInfo<bool8_t>(b, BUFFER_INFO_NEW_DATA, GC_ERR_NOT_AVAILABLE);
  ExpectLastError(GC_ERR_NOT_AVAILABLE, "GetBufferInfo: attempt to query new data status for buffer which is "
                                        "currently owned by the acquisition engine");
  ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
  // Starting is enough to set this flag for a queued buffer; no block has arrived yet.
  EXPECT_EQ(BufferInfo<bool8_t>(b, BUFFER_INFO_IS_ACQUIRING), 1);
  // Fills one block of 100 bytes into a 256-byte buffer. The filled size must then be 100, and the
  // block does not count as incomplete for being shorter than the buffer.
  ASSERT_EQ(hooks->Fill(ds, 0, 1, 100), 1u);
  void* delivered = nullptr;
  EXPECT_EQ(Next(1000, nullptr, &delivered), b);
  EXPECT_EQ(delivered, &user);
  EXPECT_EQ(BufferInfo<bool8_t>(b, BUFFER_INFO_NEW_DATA), 1);
  EXPECT_EQ(BufferInfo<size_t>(b, BUFFER_INFO_SIZE_FILLED), 100u);
  EXPECT_EQ(BufferInfo<bool8_t>(b, BUFFER_INFO_IS_INCOMPLETE), 0);
  // Frame numbers start at 1 when the stream is opened.
  EXPECT_EQ(BufferInfo<uint64_t>(b, BUFFER_INFO_FRAMEID), 1u);
  // Fetching the buffer ends its queued state, so the application owns it until it queues it
  // again.
  EXPECT_EQ(BufferInfo<bool8_t>(b, BUFFER_INFO_IS_QUEUED), 0);
  BufferInfo<size_t>(&user, BUFFER_INFO_SIZE, GC_ERR_INVALID_HANDLE);
  ExpectLastError(GC_ERR_INVALID_HANDLE, "GetBufferInfo: the required buffer was not announced in the data stream.");
}

// Announced memory must be non-null, non-empty and free of overlap with other announced memory.
// The refused calls must leave no trace, which the count of announced buffers shows near the end.
TEST_F(StreamBuffers, AnnouncementChecks)
{
  BUFFER_HANDLE first = Announce(100);
  uint8_t* base = memory.back().get();
  BUFFER_HANDLE b = nullptr;
  struct Case
  {
    void* memory;
    size_t size;
    GC_ERROR result;
  };
  // One 300-byte block that is later announced as three pieces of 100 bytes lying directly next to
  // each other.
  std::unique_ptr<uint8_t[]> block(new uint8_t[300]);
  // The first buffer covers base to base + 99. A block of 10 bytes at base + 99 shares just one
  // byte with it and is still refused.
  const Case cases[] = {
      {base, 100, GC_ERR_RESOURCE_IN_USE},      // the same memory
      {base + 99, 10, GC_ERR_RESOURCE_IN_USE},  // the last byte
      {base - 0, 1, GC_ERR_RESOURCE_IN_USE},    // the first byte
      {block.get(), 0, GC_ERR_BUFFER_TOO_SMALL}, // nothing
      {nullptr, 10, GC_ERR_INVALID_PARAMETER},
  };
  for (const Case& c : cases)
    EXPECT_EQ(p.DSAnnounceBuffer(ds, c.memory, c.size, nullptr, &b), c.result) << c.size;
  // The loop ended with a different failure, so the overlap is provoked once more to make its text
  // the last error.
  EXPECT_EQ(p.DSAnnounceBuffer(ds, base, 100, nullptr, &b), GC_ERR_RESOURCE_IN_USE);
  ExpectLastError(GC_ERR_RESOURCE_IN_USE, "AnnounceBuffer: attempt to announce duplicate or overlapping buffer/segment");
  // Adjacent memory on both sides is no overlap.
  EXPECT_EQ(p.DSAnnounceBuffer(ds, block.get(), 100, nullptr, &b), GC_ERR_SUCCESS);
  // Starts at the first byte after the previous piece, bytes 100 to 199 after 0 to 99. An overlap
  // check that counted the end as part of a buffer would refuse it.
  EXPECT_EQ(p.DSAnnounceBuffer(ds, block.get() + 100, 100, nullptr, &b), GC_ERR_SUCCESS);
  EXPECT_EQ(p.DSAnnounceBuffer(ds, block.get() + 200, 100, nullptr, &b), GC_ERR_SUCCESS);
  // The memory a buffer allocated itself counts too.
  BUFFER_HANDLE own = nullptr;
  ASSERT_EQ(p.DSAllocAndAnnounceBuffer(ds, 64, nullptr, &own), GC_ERR_SUCCESS);
  auto* ownBase = static_cast<uint8_t*>(BufferInfo<void*>(own, BUFFER_INFO_BASE));
  // Four bytes from offset 10 lie wholly inside the 64-byte buffer and touch neither of its ends,
  // so comparing only the start addresses would miss them.
  EXPECT_EQ(p.DSAnnounceBuffer(ds, ownBase + 10, 4, nullptr, &b), GC_ERR_RESOURCE_IN_USE);
  EXPECT_EQ(p.DSAllocAndAnnounceBuffer(ds, 0, nullptr, &b), GC_ERR_BUFFER_TOO_SMALL);
  ExpectLastError(GC_ERR_BUFFER_TOO_SMALL, "AnnounceBuffer: announcing zero-sized buffer/segment");
  // Memory that cannot be had is out of memory, and the last error says so
  // (not the previous call's failure).
  EXPECT_EQ(p.DSAllocAndAnnounceBuffer(ds, SIZE_MAX, nullptr, &b), GC_ERR_OUT_OF_MEMORY);
  // SIZE_MAX bytes cannot be allocated, so the failure comes from the allocation and not from a
  // check of the arguments.
  ExpectLastError(GC_ERR_OUT_OF_MEMORY, "AnnounceBuffer: the buffer could not be created (out of memory)");

  // Composite: a null segment wins over an earlier zero size; a valid one the
  // producer cannot make ends with -1021.
  uint8_t s1[16], s2[16];
  void* segments[] = {s1, nullptr, s2};
  // Segment 0 has size 0 and segment 1 a null pointer. Checking segment by segment would report
  // the zero size first; the expected code shows that the null pointer takes precedence.
  size_t sizes[] = {0, 16, 16};
  EXPECT_EQ(p.DSAnnounceCompositeBuffer(ds, 3, segments, sizes, nullptr, &b), GC_ERR_INVALID_PARAMETER);
  ExpectLastError(GC_ERR_INVALID_PARAMETER, "AnnounceCompositeBuffer: invalid segment pointer");
  // The second segment is bytes 8 to 15 of the first, so the segments of a single call are
  // compared with each other as well.
  void* overlapping[] = {s1, s1 + 8};
  size_t overlapSizes[] = {16, 8};
  EXPECT_EQ(p.DSAnnounceCompositeBuffer(ds, 2, overlapping, overlapSizes, nullptr, &b), GC_ERR_RESOURCE_IN_USE);
  // Nothing is wrong with these segments, so the call passes the argument checks and fails only
  // when the buffer is to be created.
  void* valid[] = {s1, s2};
  size_t validSizes[] = {16, 16};
  EXPECT_EQ(p.DSAnnounceCompositeBuffer(ds, 2, valid, validSizes, nullptr, &b), GC_ERR_OUT_OF_MEMORY);
  ExpectLastError(GC_ERR_OUT_OF_MEMORY, "AnnounceBuffer: the buffer could not be created (out of memory)");

  // DSGetBufferID follows the handle values; the index is checked first.
  const size_t count = StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED);
  // The first buffer, the three pieces of the block and the one allocated by the producer make 5.
  // Each refused announcement added nothing.
  EXPECT_EQ(count, 5u);
  // Both calls pass a null result pointer. With index 5 of 5 the index is reported, and only a
  // valid index gets as far as the pointer.
  EXPECT_EQ(p.DSGetBufferID(ds, static_cast<uint32_t>(count), nullptr), GC_ERR_INVALID_INDEX);
  EXPECT_EQ(p.DSGetBufferID(ds, 0, nullptr), GC_ERR_INVALID_PARAMETER);
  // Null compares below each real handle, so the first round passes without a special case.
  BUFFER_HANDLE previous = nullptr;
  bool sawFirst = false;
  for (uint32_t i = 0; i < count; ++i) {
    BUFFER_HANDLE h = nullptr;
    ASSERT_EQ(p.DSGetBufferID(ds, i, &h), GC_ERR_SUCCESS);
    // Strictly rising values also prove that no handle is listed twice.
    EXPECT_LT(reinterpret_cast<uintptr_t>(previous), reinterpret_cast<uintptr_t>(h));
    previous = h;
    // The order follows the handle values and not the announcements, so the first buffer may turn
    // up at any index.
    sawFirst |= h == first;
  }
  EXPECT_TRUE(sawFirst);
}

// Moves two buffers between the input pool, the output queue and the caller, with no acquisition
// running. A buffer in the pool or in the output queue can be neither queued again nor revoked.
TEST_F(StreamBuffers, QueueRevokeAndFlush)
{
  int user = 0;
  BUFFER_HANDLE a = Announce(64, &user);
  // Kept now, because the next Announce puts another block at the back of memory.
  void* aMemory = memory.back().get();
  BUFFER_HANDLE b = Announce();
  ASSERT_EQ(p.DSQueueBuffer(ds, a), GC_ERR_SUCCESS);
  EXPECT_EQ(p.DSQueueBuffer(ds, a), GC_ERR_RESOURCE_IN_USE);
  ExpectLastError(GC_ERR_RESOURCE_IN_USE, "QueueBuffer: the buffer is already queued");
  EXPECT_EQ(p.DSQueueBuffer(ds, &user), GC_ERR_INVALID_HANDLE);
  EXPECT_EQ(p.DSRevokeBuffer(ds, a, nullptr, nullptr), GC_ERR_BUSY);
  ExpectLastError(GC_ERR_BUSY, "RevokeBuffer: attempt to revoke a queued buffer.");
  // The refused second attempt to queue the buffer must not count, so the number stays at 1.
  EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 1u);

  // Input pool to output queue: delivered in pool order, without data.
  ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
  // The flush puts items into the output queue without the engine; the event tests use it for the
  // same purpose.
  ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
  EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_AWAIT_DELIVERY), 2u);
  EXPECT_EQ(p.DSQueueBuffer(ds, a), GC_ERR_RESOURCE_IN_USE); // still waiting in the output queue
  // A timeout of 0 is enough, since the items are already waiting.
  EXPECT_EQ(Next(0), a);
  // The buffer came straight from the input pool and was not filled, so being delivered does not
  // imply new data.
  EXPECT_EQ(BufferInfo<bool8_t>(a, BUFFER_INFO_NEW_DATA), 0);
  EXPECT_EQ(p.DSQueueBuffer(ds, a), GC_ERR_SUCCESS); // fetched, it queues again
  // A null buffer discards the oldest item without counting it.
  size_t size = 0;
  // Buffer a was fetched before, so the item discarded here is b. It leaves the queue and is free
  // again, but the delivered count stays at 1.
  EXPECT_EQ(p.EventGetData(event, nullptr, &size, 0), GC_ERR_SUCCESS);
  EXPECT_EQ(BufferInfo<bool8_t>(b, BUFFER_INFO_IS_QUEUED), 0);
  EXPECT_EQ(StreamInfo<uint64_t>(STREAM_INFO_NUM_DELIVERED), 1u);

  // After discarding everything the buffer can be revoked and hands its memory back.
  ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
  // Buffer a was queued again above, so without the flush its revocation would fail with
  // GC_ERR_BUSY.
  void* base = nullptr;
  void* priv = nullptr;
  EXPECT_EQ(p.DSRevokeBuffer(ds, a, &base, &priv), GC_ERR_SUCCESS);
  // The caller allocated this memory and gets the same pointer back, together with the private
  // pointer given at the announcement.
  EXPECT_EQ(base, aMemory);
  EXPECT_EQ(priv, &user);
  EXPECT_EQ(p.DSRevokeBuffer(ds, a, &base, &priv), GC_ERR_INVALID_HANDLE); // the handle is gone
  // An unknown operation is refused and has its own error text.
  EXPECT_EQ(p.DSFlushQueue(ds, 5), GC_ERR_NOT_IMPLEMENTED);
  ExpectLastError(GC_ERR_NOT_IMPLEMENTED, "FlushQueue: unknown queue flush operation requested");
}

// A failed fetch must not consume the waiting item, because the application would otherwise lose
// track of the buffer. The test therefore makes two bad calls before the good one.
TEST_F(StreamEvents, GetDataRules)
{
  GC_ERROR rc = 0;
  EXPECT_EQ(Next(0, &rc), nullptr); // an empty queue and no time to wait
  EXPECT_EQ(rc, GC_ERR_TIMEOUT);
  ExpectLastError(GC_ERR_TIMEOUT, "GetEventData: wait operation timed out");

  int user = 0;
  BUFFER_HANDLE a = Announce(64, &user);
  ASSERT_EQ(p.DSQueueBuffer(ds, a), GC_ERR_SUCCESS);
  // Gives the event one item to deliver without starting an acquisition.
  ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
  S_EVENT_NEW_BUFFER item{};
  // One byte less than the 16 that the item's two pointers take.
  size_t size = 15;
  EXPECT_EQ(p.EventGetData(event, &item, &size, 0), GC_ERR_BUFFER_TOO_SMALL);
  // The size is left as passed in: the refusal does not report the size that is needed.
  EXPECT_EQ(size, 15u);
  EXPECT_EQ(p.EventGetData(event, &item, nullptr, 0), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_AWAIT_DELIVERY), 1u); // the item stayed
  size = 16;
  ASSERT_EQ(p.EventGetData(event, &item, &size, 0), GC_ERR_SUCCESS);
  EXPECT_EQ(item.BufferHandle, a);
  EXPECT_EQ(item.pUserPointer, &user);
  // On success the size holds the number of bytes written.
  EXPECT_EQ(size, 16u);

  // The data info of a delivered item.
  void* value = nullptr;
  INFO_DATATYPE type = 0;
  size_t valueSize = sizeof value;
  // Reads the value out of an item that was already fetched, so the caller passes the item and its
  // size. The value is the user pointer of the buffer, not its handle.
  EXPECT_EQ(p.EventGetDataInfo(event, &item, sizeof item, EVENT_DATA_VALUE, &type, &value, &valueSize),
            GC_ERR_SUCCESS);
  EXPECT_EQ(value, &user);
  // The item size is checked here as well: 15 bytes cannot hold the two pointers.
  EXPECT_EQ(p.EventGetDataInfo(event, &item, 15, EVENT_DATA_ID, &type, &value, &valueSize),
            GC_ERR_INVALID_PARAMETER);
  ExpectLastError(GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: invalid event buffer passed");
  size_t count = 0;
  size = sizeof count;
  EXPECT_EQ(p.EventGetInfo(event, EVENT_NUM_FIRED, &type, &count, &size), GC_ERR_SUCCESS);
  // One item was fetched; the timeout and the two refused calls are not counted.
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(p.EventGetInfo(event, 5, &type, &count, &size), GC_ERR_NOT_IMPLEMENTED);
  ExpectLastError(GC_ERR_NOT_IMPLEMENTED, "GetEventInfo: unknown event info command requested");
}

// A buffer is a module with the standard error event, as the stream and the device are.
TEST_F(StreamEvents, BuffersOfferTheErrorEvent)
{
  // The buffer is not queued, which keeps it revocable at the end of the test.
  BUFFER_HANDLE b = Announce();
  // The event is registered and unregistered again for each module, so the buffer has none left
  // when it is registered once more below.
  for (void* module : {static_cast<void*>(device), static_cast<void*>(ds), static_cast<void*>(b)}) {
    EVENT_HANDLE error = nullptr;
    ASSERT_EQ(p.GCRegisterEvent(module, EVENT_ERROR, &error), GC_ERR_SUCCESS);
    ASSERT_NE(error, nullptr);
    INFO_DATATYPE type = 0;
    // Starts at -1 because EVENT_ERROR is 0 in GenTL, and a zero could not be told from a value
    // that was never written.
    int32_t kind = -1;
    size_t size = sizeof kind;
    EXPECT_EQ(p.EventGetInfo(error, EVENT_EVENT_TYPE, &type, &kind, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(kind, EVENT_ERROR);
    EXPECT_EQ(p.GCUnregisterEvent(module, EVENT_ERROR), GC_ERR_SUCCESS);
  }
  EVENT_HANDLE none = nullptr;
  // New-buffer events belong to the stream; a buffer module offers none.
  EXPECT_EQ(p.GCRegisterEvent(b, EVENT_NEW_BUFFER, &none), GC_ERR_NOT_IMPLEMENTED);
  // Revoking the buffer closes what it handed out with it.
  EVENT_HANDLE error = nullptr;
  ASSERT_EQ(p.GCRegisterEvent(b, EVENT_ERROR, &error), GC_ERR_SUCCESS);
  ASSERT_EQ(p.DSRevokeBuffer(ds, b, nullptr, nullptr), GC_ERR_SUCCESS);
  // The event was not unregistered by the test. Its handle is refused because the revocation
  // closed it.
  EXPECT_EQ(p.EventFlush(error), GC_ERR_INVALID_HANDLE);
}

// A kill is remembered until one fetch has used it up, whereas an unregistration closes the event
// handle for good. The two abort texts tell a kill that was already pending from one that arrived
// during the wait.
TEST_F(StreamEvents, KillAndUnregister)
{
  BUFFER_HANDLE a = Announce();
  ASSERT_EQ(p.DSQueueBuffer(ds, a), GC_ERR_SUCCESS);
  ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
  // A kill without a waiter fails the next call, even with an item queued.
  ASSERT_EQ(p.EventKill(event), GC_ERR_SUCCESS);
  GC_ERROR rc = 0;
  EXPECT_EQ(Next(0, &rc), nullptr);
  EXPECT_EQ(rc, GC_ERR_ABORT);
  ExpectLastError(GC_ERR_ABORT, "GetEventData: event was in aborted state");
  // The aborted call used up the kill but not the item, so the next fetch gets the buffer.
  EXPECT_EQ(Next(0), a);

  // A kill and an unregistration end waits that are under way.
  for (bool unregister : {false, true}) {
    // The last error is checked inside the waiting thread, because GenTL keeps it per thread.
    std::thread waiter([&] {
      GC_ERROR r = 0;
      EXPECT_EQ(Next(GENTL_INFINITE, &r), nullptr);
      EXPECT_EQ(r, GC_ERR_ABORT);
      ExpectLastError(GC_ERR_ABORT, "GetEventData: wait operation aborted");
    });
    // Waits until the thread is really blocked. A kill sent earlier would be found pending and
    // give the other abort text. The limit of 10 seconds ends the polling if the thread does not
    // get that far.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (hooks->EventWaiters(event) == 0 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(hooks->EventWaiters(event), 1u);
    // Only the second round unregisters, since the event handle is of no use afterwards.
    if (unregister)
      ASSERT_EQ(p.GCUnregisterEvent(ds, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
    else
      ASSERT_EQ(p.EventKill(event), GC_ERR_SUCCESS);
    waiter.join();
  }
  EXPECT_EQ(p.EventGetData(event, nullptr, nullptr, 0), GC_ERR_INVALID_HANDLE); // the handle was closed
  // The new handle goes into the fixture's event, which the following calls to Next wait on.
  ASSERT_EQ(p.GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
  // Any value but 0, so that the zero must have been written by the call. A new registration
  // starts counting afresh.
  uint64_t fired = 9;
  INFO_DATATYPE type = 0;
  size_t size = sizeof fired;
  EXPECT_EQ(p.EventGetInfo(event, EVENT_NUM_FIRED, &type, &fired, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(fired, 0u);
  // A timeout and not an abort: the new event inherits neither an item nor a kill from the old
  // one.
  EXPECT_EQ(Next(0, &rc), nullptr);
  EXPECT_EQ(rc, GC_ERR_TIMEOUT);
}

// The conditions for a start are an announced buffer, known flags, a non-zero count and buffers no
// smaller than the payload. The second half repeats the size rule for announcing during
// acquisition, and ends with the stop.
TEST_F(StreamAcquisition, StartChecks)
{
  EXPECT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_INVALID_BUFFER);
  BUFFER_HANDLE a = Announce(256);
  EXPECT_EQ(p.DSStartAcquisition(ds, 1, GENTL_INFINITE), GC_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, 0), GC_ERR_INVALID_PARAMETER);
  // One byte more than the 256-byte buffer, so a single byte too few refuses the start.
  hooks->SetPayloadSize(ds, 257);
  EXPECT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_BUFFER_TOO_SMALL);
  ExpectLastError(GC_ERR_BUFFER_TOO_SMALL,
                  "StartAcquisition: one or more of the announced buffers are smaller than required");
  // Fits the 256-byte buffer and becomes the smallest size that may be announced while the stream
  // runs.
  hooks->SetPayloadSize(ds, 200);
  ASSERT_EQ(p.DSQueueBuffer(ds, a), GC_ERR_SUCCESS);
  ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
  // The fixture's setter returns 0 when the mode is refused and 1 when it is accepted.
  EXPECT_EQ(SetBufferHandlingMode(1), 0); // not while started
  BUFFER_HANDLE b = nullptr;
  // With a payload of 200, a buffer of 199 bytes is refused and one of exactly 200 is accepted.
  EXPECT_EQ(p.DSAllocAndAnnounceBuffer(ds, 199, nullptr, &b), GC_ERR_BUFFER_TOO_SMALL);
  ExpectLastError(GC_ERR_BUFFER_TOO_SMALL,
                  "AnnounceBuffer: the buffer announced while actively streaming is smaller than required");
  EXPECT_EQ(p.DSAllocAndAnnounceBuffer(ds, 200, nullptr, &b), GC_ERR_SUCCESS);
  EXPECT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_RESOURCE_IN_USE);
  ExpectLastError(GC_ERR_RESOURCE_IN_USE, "StartAcquisition: acquisition already started");

  // A stop with unknown flags stops, then reports them.
  EXPECT_EQ(p.DSStopAcquisition(ds, 2), GC_ERR_NOT_IMPLEMENTED);
  ExpectLastError(GC_ERR_NOT_IMPLEMENTED, "StopAcquisition: the requested acquisition stop flag(s) not implemented");
  // The error code alone might suggest that the acquisition still runs, but it has ended, and a
  // further stop is refused as not started.
  EXPECT_FALSE(Grabbing());
  EXPECT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_RESOURCE_IN_USE);
  ExpectLastError(GC_ERR_RESOURCE_IN_USE, "StopAcquisition: attempt to stop acquisition when it is not started");
  // Two stops were called but the engine was stopped once; the refused call did not reach it.
  EXPECT_EQ(hooks->StopStreamingCalls(ds), 1u);
  EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 1u); // back in the input pool, still queued
}

// After the requested number of blocks the stream stops the engine by itself, but the acquisition
// stays open until the application calls DSStopAcquisition.
TEST_F(StreamAcquisition, ImplicitStopAfterTheRequestedCount)
{
  AnnounceAndQueue(3);
  ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_SUCCESS);
  EXPECT_TRUE(Grabbing());
  EXPECT_EQ(hooks->Fill(ds, 0, 1, 32), 1u);
  // The block is handled on another thread, so the test waits for that thread to be idle before it
  // looks at the state.
  ASSERT_EQ(hooks->WaitIdle(ds, 2000), 1);
  EXPECT_EQ(Drain().size(), 1u);
  EXPECT_FALSE(Grabbing());
  EXPECT_EQ(hooks->StopStreamingCalls(ds), 1u);
  // The fill still reports one block, because two buffers remain with the engine, yet the block
  // must not reach the output queue.
  EXPECT_EQ(hooks->Fill(ds, 0, 1, 32), 1u); // the engine still holds the others; nothing more is delivered
  EXPECT_EQ(Next(20), nullptr);
  // No blocks are being acquired any more, but a new start is refused until the explicit stop.
  EXPECT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_RESOURCE_IN_USE);
  EXPECT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
  EXPECT_EQ(hooks->StopStreamingCalls(ds), 1u); // not stopped twice
  // Of the 3 buffers one was delivered. The other two return to the input pool, including the one
  // filled after the implicit stop.
  EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 2u);
  ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_SUCCESS);
  // Each start sets the delivered count back to 0.
  EXPECT_EQ(StreamInfo<uint64_t>(STREAM_INFO_NUM_DELIVERED), 0u);
}

TEST_F(StreamAcquisition, NewestOnlyReturnsOlderBlocksToTheEngine)
{
  // A, B, C wait in the output queue from before the start; D arrives.
  std::vector<BUFFER_HANDLE> abc = AnnounceAndQueue(3);
  ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
  // The flush emptied the input pool, so d is the only buffer the engine can fill.
  BUFFER_HANDLE d = AnnounceAndQueue(1)[0];
  ASSERT_EQ(SetBufferHandlingMode(2), 1);
  const uint64_t dropped = Dropped();
  ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, 5), GC_ERR_SUCCESS);
  // Recording begins after the start, so the log holds only buffers given back to the engine later
  // and not d, which went in with the start.
  hooks->RecordEngineQueue(ds, 1);
  ASSERT_EQ(hooks->Fill(ds, 0, 1, 32), 1u);
  ASSERT_EQ(hooks->WaitIdle(ds, 2000), 1);
  // The older buffers return in the order in which they waited.
  EXPECT_EQ(EngineLog(), std::vector<void*>(abc.begin(), abc.end()));
  // One dropped block is counted for each of A, B and C, although they were waiting since before
  // the start.
  EXPECT_EQ(Dropped(), dropped + 3);
  // The three blocks were not this acquisition's: no early implicit stop.
  EXPECT_TRUE(Grabbing());
  // Only the newest block is left for the application.
  EXPECT_EQ(Drain(), std::vector<BUFFER_HANDLE>{d});
}

// An auxiliary block has no buffer of the application, so it can be delivered only by copying it
// into a buffer that waits in the output queue. The mode decides whether that happens.
TEST_F(StreamAcquisition, AuxiliaryBlocksRefreshQueuedBuffers)
{
  // One mode with the state of the output queue before the auxiliary block arrives and the result
  // expected after it.
  struct Case
  {
    uint32_t mode;
    size_t queued; // user blocks delivered before the auxiliary one
    std::vector<size_t> order; // indices of the buffers left in the output queue
    std::vector<size_t> backToEngine;
    uint64_t dropped;
  };
  // In mode 1 the output queue holds A, B. A loses its old block, takes the new one and moves to
  // the end, which gives B, A, or indices 1, 0. The overwritten block is the one counted as
  // dropped.
  const Case cases[] = {
      {0, 2, {0, 1}, {}, 1},       // OldestFirst drops the auxiliary block
      {1, 2, {1, 0}, {}, 1},       // A takes the content and moves behind B
      {2, 0, {}, {}, 1},           // nothing queued: dropped
  };
  for (const Case& c : cases) {
    // Set in each round, because closing the stream at the end of a round resets both settings.
    ASSERT_EQ(SetBufferHandlingMode(c.mode), 1);
    ASSERT_EQ(SetAuxiliaryBufferCount(1), 1);
    std::vector<BUFFER_HANDLE> v = AnnounceAndQueue(2);
    ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    // In the last row this asks for 0 blocks and gets 0, so the output queue stays empty.
    ASSERT_EQ(hooks->Fill(ds, 0, c.queued, 32), c.queued);
    ASSERT_EQ(hooks->WaitIdle(ds, 2000), 1);
    // Read after the user blocks were handled, so that the difference comes from the auxiliary
    // block alone.
    const uint64_t dropped = Dropped();
    // The second argument selects the buffers to fill: 0 for the application's own, 1 for the
    // auxiliary ones.
    ASSERT_EQ(hooks->Fill(ds, 1, 1, 32), 1u);
    ASSERT_EQ(hooks->WaitIdle(ds, 2000), 1);
    EXPECT_EQ(Dropped(), dropped + c.dropped) << c.mode;
    std::vector<BUFFER_HANDLE> expected;
    for (size_t i : c.order)
      expected.push_back(v[i]);
    EXPECT_EQ(Drain(), expected) << c.mode;
    if (c.mode == 1) {
      // The refreshed buffer holds the auxiliary block (frame number 3).
      uint64_t frame = 0;
      // The fake engine writes the frame number at the start of the block. Two user blocks took 1
      // and 2, so the auxiliary one is 3. Comparing it with the reported frame ID shows that the
      // data and its description were taken over together.
      std::memcpy(&frame, BufferInfo<void*>(v[0], BUFFER_INFO_BASE), sizeof frame);
      EXPECT_EQ(BufferInfo<uint64_t>(v[0], BUFFER_INFO_FRAMEID), frame);
      EXPECT_EQ(frame, 3u);
    }
    ASSERT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // Both buffers must leave the queues first, as a queued buffer cannot be revoked.
    ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    for (BUFFER_HANDLE b : v)
      ASSERT_EQ(p.DSRevokeBuffer(ds, b, nullptr, nullptr), GC_ERR_SUCCESS);
    ASSERT_EQ(p.DSClose(ds), GC_ERR_SUCCESS); // opening again counts frames from 1
    OpenStream();
  }
}

// Mode 2 with an auxiliary block: the block needs a waiting buffer to be copied into. The oldest
// one, A, takes it, and the newer B and C go back to the engine.
TEST_F(StreamAcquisition, NewestOnlyAuxiliaryKeepsTheOldestRefreshed)
{
  std::vector<BUFFER_HANDLE> abc = AnnounceAndQueue(3);
  // Leaves the input pool empty, so the engine has only its auxiliary buffer to fill.
  ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
  ASSERT_EQ(SetBufferHandlingMode(2), 1);
  ASSERT_EQ(SetAuxiliaryBufferCount(1), 1);
  ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, 2), GC_ERR_SUCCESS);
  hooks->RecordEngineQueue(ds, 1);
  const uint64_t dropped = Dropped();
  ASSERT_EQ(hooks->Fill(ds, 1, 1, 32), 1u);
  ASSERT_EQ(hooks->WaitIdle(ds, 2000), 1);
  EXPECT_EQ(EngineLog(), (std::vector<void*>{abc[1], abc[2]}));
  // The lost blocks are the old content of A and the waiting items of B and C.
  EXPECT_EQ(Dropped(), dropped + 3);
  EXPECT_TRUE(Grabbing()); // one block counted, two requested
  EXPECT_EQ(Drain(), std::vector<BUFFER_HANDLE>{abc[0]});
  // The flush had put A in the output queue without data, so the flag shows that it now carries
  // the auxiliary block.
  EXPECT_EQ(BufferInfo<bool8_t>(abc[0], BUFFER_INFO_NEW_DATA), 1);
}

// After a failure of the engine the stream accepts no more buffers, but it can still be stopped
// and closed. Opening it again, alone or with its device, makes it usable.
TEST_F(StreamAcquisition, EngineFailureMarksTheStream)
{
  for (int32_t status : {2, 4}) {
    // The count is compared as a difference, so it does not matter how many stops came before this
    // round.
    const uint64_t stops = hooks->StopStreamingCalls(ds);
    BUFFER_HANDLE a = Announce();
    ASSERT_EQ(p.DSQueueBuffer(ds, a), GC_ERR_SUCCESS);
    ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    // Makes the fake engine report this status; the acquisition then ends without a call from the
    // application.
    hooks->ScriptStatus(ds, status);
    ASSERT_EQ(hooks->WaitIdle(ds, 2000), 1);
    EXPECT_FALSE(Grabbing()) << status;
    // A fresh buffer, so the refusal cannot come from the buffer being queued already.
    BUFFER_HANDLE b = Announce();
    EXPECT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_ACCESS_DENIED) << status;
    ExpectLastError(GC_ERR_ACCESS_DENIED,
                    "QueueBuffer: the stream is marked as non-functional, check and reopen the device.");
    EXPECT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_UNQUEUED_TO_INPUT), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // The failure and the explicit stop together stop the engine just once.
    EXPECT_EQ(hooks->StopStreamingCalls(ds), stops + 1);
    ASSERT_EQ(p.DSClose(ds), GC_ERR_SUCCESS);
    OpenStream();
    // Closing the stream dropped both announced buffers, even the one that was queued when the
    // engine failed.
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 0u);
    BUFFER_HANDLE c = Announce();
    EXPECT_EQ(p.DSQueueBuffer(ds, c), GC_ERR_SUCCESS);
    ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    ASSERT_EQ(p.DSRevokeBuffer(ds, c, nullptr, nullptr), GC_ERR_SUCCESS);
    // Closing the device closes the stream as well.
    ASSERT_EQ(p.DevClose(device), GC_ERR_SUCCESS);
    // The old stream handle ended with the device, so the next round needs the device and the
    // stream opened again.
    ASSERT_EQ(p.IFOpenDevice(iface, "dev0", DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
    OpenStream();
  }
}

// A stop splits the buffers: those already delivered stay in the output queue and the others
// return to the input pool.
TEST_F(StreamAcquisition, StopKeepsDeliveredBuffersFetchable)
{
  std::vector<BUFFER_HANDLE> v = AnnounceAndQueue(4);
  ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
  ASSERT_EQ(hooks->Fill(ds, 0, 2, 32), 2u);
  ASSERT_EQ(hooks->WaitIdle(ds, 2000), 1);
  ASSERT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
  // Of 4 buffers, 2 were filled and wait for delivery, so 2 are left in the pool.
  EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 2u);
  // Both blocks can still be fetched after the stop, oldest first.
  EXPECT_EQ(Drain(), (std::vector<BUFFER_HANDLE>{v[0], v[1]}));
  // All to input stops a running acquisition and queues every buffer.
  ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
  ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
  EXPECT_FALSE(Grabbing());
  // All 4 are queued, including the two that were fetched and not queued again by the test.
  EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 4u);
  // The flush has already ended the acquisition, so there is nothing left to stop.
  EXPECT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_RESOURCE_IN_USE);
}
