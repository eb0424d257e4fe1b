// Every DSGetBufferInfo query of a buffer in each of its states: announced
// and never filled, queued, filled with chunk data and filled without. A
// buffer answers what describes its memory in every state, and what
// describes its data only while it holds new data that the acquisition
// engine no longer owns.
#include "cti_fixture.h"

#include <cstring>
#include <string>

namespace {

using namespace qztest;

// Puts one table of DSGetBufferInfo commands to a buffer as it moves through its states. Each
// table row holds a command, the type its answer must have and the class that says when it is
// refused; Ask makes the call, and ExpectNoData and ExpectFilled judge the answers for an empty or
// queued buffer and for a delivered one. The test announces, queues, fills and requeues a buffer,
// first with chunk data and then without, and reopens the stream in between. ExpectFilled applies
// only after delivery and before the buffer is queued again.
enum class Data
{
  No,      // answered in every state
  Yes,     // refused while the buffer holds no data or is queued
  NewData, // BUFFER_INFO_NEW_DATA: refused while queued only
};

// A row added to the table also needs its own case in ExpectNoData or ExpectFilled wherever its
// value is not 0, because the default branch of both expects 0.
struct Query
{
  BUFFER_INFO_CMD cmd;
  INFO_DATATYPE type;
  Data data;
};

// The commands from BUFFER_INFO_BASE to BUFFER_INFO_IS_COMPOSITE.
const Query kQueries[] = {
    {BUFFER_INFO_BASE, INFO_DATATYPE_PTR, Data::No},
    {BUFFER_INFO_SIZE, INFO_DATATYPE_SIZET, Data::No},
    {BUFFER_INFO_USER_PTR, INFO_DATATYPE_PTR, Data::No},
    {BUFFER_INFO_TIMESTAMP, INFO_DATATYPE_UINT64, Data::Yes},
    {BUFFER_INFO_NEW_DATA, INFO_DATATYPE_BOOL8, Data::NewData},
    {BUFFER_INFO_IS_QUEUED, INFO_DATATYPE_BOOL8, Data::No},
    {BUFFER_INFO_IS_ACQUIRING, INFO_DATATYPE_BOOL8, Data::No},
    {BUFFER_INFO_IS_INCOMPLETE, INFO_DATATYPE_BOOL8, Data::Yes},
    {BUFFER_INFO_TLTYPE, INFO_DATATYPE_STRING, Data::No},
    {BUFFER_INFO_SIZE_FILLED, INFO_DATATYPE_SIZET, Data::Yes},
    {BUFFER_INFO_WIDTH, INFO_DATATYPE_SIZET, Data::Yes},
    {BUFFER_INFO_HEIGHT, INFO_DATATYPE_SIZET, Data::Yes},
    {BUFFER_INFO_XOFFSET, INFO_DATATYPE_SIZET, Data::Yes},
    {BUFFER_INFO_YOFFSET, INFO_DATATYPE_SIZET, Data::Yes},
    {BUFFER_INFO_XPADDING, INFO_DATATYPE_SIZET, Data::Yes},
    {BUFFER_INFO_YPADDING, INFO_DATATYPE_SIZET, Data::Yes},
    {BUFFER_INFO_FRAMEID, INFO_DATATYPE_UINT64, Data::Yes},
    {BUFFER_INFO_IMAGEPRESENT, INFO_DATATYPE_BOOL8, Data::Yes},
    {BUFFER_INFO_IMAGEOFFSET, INFO_DATATYPE_SIZET, Data::Yes},
    {BUFFER_INFO_PAYLOADTYPE, INFO_DATATYPE_SIZET, Data::Yes},
    {BUFFER_INFO_PIXELFORMAT, INFO_DATATYPE_UINT64, Data::Yes},
    {BUFFER_INFO_PIXELFORMAT_NAMESPACE, INFO_DATATYPE_UINT64, Data::Yes},
    {BUFFER_INFO_DELIVERED_IMAGEHEIGHT, INFO_DATATYPE_SIZET, Data::Yes},
    {BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE, INFO_DATATYPE_SIZET, Data::Yes},
    {BUFFER_INFO_CHUNKLAYOUTID, INFO_DATATYPE_UINT64, Data::Yes},
    {BUFFER_INFO_FILENAME, INFO_DATATYPE_STRING, Data::Yes},
    {BUFFER_INFO_PIXEL_ENDIANNESS, INFO_DATATYPE_INT32, Data::Yes},
    {BUFFER_INFO_DATA_SIZE, INFO_DATATYPE_SIZET, Data::Yes},
    {BUFFER_INFO_TIMESTAMP_NS, INFO_DATATYPE_UINT64, Data::Yes},
    {BUFFER_INFO_DATA_LARGER_THAN_BUFFER, INFO_DATATYPE_BOOL8, Data::Yes},
    {BUFFER_INFO_CONTAINS_CHUNKDATA, INFO_DATATYPE_BOOL8, Data::Yes},
    {BUFFER_INFO_IS_COMPOSITE, INFO_DATATYPE_BOOL8, Data::No},
};

// One answer: its code, type, value (numbers widened to 64 bits) and text.
struct Answer
{
  GC_ERROR code = GC_ERR_SUCCESS;
  INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
  uint64_t value = 0;
  std::string text;
};

// The helpers only query; the test must have brought the buffer into the matching state before it
// calls one of them.
class CtiBufferInfoTest : public CtiTest
{
protected:
  Answer Ask(BUFFER_HANDLE b, const Query& q)
  {
    Answer a;
    // Cleared so that bytes the call leaves alone read as 0. ExpectNoData relies on this to notice
    // a refused query that wrote a value, and one-byte answers rely on it when they are widened.
    char bytes[512] = {};
    // Numeric queries offer exactly the size of their type: 1 byte for BOOL8, 4 for INT32 and 8
    // for the rest, which takes size_t and pointers to be 64 bits wide.
    size_t size = q.type == INFO_DATATYPE_STRING ? sizeof bytes
                  : q.type == INFO_DATATYPE_BOOL8 ? 1
                  : q.type == INFO_DATATYPE_INT32 ? 4
                                                  : 8;
    a.code = p.DSGetBufferInfo(ds, b, q.cmd, &a.type, bytes, &size);
    // `size` may have been changed by the call, so the copy is capped at the 8 bytes of `value`. A
    // text answer leaves `value` at 0.
    if (q.type == INFO_DATATYPE_STRING)
      a.text = bytes;
    else
      std::memcpy(&a.value, bytes, size < sizeof a.value ? size : sizeof a.value);
    return a;
  }

  // Every query of a buffer that holds no data to report: the data-related
  // ones are refused with their text.
  void ExpectNoData(BUFFER_HANDLE b, bool queued, size_t payload)
  {
    for (const Query& q : kQueries) {
      SCOPED_TRACE(q.cmd);
      const Answer a = Ask(b, q);
      // For an announced buffer the timestamp is refused, but the new-data query answers 0; once
      // the buffer is queued, both are refused, each with its own text.
      const bool refused = q.data == Data::Yes || (q.data == Data::NewData && queued);
      if (refused) {
        EXPECT_EQ(a.code, GC_ERR_NOT_AVAILABLE);
        // The error text is read before any other call to the library, so it belongs to the query
        // just made.
        EXPECT_EQ(LastError(), q.data == Data::Yes
                                 ? "GetBufferInfo: attempt to query data-related info about a buffer which contains "
                                   "no data or is currently owned by the acquisition engine"
                                 : "GetBufferInfo: attempt to query new data status for buffer which is currently "
                                   "owned by the acquisition engine");
        EXPECT_EQ(a.value, 0u) << "a refused query wrote a value";
        continue;
      }
      ASSERT_EQ(a.code, GC_ERR_SUCCESS);
      EXPECT_EQ(a.type, q.type);
      switch (q.cmd) {
      case BUFFER_INFO_BASE: EXPECT_NE(a.value, 0u); break;
      case BUFFER_INFO_SIZE: EXPECT_EQ(a.value, payload); break;
      case BUFFER_INFO_IS_QUEUED: EXPECT_EQ(a.value, queued ? 1u : 0u); break;
      case BUFFER_INFO_TLTYPE: EXPECT_FALSE(a.text.empty()); break;
      // Zero is right for the user pointer, announced as null, for the acquiring and composite
      // flags, and for new data while the buffer is not queued.
      default: EXPECT_EQ(a.value, 0u);
      }
    }
  }

  // Every query of a delivered buffer of the intensity image alone, with
  // or without chunk data.
  void ExpectFilled(BUFFER_HANDLE b, bool chunks, size_t payload)
  {
    // The capture time cannot be known beforehand, so it is read once here; the loop then requires
    // both timestamp queries to repeat it.
    uint64_t timestamp = 0;
    ASSERT_EQ(BufferInfo(b, BUFFER_INFO_TIMESTAMP, timestamp), GC_ERR_SUCCESS);
    EXPECT_NE(timestamp, 0u);
    size_t filled = 0;
    ASSERT_EQ(BufferInfo(b, BUFFER_INFO_SIZE_FILLED, filled), GC_ERR_SUCCESS);
    const size_t image = size_t(kWidth * kHeight);
    // Chunk data starts at the next multiple of 4 and adds 500 bytes: an image of 15 bytes would
    // give 16 + 500 = 516 with chunks and 15 without.
    EXPECT_EQ(filled, chunks ? (image + 3) / 4 * 4 + 500 : image);
    for (const Query& q : kQueries) {
      SCOPED_TRACE(q.cmd);
      const Answer a = Ask(b, q);
      // No query is refused now, whatever its class, since the buffer holds new data and is out of
      // the queue.
      ASSERT_EQ(a.code, GC_ERR_SUCCESS) << LastError();
      EXPECT_EQ(a.type, q.type);
      switch (q.cmd) {
      case BUFFER_INFO_BASE: EXPECT_NE(a.value, 0u); break;
      case BUFFER_INFO_SIZE: EXPECT_EQ(a.value, payload); break;
      case BUFFER_INFO_TIMESTAMP:
      case BUFFER_INFO_TIMESTAMP_NS: EXPECT_EQ(a.value, timestamp); break;
      case BUFFER_INFO_NEW_DATA: EXPECT_EQ(a.value, 1u); break;
      case BUFFER_INFO_TLTYPE: EXPECT_FALSE(a.text.empty()); break;
      case BUFFER_INFO_SIZE_FILLED:
      case BUFFER_INFO_DATA_SIZE: EXPECT_EQ(a.value, filled); break;
      case BUFFER_INFO_WIDTH: EXPECT_EQ(a.value, uint64_t(kWidth)); break;
      case BUFFER_INFO_HEIGHT:
      case BUFFER_INFO_DELIVERED_IMAGEHEIGHT: EXPECT_EQ(a.value, uint64_t(kHeight)); break;
      // Only the code and the type are checked, as the number depends on the frames counted so
      // far.
      case BUFFER_INFO_FRAMEID: break; // counted by the stream
      case BUFFER_INFO_IMAGEPRESENT: EXPECT_EQ(a.value, 1u); break;
      // One image part counts as a plain image, also when chunk data follows it.
      case BUFFER_INFO_PAYLOADTYPE: EXPECT_EQ(a.value, uint64_t(PAYLOAD_TYPE_IMAGE)); break;
      case BUFFER_INFO_PIXELFORMAT: EXPECT_EQ(a.value, 0x01080001u); break; // Mono8
      case BUFFER_INFO_PIXELFORMAT_NAMESPACE: EXPECT_EQ(a.value, uint64_t(PIXELFORMAT_NAMESPACE_PFNC_32BIT)); break;
      // Equals the whole filled size, image included, and 0 without chunk data.
      case BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE: EXPECT_EQ(a.value, chunks ? filled : 0u); break;
      case BUFFER_INFO_FILENAME: EXPECT_EQ(a.text, ""); break;
      case BUFFER_INFO_PIXEL_ENDIANNESS: EXPECT_EQ(a.value, uint64_t(PIXELENDIANNESS_LITTLE)); break;
      case BUFFER_INFO_CONTAINS_CHUNKDATA: EXPECT_EQ(a.value, chunks ? 1u : 0u); break;
      // This also covers the queued, acquiring, incomplete and larger-than-buffer flags, which
      // must all be clear after a complete delivery.
      default: EXPECT_EQ(a.value, 0u); // offsets, paddings, flags, layout id
      }
    }
    SINGLE_CHUNK_DATA list[8] = {};
    // Passes in the room in `list`, counted in entries.
    size_t count = 8;
    EXPECT_EQ(p.DSGetBufferChunkData(ds, b, list, &count), chunks ? GC_ERR_SUCCESS : GC_ERR_NO_DATA);
  }
};

TEST_F(CtiBufferInfoTest, EveryQueryOfAFreshAQueuedAndAFilledBuffer)
{
  for (bool chunks : {true, false}) {
    SCOPED_TRACE(chunks ? "with chunk data" : "without chunk data");
    // Intensity alone keeps the buffer to a single part; ExpectFilled needs that for its sizes and
    // for the width, height and pixel format queries.
    WriteRegister(kComponentEnable, 0x01);
    WriteRegister(kChunkModeActive, chunks ? 0xFFFFFFFFu : 0u);
    ASSERT_NO_FATAL_FAILURE(OpenStream());
    // Read after the registers are written; the same value is later expected as the size of the
    // buffer.
    const size_t payload = StreamInfo(STREAM_INFO_PAYLOAD_SIZE);
    BUFFER_HANDLE b = nullptr;
    ASSERT_EQ(p.DSAllocAndAnnounceBuffer(ds, payload, nullptr, &b), GC_ERR_SUCCESS);
    {
      SCOPED_TRACE("announced");
      ExpectNoData(b, false, payload);
    }
    ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
    {
      SCOPED_TRACE("queued");
      ExpectNoData(b, true, payload);
    }
    // Registered before the acquisition starts, so that the event of the only buffer cannot be
    // missed.
    ASSERT_EQ(p.GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    WriteRegister(kAcquisitionEnabled, 0xFFFFFFFFu);
    // With a single buffer announced, the delivered handle must be this one; a timeout, which
    // yields null, fails here too.
    ASSERT_EQ(NextBuffer(event), b);
    // The delivered buffer stays with the consumer after the stop, and its data must still be
    // reported in full.
    StopStream();
    {
      SCOPED_TRACE("filled");
      ExpectFilled(b, chunks, payload);
    }
    // Queued again, the buffer belongs to the acquisition engine.
    ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
    {
      SCOPED_TRACE("queued again");
      // Queueing gives the old data up: the answers are those of the first time in the queue,
      // although the memory was filled since.
      ExpectNoData(b, true, payload);
    }
    // A queued buffer cannot be revoked, so the queues are emptied first; the stream is closed
    // only after the buffer is gone.
    ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    ASSERT_EQ(p.GCUnregisterEvent(ds, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
    // The handle ended with the unregistering; the next round registers a new one on the reopened
    // stream.
    event = nullptr;
    ASSERT_EQ(p.DSRevokeBuffer(ds, b, nullptr, nullptr), GC_ERR_SUCCESS);
    ASSERT_EQ(p.DSClose(ds), GC_ERR_SUCCESS);
    ds = nullptr;
  }
}

} // namespace
