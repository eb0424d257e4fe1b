/*
 * Exercises common buffer behaviour through PlainBuffer: handle names, memory, queue state, info
 * queries, copies, growth and events. Most tests put a BufferDataInfo into a buffer with
 * SetDataInfo or a copy and read the effect back through getters or GetBufferInfo. The fourth
 * constructor argument splits the buffers into two kinds: with true they can grow but refuse the
 * error event, with false it is the other way round. Each test builds its own buffers, so the
 * order of the tests does not matter.
 */
#include "plain_buffer.h"

#include <gentlcore/stream/buffer.h>
#include <gentlcore/os/tls_control.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;

namespace {

using qztest::PlainBuffer;

// A parent whose only use is to give a buffer a name; with a null parent the name is empty. It
// must be declared before the buffers that point to it, so that it is destroyed after them.
class Owner : public GenTLHandle
{
public:
  std::string GetID() override { return "S"; }
  std::string GetHandleName() override { return "0"; }
};

BufferDataInfo Info(uint64_t filled, uint64_t size, bool complete = true)
{
  BufferDataInfo d;
  d.size_filled = filled;
  d.data_size = size;
  d.complete = complete;
  return d;
}

} // namespace

TEST(Buffer, ConsecutiveNumbersInTheHandleName)
{
  Owner owner;
  PlainBuffer a(nullptr, 8, nullptr, false, &owner);
  PlainBuffer b(nullptr, 8, nullptr, false, &owner);
  PlainBuffer none(nullptr, 8, nullptr, false, nullptr);
  const std::string na = a.GetHandleName();
  const std::string nb = b.GetHandleName();
  const size_t pa = na.rfind("_BUF");
  ASSERT_NE(pa, std::string::npos) << na;
  EXPECT_EQ(na.substr(0, pa), nb.substr(0, nb.rfind("_BUF")));
  // The 4 skips the letters of _BUF, so _BUF7 must be followed by _BUF8. Only the difference
  // counts, whatever number the first buffer gets.
  EXPECT_EQ(std::stoull(nb.substr(nb.rfind("_BUF") + 4)), std::stoull(na.substr(pa + 4)) + 1);
  EXPECT_EQ(none.GetHandleName(), "");
}

TEST(Buffer, MemoryOwnershipAndQueuedState)
{
  // Declared first because the vector owns this memory and has to outlive the buffer that uses it.
  std::vector<uint8_t> memory(64);
  PlainBuffer user(memory.data(), memory.size(), &memory, false, nullptr);
  PlainBuffer own(nullptr, 32, nullptr, false, nullptr);
  EXPECT_EQ(user.GetUserMemoryBase(), memory.data());
  EXPECT_NE(own.GetFirstSegmentBase(), nullptr);
  EXPECT_EQ(own.GetUserMemoryBase(), nullptr);
  EXPECT_EQ(own.GetSize(), 32u);

  user.SetDataInfo(Info(10, 10));
  user.SetQueued(false); // keeps the data
  EXPECT_TRUE(user.HasNewData());
  user.SetAcquiring(true);
  user.SetQueued(true); // forgets it and the acquiring flag
  EXPECT_FALSE(user.HasNewData());
  EXPECT_FALSE(user.IsAcquiring());
  EXPECT_EQ(user.GetDataInfo().data_size, 0u);
  EXPECT_TRUE(user.GetSegmentDataInfo().empty());
}

TEST(Buffer, InfoRefusesDataQueriesWithoutData)
{
  PlainBuffer b(nullptr, 16, nullptr, false, nullptr);
  uint64_t value = 0;
  size_t size = sizeof value;
  INFO_DATATYPE type = 0;
  EXPECT_EQ(b.GetBufferInfo(BUFFER_INFO_FRAMEID, &type, &value, &size), GC_ERR_NOT_AVAILABLE);
  b.SetDataInfo(Info(16, 16));
  EXPECT_EQ(b.GetBufferInfo(BUFFER_INFO_FRAMEID, &type, &value, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(value, 77u);
  EXPECT_EQ(type, INFO_DATATYPE_UINT64);
  // Starts at 1 so that a success which writes nothing fails the check for 0.
  bool8_t flag = 1;
  // The size goes in and out, so it has to state the room in the new, smaller variable before this
  // query.
  size = sizeof flag;
  EXPECT_EQ(b.GetBufferInfo(BUFFER_INFO_IS_INCOMPLETE, &type, &flag, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(flag, 0);
  b.SetDataInfo(Info(8, 16, false));
  EXPECT_EQ(b.GetBufferInfo(BUFFER_INFO_IS_INCOMPLETE, &type, &flag, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(flag, 1);
}

TEST(Buffer, CopyDataFromCutsToTheDestination)
{
  struct Case
  {
    size_t destination;
    uint64_t copied;
    bool complete;
    bool larger;
  };
  // 1000 source bytes into 600 give 600 copied, incomplete and cut; into 2000 they give all 1000
  // with nothing cut.
  const Case cases[] = {{600, 600, false, true}, {2000, 1000, true, false}};
  for (const Case& c : cases) {
    PlainBuffer source(nullptr, 1000, nullptr, true, nullptr);
    std::memset(source.GetFirstSegmentBase(), 0x5A, 1000);
    source.SetDataInfo(Info(1000, 1000));
    PlainBuffer destination(nullptr, c.destination, nullptr, false, nullptr);
    destination.CopyDataFrom(source);
    const BufferDataInfo d = destination.GetDataInfo();
    EXPECT_EQ(d.data_size, c.copied) << c.destination;
    EXPECT_LE(d.size_filled, c.copied);
    EXPECT_EQ(d.complete, c.complete);
    EXPECT_EQ(d.data_larger_than_buffer, c.larger);
    EXPECT_TRUE(destination.HasNewData());
    EXPECT_EQ(destination.copiedInfo, 1);
    const uint8_t* bytes = destination.GetFirstSegmentBase();
    EXPECT_EQ(bytes[c.copied - 1], 0x5A);
    // Only the 2000-byte destination gets here: byte 999 is the last one copied, and byte 1000
    // must read 0.
    if (c.destination > c.copied) {
      EXPECT_EQ(bytes[c.copied], 0);
    }
  }
}

// Into a buffer of several segments the copy fills the first segment from
// the start of the source and marks what did not fit.
TEST(Buffer, CopyDataFromFillsTheSegmentsOfACompositeBuffer)
{
  PlainBuffer source(nullptr, 80, nullptr, true, nullptr);
  // Byte i holds i + 1, so the values 1 to 80 differ from each other and from the zeros in the
  // destination vectors.
  for (size_t i = 0; i < 80; ++i)
    source.GetFirstSegmentBase()[i] = static_cast<uint8_t>(i + 1);
  source.SetDataInfo(Info(80, 80));
  std::vector<uint8_t> a(32), c(48);
  // 32 + 48 is exactly the source's 80 bytes, yet the copy is reported as cut: a sufficient total
  // size is not enough.
  PlainBuffer destination(std::vector<BufferSegment>{{a.data(), a.size()}, {c.data(), c.size()}}, nullptr, nullptr);
  destination.CopyDataFrom(source);
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_EQ(a[i], i + 1) << i;
  EXPECT_FALSE(destination.GetDataInfo().complete);
  EXPECT_TRUE(destination.GetDataInfo().data_larger_than_buffer);
  EXPECT_TRUE(destination.HasNewData());
}

TEST(Buffer, GrowAuxiliaryStorage)
{
  PlainBuffer user(nullptr, 16, nullptr, false, nullptr);
  EXPECT_FALSE(user.GrowAuxiliaryStorage(32));
  EXPECT_EQ(user.GetFirstSegmentSize(), 16u);

  PlainBuffer aux(nullptr, 16, nullptr, true, nullptr);
  // 8 fits into the existing 16 bytes, so this succeeds without a resize; 64 does not and causes
  // exactly one.
  EXPECT_TRUE(aux.GrowAuxiliaryStorage(8));
  EXPECT_EQ(aux.resized, 0);
  EXPECT_TRUE(aux.GrowAuxiliaryStorage(64));
  EXPECT_EQ(aux.resized, 1);
  EXPECT_EQ(aux.GetFirstSegmentSize(), 64u);
  EXPECT_EQ(aux.GetSize(), 16u); // the total size never changes after construction
}

TEST(Buffer, OnlyBuffersOfTheConsumerHaveTheErrorEvent)
{
  PlainBuffer user(nullptr, 16, nullptr, false, nullptr);
  HandlePtr<GenTLEvent> event;
  ASSERT_EQ(user.RegisterEvent(EVENT_ERROR, event), GC_ERR_SUCCESS);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->GetEventType(), EVENT_ERROR);
  EXPECT_TRUE(user.AreEventsReady());
  HandlePtr<GenTLEvent> none;
  EXPECT_EQ(user.RegisterEvent(EVENT_MODULE, none), GC_ERR_NOT_IMPLEMENTED);

  PlainBuffer aux(nullptr, 16, nullptr, true, nullptr);
  EXPECT_EQ(aux.RegisterEvent(EVENT_ERROR, none), GC_ERR_NOT_IMPLEMENTED);
  EXPECT_FALSE(none);
  EXPECT_FALSE(aux.AreEventsReady());
}
