// DSGetInfo, the flow queries, the buffer query forwarders and the stream
// port's registers through the exported functions.
#include "stream_fixture.h"

namespace {

using StreamInfoTest = StreamTest;

// Accepts 2 and refuses 3 as an unknown mode. A change during acquisition is denied, and the
// register reads 0 again after the stream is closed and opened.
const uint64_t kModeRegister = 0x10000008;
// The largest accepted count is 20; 21 is out of range. Like the mode, it is locked while an
// acquisition runs.
const uint64_t kAuxRegister = 0x20000010;
// Policy and priority are written as a pending pair: a write is only stored, and takes effect with
// a write to kApplyRegister.
const uint64_t kPolicyRegister = 0x20000004;
const uint64_t kPriorityRegister = 0x20000008;
// Write-only trigger: reading it gives GC_ERR_ACCESS_DENIED, and writes of both 1 and 0 succeed.
const uint64_t kApplyRegister = 0x2000000C;

} // namespace

// Goes from commands with fixed answers to refused ones and ends with the counters, because the
// counters need announced buffers.
TEST_F(StreamInfoTest, InfoCommands)
{
  EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_BUF_ANNOUNCE_MIN), 1u);
  EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_BUF_ALIGNMENT), 1u);
  INFO_DATATYPE type = 0;
  size_t size = 0;
  // A null value pointer asks only for the type and the needed size, so size may go in as 0 and
  // comes back as sizeof(size_t).
  ASSERT_EQ(p.DSGetInfo(ds, STREAM_INFO_BUF_ALIGNMENT, &type, nullptr, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(type, INFO_DATATYPE_SIZET);
  EXPECT_EQ(size, sizeof(size_t));

  // One refused command with its return code and the exact last-error text that goes with it.
  struct Case
  {
    STREAM_INFO_CMD cmd;
    GC_ERROR code;
    const char* text;
  };
  // The first four rows are known commands that this producer cannot answer, each with its own
  // text. The last four are unknown ids that share one text. The cast turns 0x80000000 into the
  // lowest int32_t, so a negative id is covered too.
  const Case failures[] = {
      {STREAM_INFO_NUM_CHUNKS_MAX, GC_ERR_NOT_AVAILABLE,
       "GetStreamInfo: the max number of chunks is unknown, the chunk layout is device specific."},
      {STREAM_INFO_PAYLOAD_SIZE, GC_ERR_NOT_AVAILABLE,
       "GetStreamInfo: the payload size of this data stream is not modified by the producer, PayloadSize of the "
       "remote device should be used."},
      {STREAM_INFO_FLOW_TABLE, GC_ERR_NOT_IMPLEMENTED,
       "GetStreamInfo: this transport layer implementation does not support flows"},
      {STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR, GC_ERR_NOT_IMPLEMENTED,
       "GetStreamInfo: this transport layer implementation (or device) does not GenDC streaming"},
      {16, GC_ERR_NOT_IMPLEMENTED, "GetStreamInfo: unknown stream info command requested"},
      {999, GC_ERR_NOT_IMPLEMENTED, "GetStreamInfo: unknown stream info command requested"},
      {1000, GC_ERR_NOT_IMPLEMENTED, "GetStreamInfo: unknown stream info command requested"},
      {static_cast<int32_t>(0x80000000u), GC_ERR_NOT_IMPLEMENTED,
       "GetStreamInfo: unknown stream info command requested"},
  };
  for (const Case& c : failures) {
    // A marker value: a refused query must leave the caller's buffer as it was, which the
    // comparison after the call checks.
    uint64_t value = 0xABCD;
    // The size is both input and output of DSGetInfo, so it is set again before each call.
    size = sizeof value;
    EXPECT_EQ(p.DSGetInfo(ds, c.cmd, &type, &value, &size), c.code) << c.cmd;
    EXPECT_EQ(value, 0xABCDu) << c.cmd;
    ExpectLastError(c.code, c.text);
  }

  uint32_t flows = 0;
  // The null result pointer does not turn this into GC_ERR_INVALID_PARAMETER: missing flow support
  // is reported first.
  EXPECT_EQ(p.DSGetNumFlows(ds, nullptr), GC_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(p.DSGetFlowInfo(ds, 0, FLOW_INFO_SIZE, &type, &flows, &size), GC_ERR_NOT_IMPLEMENTED);
  ExpectLastError(GC_ERR_NOT_IMPLEMENTED, "GetFlowInfo: this transport layer implementation does not support flows");

  // The announced count agrees with its register; queued counts the pool.
  Announce();
  // One buffer is announced only and two are announced and queued, so the two counters must
  // differ: 1 + 2 = 3 announced, 2 queued.
  AnnounceAndQueue(2);
  EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 3u);
  EXPECT_EQ(ReadStreamRegister(0x10000000), 3u);
  EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED), 2u);
}

// For a buffer query the handle is checked before anything else. With an announced buffer the
// answer then depends on what the producer supports and on whether the buffer holds data.
TEST_F(StreamInfoTest, ForwardersNeedAnAnnouncedBuffer)
{
  BUFFER_HANDLE b = Announce();
  BUFFER_HANDLE revoked = Announce();
  // Revoking makes this a stale handle, one that was valid a moment ago.
  ASSERT_EQ(p.DSRevokeBuffer(ds, revoked, nullptr, nullptr), GC_ERR_SUCCESS);
  int foreign = 0;
  // Stale, foreign and null handles must fail alike. Reading through a handle before looking it up
  // would go through null or into a plain int here. The casts give the list a single element type,
  // without which the loop would not compile.
  for (BUFFER_HANDLE bad : {revoked, static_cast<BUFFER_HANDLE>(&foreign), static_cast<BUFFER_HANDLE>(nullptr)}) {
    size_t value = 0, size = sizeof value, count = 0;
    uint32_t n = 0;
    INFO_DATATYPE type = 0;
    DS_BUFFER_INFO_STACKED info{};
    DS_BUFFER_PART_INFO_STACKED part{};
    EXPECT_EQ(p.DSGetBufferInfo(ds, bad, BUFFER_INFO_SIZE, &type, &value, &size), GC_ERR_INVALID_HANDLE);
    ExpectLastError(GC_ERR_INVALID_HANDLE, "GetBufferInfo: the required buffer was not announced in the data stream.");
    EXPECT_EQ(p.DSGetBufferChunkData(ds, bad, nullptr, &count), GC_ERR_INVALID_HANDLE);
    ExpectLastError(GC_ERR_INVALID_HANDLE,
                    "GetBufferChunkData: the required buffer was not announced in the data stream.");
    EXPECT_EQ(p.DSGetNumBufferParts(ds, bad, &n), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p.DSGetBufferPartInfo(ds, bad, 0, 0, &type, &value, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p.DSGetBufferInfoStacked(ds, bad, &info, 1), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p.DSGetBufferPartInfoStacked(ds, bad, &part, 1), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p.DSGetNumBufferSegments(ds, bad, &n), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p.DSGetBufferSegmentInfo(ds, bad, 0, 0, &type, &value, &size), GC_ERR_INVALID_HANDLE);
    ExpectLastError(GC_ERR_INVALID_HANDLE,
                    "GetBufferSegmentInfo: the required buffer was not announced in the data stream.");
  }

  // This producer's buffers are single-part without chunks.
  EXPECT_EQ(p.DSGetNumBufferParts(ds, b, nullptr), GC_ERR_NOT_IMPLEMENTED);
  ExpectLastError(GC_ERR_NOT_IMPLEMENTED,
                  "GetNumBufferParts: this transport layer implementation does not support multi-part payloads.");
  EXPECT_EQ(p.DSGetBufferPartInfoStacked(ds, b, nullptr, 0), GC_ERR_NOT_IMPLEMENTED);
  uint32_t segments = 0;
  ASSERT_EQ(p.DSGetNumBufferSegments(ds, b, &segments), GC_ERR_SUCCESS);
  // A buffer announced as one block of memory counts as one segment, not as zero.
  EXPECT_EQ(segments, 1u);
  size_t count = 0;
  // The chunk query has three refusals in this test: a null count is an invalid parameter, a
  // buffer without a delivered block is not available, and a delivered block without chunks is no
  // data.
  EXPECT_EQ(p.DSGetBufferChunkData(ds, b, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(p.DSGetBufferChunkData(ds, b, nullptr, &count), GC_ERR_NOT_AVAILABLE);
  // The last chunk answer needs a buffer with a block in it, so b goes through queue, start, fill
  // and fetch.
  ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
  ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
  ASSERT_EQ(hooks->Fill(ds, 0, 1, 100), 1u);
  ASSERT_EQ(Next(1000), b);
  EXPECT_EQ(p.DSGetBufferChunkData(ds, b, nullptr, &count), GC_ERR_NO_DATA);
  ExpectLastError(GC_ERR_NO_DATA, "GetBufferChunkData: no valid chunk data in the buffer");
  size_t filled = 0, size = sizeof filled;
  INFO_DATATYPE type = 0;
  // Segment 0 reports the 100 bytes the engine filled, not the announced size.
  ASSERT_EQ(p.DSGetBufferSegmentInfo(ds, b, 0, SEGMENT_INFO_SIZE_FILLED, &type, &filled, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(filled, 100u);
  ASSERT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// The rows run in order on one stream and keep their effect: the fourth leaves mode 2 and the last
// leaves 20 auxiliary buffers, which the reopening at the end must clear.
TEST_F(StreamInfoTest, BufferHandlingModeAndAuxiliaryCount)
{
  struct Case
  {
    uint64_t address;
    uint32_t value;
    bool acquiring;
    GC_ERROR code;
    // Null for an accepted write, in which case the last error is not looked at.
    const char* text;
  };
  // The value is checked before the acquisition state: mode 3 is an invalid value even while
  // acquiring, and only the valid mode 1 gets as far as the access refusal. The pair 21 and 20
  // marks the upper limit of the auxiliary count.
  const Case cases[] = {
      {kModeRegister, 3, false, GC_ERR_INVALID_VALUE, "Trying to set an unknown buffer handling mode value"},
      {kModeRegister, 3, true, GC_ERR_INVALID_VALUE, "Trying to set an unknown buffer handling mode value"},
      {kModeRegister, 1, true, GC_ERR_ACCESS_DENIED, "Cannot change the buffer handling mode during active acquisition"},
      {kModeRegister, 2, false, GC_ERR_SUCCESS, nullptr},
      {kAuxRegister, 21, false, GC_ERR_INVALID_VALUE, "The requested number of auxiliary buffers is out of valid range"},
      {kAuxRegister, 5, true, GC_ERR_ACCESS_DENIED,
       "Cannot change the number of auxiliary buffers during active acquisition"},
      {kAuxRegister, 20, false, GC_ERR_SUCCESS, nullptr},
  };
  // A start needs at least one announced buffer, and stopping leaves this one in the stream for
  // the next row that acquires.
  AnnounceAndQueue(1);
  for (const Case& c : cases) {
    if (c.acquiring) {
      ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    }
    // This register reads 1 exactly while the acquisition of the row is running.
    EXPECT_EQ(ReadStreamRegister(0x1000000C), c.acquiring ? 1u : 0u);
    const uint32_t before = ReadStreamRegister(c.address);
    EXPECT_EQ(WriteStreamRegister(c.address, c.value), c.code) << c.value;
    if (c.text)
      ExpectLastError(c.code, c.text);
    // A refused write must not change the register. For mode 1 during acquisition, the value stays
    // at the 0 read before.
    EXPECT_EQ(ReadStreamRegister(c.address), c.code == GC_ERR_SUCCESS ? c.value : before);
    if (c.acquiring) {
      ASSERT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    }
  }

  // Closing forgets the mode; opening sets the branding's auxiliary count.
  ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
  // The mode is 2 and the auxiliary count 20 at this point, so the zeros read afterwards can only
  // come from closing and opening.
  ASSERT_EQ(p.DSClose(ds), GC_ERR_SUCCESS);
  OpenStream();
  EXPECT_EQ(ReadStreamRegister(kModeRegister), 0u);
  EXPECT_EQ(ReadStreamRegister(kAuxRegister), 0u);
}

TEST_F(StreamInfoTest, FixedRegistersAndTheXmlFile)
{
  EXPECT_EQ(ReadStreamRegister(0x0F000000), 0u);
  EXPECT_EQ(ReadStreamRegister(0x10000004), 1u);
  EXPECT_EQ(ReadStreamRegister(0x10000010), 0u); // the payload is the device's
  EXPECT_EQ(ReadStreamRegister(0x20000000), 1u); // scheduling policies exist
  // Setting a payload size turns the flag at 0x10000010 from 0 to 1 and makes the size itself
  // readable in the next register.
  hooks->SetPayloadSize(ds, 4096);
  EXPECT_EQ(ReadStreamRegister(0x10000010), 1u);
  EXPECT_EQ(ReadStreamRegister(0x10000014), 4096u);
  ReadStreamRegister(kApplyRegister, GC_ERR_ACCESS_DENIED);

  char id[128] = {};
  size_t size = sizeof id;
  ASSERT_EQ(p.GCReadPort(ds, 0, id, &size), GC_ERR_SUCCESS);
  EXPECT_STREQ(id, "qz_STM0_dev0");

  const std::string xml = "<RegisterDescription ModelName=\"TestStream\"/>";
  // Sized to the exact length of the XML, because the port copies raw bytes. The string comparison
  // then covers each byte and needs no terminator.
  std::string read(xml.size(), '\0');
  size = read.size();
  ASSERT_EQ(p.GCReadPort(ds, 0xF0000000, &read[0], &size), GC_ERR_SUCCESS);
  EXPECT_EQ(read, xml);
  char url[256] = {};
  INFO_DATATYPE type = 0;
  size = sizeof url;
  ASSERT_EQ(p.GCGetPortURLInfo(ds, 0, URL_INFO_URL, &type, url, &size), GC_ERR_SUCCESS);
  // Searching backwards from position 0 makes this a starts-with test. The address in the URL,
  // f0000000, is the one the XML was just read from; the length after it is left open.
  EXPECT_EQ(std::string(url).rfind("local:TestStream.xml;f0000000;", 0), 0u) << url;
  size = sizeof url;
  ASSERT_EQ(p.GCGetPortInfo(ds, PORT_INFO_PORTNAME, &type, url, &size), GC_ERR_SUCCESS);
  EXPECT_STREQ(url, "StreamPort");
}

TEST_F(StreamInfoTest, ThreadSettings)
{
  // Reads a signed value, and uses EXPECT because ASSERT cannot be used in a lambda that returns
  // something.
  auto readInt = [&](uint64_t address) {
    int32_t v = 0;
    size_t size = sizeof v;
    EXPECT_EQ(p.GCReadPort(ds, address, &v, &size), GC_ERR_SUCCESS);
    return v;
  };
  // Returns the code of the port write. Success means only that the value was stored, not that the
  // thread uses it.
  auto writeInt = [&](uint64_t address, int32_t v) {
    size_t size = sizeof v;
    return p.GCWritePort(ds, address, &v, &size);
  };
  // The settings at open: one step above the opening thread (a real-time
  // policy where the process may use one, else the stored pair).
  const int32_t policy = readInt(kPolicyRegister);
  const int32_t priority = readInt(kPriorityRegister);
  // Priority alone, then apply: the policy comes from the thread.
  ASSERT_EQ(writeInt(kPriorityRegister, priority), GC_ERR_SUCCESS);
  // The priority written is the one already in force, so applying it must leave both values as
  // first read, whatever they are on this machine.
  ASSERT_EQ(WriteStreamRegister(kApplyRegister, 1), GC_ERR_SUCCESS);
  EXPECT_EQ(readInt(kPolicyRegister), policy);
  EXPECT_EQ(readInt(kPriorityRegister), priority);
  // A read replaces a written but not applied value by the one in force.
  ASSERT_EQ(writeInt(kPolicyRegister, 12345), GC_ERR_SUCCESS);
  EXPECT_EQ(readInt(kPolicyRegister), policy);
  // Applying settings the system refuses still succeeds.
  ASSERT_EQ(writeInt(kPolicyRegister, 77), GC_ERR_SUCCESS);
  // Neither register is read between these writes and the apply, since a read would drop the
  // pending value and nothing odd would be left to apply.
  ASSERT_EQ(writeInt(kPriorityRegister, 9999), GC_ERR_SUCCESS);
  // The success code says that the request was taken, not that the thread runs with the new
  // settings.
  EXPECT_EQ(WriteStreamRegister(kApplyRegister, 0), GC_ERR_SUCCESS);
}
