/*
 * Checks the functions that return values through a type, a buffer and a size pointer. Each writer
 * is wrapped in a lambda and run through Call, which prepares known contents, makes the call and,
 * on failure, checks that nothing was changed and that the last error matches. A null buffer asks
 * for the needed size, while a real one must be large enough. Null type or size pointers are
 * tested by direct calls, as Call always passes both.
 */
#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/tls_control.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace GenTLCore;
using namespace GenTL;

namespace {

LastErrorRecord LastError()
{
  LastErrorRecord r;
  TLSControl::GetLastError(r);
  return r;
}

// One helper call on a buffer of `room` bytes, checking that a failure leaves
// type, size and buffer as they were and becomes the thread's last error.
struct Outcome
{
  // The result of the call, and below it the outputs as the call left them.
  GC_ERROR rc;
  INFO_DATATYPE type;
  size_t size;
  unsigned char buffer[32];
};

using Writer = std::function<GC_ERROR(INFO_DATATYPE*, void*, size_t*)>;

// With a buffer, room must not exceed its 32 bytes, because the writer is told it may use that
// many. Without one, room is just the starting value of the size.
Outcome Call(const Writer& write, size_t room, bool withBuffer = true)
{
  Outcome o{};
  // The type, size and buffer get known values first, so that any write shows up afterwards.
  o.type = 77;
  o.size = room;
  std::memset(o.buffer, 0xEE, sizeof o.buffer);
  o.rc = write(&o.type, withBuffer ? o.buffer : nullptr, &o.size);
  if (o.rc != GC_ERR_SUCCESS) {
    EXPECT_EQ(o.type, 77);
    EXPECT_EQ(o.size, room);
    for (unsigned char c : o.buffer)
      EXPECT_EQ(c, 0xEE);
    // Read right after the call, before another failure can replace the record.
    EXPECT_EQ(LastError().code, o.rc);
  }
  return o;
}

} // namespace

TEST(InfoOutput, TextNeedsRoomForTheTerminator)
{
  const std::string text = "abcdef";
  // Captures the text by reference, so the text must outlive the writer.
  Writer w = [&](INFO_DATATYPE* t, void* b, size_t* s) { return WriteInfoString(t, b, s, text); };
  // Six bytes hold the letters but not the terminating zero, so this is one byte short.
  Outcome tooSmall = Call(w, text.size());
  EXPECT_EQ(tooSmall.rc, GC_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(LastError().text, "A buffer passed to the get-info function is too small to hold given string value.");

  Outcome fits = Call(w, 30);
  EXPECT_EQ(fits.rc, GC_ERR_SUCCESS);
  EXPECT_EQ(fits.type, INFO_DATATYPE_STRING);
  EXPECT_EQ(fits.size, text.size() + 1); // reduced to the exact size
  EXPECT_STREQ(reinterpret_cast<char*>(fits.buffer), "abcdef");

  // A null buffer makes it a size query: a size of 0 is no error then, and 7 comes back for six
  // letters and the zero.
  Outcome query = Call(w, 0, false);
  EXPECT_EQ(query.rc, GC_ERR_SUCCESS);
  EXPECT_EQ(query.size, text.size() + 1);

  Outcome empty = Call([](INFO_DATATYPE* t, void* b, size_t* s) { return WriteInfoString(t, b, s, ""); }, 1);
  EXPECT_EQ(empty.rc, GC_ERR_SUCCESS);
  EXPECT_EQ(empty.buffer[0], 0);
  EXPECT_EQ(empty.buffer[1], 0xEE);
}

TEST(InfoOutput, NumericValues)
{
  struct Case
  {
    const char* name;
    Writer write;
    INFO_DATATYPE type;
    size_t bytes;
  };
  // The 8 bytes expected for size_t and pointers hold on 64-bit targets.
  const Case cases[] = {
      {"int32", [](INFO_DATATYPE* t, void* b, size_t* s) { return WriteInfoInt32(t, b, s, -2); }, INFO_DATATYPE_INT32, 4},
      {"uint32", [](INFO_DATATYPE* t, void* b, size_t* s) { return WriteInfoUInt32(t, b, s, 7); }, INFO_DATATYPE_UINT32, 4},
      {"uint16", [](INFO_DATATYPE* t, void* b, size_t* s) { return WriteInfoUInt16(t, b, s, 9); }, INFO_DATATYPE_UINT16, 2},
      {"uint64", [](INFO_DATATYPE* t, void* b, size_t* s) { return WriteInfoUInt64(t, b, s, 1ull << 40); },
       INFO_DATATYPE_UINT64, 8},
      {"bool8", [](INFO_DATATYPE* t, void* b, size_t* s) { return WriteInfoBool8(t, b, s, true); }, INFO_DATATYPE_BOOL8, 1},
      {"sizet", [](INFO_DATATYPE* t, void* b, size_t* s) { return WriteInfoSizeT(t, b, s, 5); }, INFO_DATATYPE_SIZET, 8},
      {"ptr", [](INFO_DATATYPE* t, void* b, size_t* s) { return WriteInfoPtr(t, b, s, &t); }, INFO_DATATYPE_PTR, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size passed in plays no part in a query: 1000 is replaced by the exact size of the
    // value.
    Outcome query = Call(c.write, 1000, false);
    EXPECT_EQ(query.rc, GC_ERR_SUCCESS);
    EXPECT_EQ(query.type, c.type);
    EXPECT_EQ(query.size, c.bytes);

    // One byte short of each type, which for bool8 means a size of 0.
    Outcome small = Call(c.write, c.bytes - 1);
    EXPECT_EQ(small.rc, GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(LastError().text, "A buffer passed to the get-info function is too small to hold given numeric value.");

    Outcome ok = Call(c.write, 16);
    EXPECT_EQ(ok.rc, GC_ERR_SUCCESS);
    EXPECT_EQ(ok.size, c.bytes);
    EXPECT_EQ(ok.buffer[c.bytes], 0xEE); // nothing beyond the value

    INFO_DATATYPE type = 0;
    // The size pointer is required even when the buffer is valid, as its capacity would be unknown
    // without it.
    EXPECT_EQ(c.write(&type, ok.buffer, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(LastError().text, "Invalid buffer size pointer in a get-info function.");
    size_t size = 16;
    EXPECT_EQ(c.write(nullptr, ok.buffer, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(LastError().text, "Pointer for datatype value set to NULL in a get-info function.");
  }
  Outcome b = Call([](INFO_DATATYPE* t, void* p, size_t* s) { return WriteInfoBool8(t, p, s, true); }, 1);
  // True is stored as the byte value 1.
  EXPECT_EQ(b.buffer[0], 1);
}

TEST(InfoOutput, BufferAndUntypedString)
{
  const unsigned char data[3] = {1, 2, 3};
  Writer w = [&](INFO_DATATYPE* t, void* b, size_t* s) { return WriteInfoBuffer(t, b, s, data, 3); };
  // Raw data has no terminator, so exactly 3 bytes are enough and 2 are not.
  EXPECT_EQ(Call(w, 2).rc, GC_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(LastError().text, "A buffer passed to the get-info function is too small to hold given buffer data.");
  Outcome ok = Call(w, 3);
  EXPECT_EQ(ok.rc, GC_ERR_SUCCESS);
  EXPECT_EQ(ok.type, INFO_DATATYPE_BUFFER);
  EXPECT_EQ(ok.buffer[2], 3);
  // Null data is accepted with a length of 0; the call succeeds and writes no byte.
  Outcome none = Call([](INFO_DATATYPE* t, void* b, size_t* s) { return WriteInfoBuffer(t, b, s, nullptr, 0); }, 0);
  EXPECT_EQ(none.rc, GC_ERR_SUCCESS);
  EXPECT_EQ(none.size, 0u);
  EXPECT_EQ(none.buffer[0], 0xEE);

  INFO_DATATYPE type = 0;
  // Type and size pointers are both null here, and the size pointer is the one reported.
  EXPECT_EQ(WriteInfoBuffer(nullptr, nullptr, nullptr, data, 3), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(LastError().text, "Output buffer size pointer set to NULL in a get-info function.");
  EXPECT_EQ(WriteInfoString(&type, nullptr, nullptr, "x"), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(LastError().text, "Output buffer size pointer set to NULL in a get-info function.");

  char text[8];
  std::memset(text, 'x', sizeof text);
  // "abc" needs 4 bytes with its zero, so 3 must fail and leave both size and text as they were.
  size_t size = 3;
  EXPECT_EQ(WriteString(text, &size, "abc"), GC_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(LastError().text, "A string buffer passed to the function is too small to hold given string value.");
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(text[0], 'x');
  // The size is input and output at once: 8 is the capacity going in, 4 the bytes used coming out.
  size = 8;
  EXPECT_EQ(WriteString(text, &size, "abc"), GC_ERR_SUCCESS);
  EXPECT_EQ(size, 4u);
  EXPECT_STREQ(text, "abc");
  size = 0;
  // WriteString answers size queries in the same way, though it has no type to report.
  EXPECT_EQ(WriteString(nullptr, &size, "abc"), GC_ERR_SUCCESS);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(WriteString(text, nullptr, "abc"), GC_ERR_INVALID_PARAMETER);
}
