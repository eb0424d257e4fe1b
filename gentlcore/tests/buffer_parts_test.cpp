// Parts, stacked queries, segments and chunk data of one buffer.
#include "plain_buffer.h"

#include <gentlcore/modules/branding.h>
#include <gentlcore/os/byte_order.h>
#include <gentlcore/os/tls_control.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace qztest;

struct MultiPartBranding : DefaultBranding
{
  bool SupportsMultiPart() const override { return true; }
};

// Registers a branding for the buffers made in the scope (they copy the
// multi-part switch at construction).
class ScopedBranding
{
public:
  explicit ScopedBranding(GenTLBranding* branding)
  {
    StaticInitContext context;
    context.branding = HandlePtr<GenTLBranding>(branding);
    BrandingControl::Instance()->Init(context);
  }
  // An empty context takes the branding away, so later tests start without multi-part support.
  // Tests declare this object before their buffers, which are therefore destroyed first.
  ~ScopedBranding() { BrandingControl::Instance()->Init(StaticInitContext()); }
};

// Two parts; part 1 has purpose 77; chunks in the GigE Vision layout over the
// first `chunkRegion` bytes.
class PartsBuffer : public PlainBuffer
{
public:
  using PlainBuffer::PlainBuffer;
  // When false, the buffer reports that it has no chunks, and the chunk test then expects the
  // parser not to run.
  bool containsChunks = true;
  uint64_t chunkRegion = 0;
  // The two counters let a test see whether a call reached the hook or was answered before it.
  int parsed = 0;
  int customPartCalls = 0;

  GC_ERROR GetNumParts(uint32_t& out) override
  {
    out = 2;
    return GC_ERR_SUCCESS;
  }
  GC_ERROR GetPartDataPurposeID(uint32_t part, uint64_t& out) override
  {
    if (part > 1)
      return RecordError(GC_ERR_INVALID_INDEX, "no such part");
    out = part == 1 ? 77 : 11;
    return GC_ERR_SUCCESS;
  }
  GC_ERROR GetPartWidth(uint32_t, size_t& out) override
  {
    out = 640;
    return GC_ERR_SUCCESS;
  }
  GC_ERROR GetContainsChunkData(bool& out) override
  {
    out = containsChunks;
    return GC_ERR_SUCCESS;
  }
  // chunkRegion goes to the parser as it is, so a test can ask for a region larger than the filled
  // data.
  GC_ERROR ParseChunkData(std::vector<SINGLE_CHUNK_DATA>& chunks) override
  {
    ++parsed;
    return ParseChunkDataGEV(chunkRegion, chunks);
  }
  GC_ERROR GetCustomBufferPartInfo(uint32_t, BUFFER_PART_INFO_CMD, INFO_DATATYPE*, void*, size_t*) override
  {
    ++customPartCalls;
    return GC_ERR_SUCCESS;
  }
};

BufferDataInfo Info(uint64_t size)
{
  BufferDataInfo d;
  d.size_filled = size;
  d.data_size = size;
  d.complete = true;
  return d;
}

LastErrorRecord LastError()
{
  LastErrorRecord r;
  TLSControl::GetLastError(r);
  return r;
}

// The value has 8 bytes, enough for the uint64_t purpose and the size_t width asked for here.
// Where a refusal is expected, callers ignore the returned value.
uint64_t PartValue(GenTLBuffer& b, uint32_t part, int32_t cmd, GC_ERROR expect)
{
  uint64_t v = 0;
  size_t size = sizeof v;
  INFO_DATATYPE type = 0;
  EXPECT_EQ(b.GetBufferPartInfo(part, cmd, &type, &v, &size), expect) << "command " << cmd;
  return v;
}

// Writes a chunk trailer (big-endian) ending at `end`.
void Trailer(uint8_t* memory, size_t end, uint32_t id, uint32_t length)
{
  // The trailer is 8 bytes long and follows the chunk's data: with end 60 the id lies at 52 and
  // the length at 56.
  WriteBE(memory + end - 8, id, 4);
  WriteBE(memory + end - 4, length, 4);
}

} // namespace

TEST(BufferParts, WithoutMultiPartEverythingIsRefused)
{
  PlainBuffer b(nullptr, 64, nullptr, false, nullptr);
  b.SetDataInfo(Info(64));
  // The null pointer is not what gets reported: support for multi-part is tested before the
  // arguments.
  EXPECT_EQ(b.GetNumBufferParts(nullptr), GC_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(LastError().text,
            "GetNumBufferParts: this transport layer implementation does not support multi-part payloads.");
  EXPECT_EQ(b.GetBufferPartInfoStacked(nullptr, 0), GC_ERR_NOT_IMPLEMENTED);
  PartValue(b, 0, BUFFER_PART_INFO_WIDTH, GC_ERR_NOT_IMPLEMENTED);
}

TEST(BufferParts, CommandsAndHooks)
{
  ScopedBranding branding(new MultiPartBranding);
  PartsBuffer b(nullptr, 64, nullptr, false, nullptr);
  // Made under the same branding but without the hooks of PartsBuffer, it shows what the defaults
  // answer.
  PlainBuffer plain(nullptr, 64, nullptr, false, nullptr);
  uint32_t n = 0;
  // With support present, a null pointer is refused first; a valid pointer then fails because no
  // data info has been set yet.
  EXPECT_EQ(b.GetNumBufferParts(nullptr), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(b.GetNumBufferParts(&n), GC_ERR_NOT_AVAILABLE);
  PartValue(b, 0, BUFFER_PART_INFO_DATA_PURPOSE_ID, GC_ERR_NOT_AVAILABLE);
  b.SetDataInfo(Info(64));
  plain.SetDataInfo(Info(64));
  ASSERT_EQ(b.GetNumBufferParts(&n), GC_ERR_SUCCESS);
  EXPECT_EQ(n, 2u);

  EXPECT_EQ(PartValue(b, 1, BUFFER_PART_INFO_DATA_PURPOSE_ID, GC_ERR_SUCCESS), 77u);
  // Number 3301 is accepted as a second way to ask for the purpose id.
  EXPECT_EQ(PartValue(b, 1, 3301, GC_ERR_SUCCESS), 77u);
  EXPECT_EQ(PartValue(b, 0, BUFFER_PART_INFO_WIDTH, GC_ERR_SUCCESS), 640u);
  PartValue(b, 5, BUFFER_PART_INFO_DATA_PURPOSE_ID, GC_ERR_INVALID_INDEX);
  // These numbers must be refused by the buffer itself. The custom hook would have counted them,
  // and the count checked below is 1, from command 1000 alone.
  for (int32_t unknown : {14, 999, -1, 998, 302})
    PartValue(b, 0, unknown, GC_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(LastError().text, "GetBufferPartInfo: unknown buffer info command requested");
  PartValue(b, 0, 1000, GC_ERR_SUCCESS);
  EXPECT_EQ(b.customPartCalls, 1);
  // Hooks the producer did not implement.
  PartValue(plain, 0, BUFFER_PART_INFO_HEIGHT, GC_ERR_ERROR);
  EXPECT_EQ(LastError().text, "Internal error during multi-part info querying");
  // The text differs from the one for the unknown numbers above, which tells a refused custom
  // command from a refused standard one.
  PartValue(plain, 0, 1000, GC_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(LastError().text, "GetBufferPartInfo: unknown buffer part info command requested");
}

// A stacked query reports failures in each entry's iResult. The call as a whole succeeds, later
// entries are still answered, and the thread's last error stays as it was.
TEST(BufferParts, StackedQueriesKeepTheLastError)
{
  ScopedBranding branding(new MultiPartBranding);
  PartsBuffer b(nullptr, 64, nullptr, false, nullptr);
  b.SetDataInfo(Info(40));
  // A known error is planted so that any overwriting by a failing entry becomes visible.
  TLSControl::SetLastError(GC_ERR_TIMEOUT, "before");

  // The 5 in bad must survive, which proves that a refused entry writes nothing to its buffer.
  uint64_t purpose = 0, bad = 5;
  size_t width = 0;
  DS_BUFFER_PART_INFO_STACKED parts[3] = {};
  parts[0] = {1, BUFFER_PART_INFO_DATA_PURPOSE_ID, 0, 0, &purpose, sizeof purpose};
  parts[1] = {0, 14, 0, 0, &bad, sizeof bad};
  parts[2] = {0, BUFFER_PART_INFO_WIDTH, 0, 0, &width, sizeof width};
  EXPECT_EQ(b.GetBufferPartInfoStacked(parts, 3), GC_ERR_SUCCESS);
  EXPECT_EQ(parts[0].iResult, GC_ERR_SUCCESS);
  EXPECT_EQ(purpose, 77u);
  EXPECT_EQ(parts[0].iType, INFO_DATATYPE_UINT64);
  EXPECT_EQ(parts[1].iResult, GC_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(bad, 5u);
  EXPECT_EQ(parts[2].iResult, GC_ERR_SUCCESS);
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(LastError().code, GC_ERR_TIMEOUT);
  EXPECT_EQ(LastError().text, "before");

  size_t filled = 0;
  DS_BUFFER_INFO_STACKED infos[2] = {};
  infos[0] = {BUFFER_INFO_SIZE_FILLED, 0, &filled, sizeof filled, 0};
  infos[1] = {32, 0, nullptr, 0, 0};
  EXPECT_EQ(b.GetBufferInfoStacked(infos, 2), GC_ERR_SUCCESS);
  EXPECT_EQ(infos[0].iResult, GC_ERR_SUCCESS);
  EXPECT_EQ(filled, 40u);
  EXPECT_EQ(infos[0].iSize, sizeof(size_t));
  EXPECT_EQ(infos[1].iResult, GC_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(LastError().text, "before");
  // Bad arguments fail the whole call, and unlike a failing entry they do replace the last error.
  EXPECT_EQ(b.GetBufferInfoStacked(nullptr, 1), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(b.GetBufferInfoStacked(infos, 0), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(LastError().text, "GetBufferInfoStacked: zero infos requested");

  // Queued: every part entry is refused, the call still succeeds.
  b.SetQueued(true);
  EXPECT_EQ(b.GetBufferPartInfoStacked(parts, 3), GC_ERR_SUCCESS);
  for (const DS_BUFFER_PART_INFO_STACKED& e : parts)
    EXPECT_EQ(e.iResult, GC_ERR_NOT_AVAILABLE);
}

// One block of memory is divided by the segment sizes the producer reports, so each base is the
// sum of the sizes before it.
TEST(BufferSegments, VirtualSegments)
{
  std::vector<uint8_t> memory(600);
  PlainBuffer b(memory.data(), memory.size(), nullptr, false, nullptr);
  auto ptr = [&](uint32_t i, GC_ERROR expect = GC_ERR_SUCCESS) {
    void* v = nullptr;
    size_t size = sizeof v;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(b.GetBufferSegmentInfo(i, SEGMENT_INFO_BASE, &type, &v, &size), expect) << i;
    return static_cast<uint8_t*>(v);
  };
  auto sizeOf = [&](uint32_t i, int32_t cmd = SEGMENT_INFO_SIZE, GC_ERROR expect = GC_ERR_SUCCESS) {
    size_t v = 0;
    size_t size = sizeof v;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(b.GetBufferSegmentInfo(i, cmd, &type, &v, &size), expect) << i << " " << cmd;
    return v;
  };
  uint32_t n = 0;
  // Without data info the whole memory counts as one segment whose completeness is not known.
  ASSERT_EQ(b.GetNumBufferSegments(&n), GC_ERR_SUCCESS);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(ptr(0), memory.data());
  EXPECT_EQ(sizeOf(0), 600u);
  ptr(1, GC_ERR_INVALID_INDEX);
  sizeOf(0, SEGMENT_INFO_IS_INCOMPLETE, GC_ERR_NOT_AVAILABLE);
  sizeOf(0, 5, GC_ERR_NOT_IMPLEMENTED);

  // A single data info also gives one segment, now sized by the 50 filled bytes instead of the 600
  // available.
  b.SetDataInfo(Info(50));
  EXPECT_EQ(sizeOf(0), 50u);
  EXPECT_EQ(ptr(0), memory.data());

  std::vector<SegmentDataInfo> list(3);
  const uint64_t spans[] = {100, 200, 300};
  for (int i = 0; i < 3; ++i) {
    list[i].segment_size = spans[i];
    // Each data size is one less than the segment size, so mixing up the two commands would give a
    // wrong number, as with 199 and 200 for segment 1.
    list[i].data_size = spans[i] - 1;
    list[i].complete = i != 1;
  }
  // The flag outranks complete, which is true for this segment: the query must answer not
  // available.
  list[2].completeness_unknown = true;
  b.SetDataInfo(Info(600), list);
  ASSERT_EQ(b.GetNumBufferSegments(&n), GC_ERR_SUCCESS);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(ptr(0), memory.data());
  EXPECT_EQ(ptr(1), memory.data() + 100);
  EXPECT_EQ(ptr(2), memory.data() + 300);
  EXPECT_EQ(sizeOf(2), 300u);
  EXPECT_EQ(sizeOf(1, SEGMENT_INFO_DATA_SIZE), 199u);
  // This command yields a bool8_t, so the successful query needs a one-byte buffer instead of the
  // size_t in sizeOf.
  bool8_t incomplete = 0;
  size_t size = 1;
  INFO_DATATYPE type = 0;
  EXPECT_EQ(b.GetBufferSegmentInfo(1, SEGMENT_INFO_IS_INCOMPLETE, &type, &incomplete, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(incomplete, 1);
  sizeOf(2, SEGMENT_INFO_IS_INCOMPLETE, GC_ERR_NOT_AVAILABLE);
  ptr(3, GC_ERR_INVALID_INDEX);

  // Segments that the producer reports past the memory are clamped to it.
  list[1].segment_size = 500;
  // The first two segments use up 100 + 500 = 600 bytes, so the third starts at the end and has
  // size 0 whatever it claims.
  list[2].segment_size = ~uint64_t{0};
  b.SetDataInfo(Info(600), list);
  EXPECT_EQ(ptr(2), memory.data() + 600);
  EXPECT_EQ(sizeOf(2), 0u);
  EXPECT_EQ(sizeOf(1), 500u);
  // Segment 0 now claims the largest 64-bit size. Adding 500 to that without clamping would wrap
  // round to 499 and put segment 2 back inside the memory.
  list[0].segment_size = ~uint64_t{0};
  b.SetDataInfo(Info(600), list);
  EXPECT_EQ(ptr(1), memory.data() + 600);
  EXPECT_EQ(ptr(2), memory.data() + 600);
}

TEST(BufferSegments, CompositeSegments)
{
  std::vector<uint8_t> a(32), c(48);
  // Here each segment has its own memory, so the count and sizes come from the list given at
  // construction and not from the data info.
  PlainBuffer b(std::vector<BufferSegment>{{a.data(), a.size()}, {c.data(), c.size()}}, nullptr, nullptr);
  uint32_t n = 0;
  ASSERT_EQ(b.GetNumBufferSegments(&n), GC_ERR_SUCCESS);
  EXPECT_EQ(n, 2u);
  size_t v = 0, size = sizeof v;
  INFO_DATATYPE type = 0;
  EXPECT_EQ(b.GetBufferSegmentInfo(1, SEGMENT_INFO_SIZE, &type, &v, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(v, 48u);
  EXPECT_EQ(b.GetBufferSegmentInfo(2, SEGMENT_INFO_SIZE, &type, &v, &size), GC_ERR_INVALID_INDEX);
  EXPECT_EQ(LastError().text,
            "GetBufferSegmentInfo: invalid segment index, exceeding number of real segments in composite buffer");
  b.SetDataInfo(Info(80)); // one entry only: segment 1 has none
  EXPECT_EQ(b.GetBufferSegmentInfo(1, SEGMENT_INFO_DATA_SIZE, &type, &v, &size), GC_ERR_ERROR);
  EXPECT_EQ(LastError().text, "GetBufferSegmentInfo: missing info about given buffer segment");
  EXPECT_TRUE(AreSegmentsValid(b.GetSegments()));
  // A list is invalid if it is empty or holds a segment of size 0.
  EXPECT_FALSE(AreSegmentsValid({}));
  EXPECT_FALSE(AreSegmentsValid({{a.data(), 0}}));
}

TEST(BufferChunks, ListsAndFailures)
{
  std::vector<uint8_t> memory(256);
  PartsBuffer b(memory.data(), memory.size(), nullptr, false, nullptr);
  size_t count = 0;
  // The missing count pointer is reported before the missing data info.
  EXPECT_EQ(b.GetBufferChunkData(nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(b.GetBufferChunkData(nullptr, &count), GC_ERR_NOT_AVAILABLE);

  struct Case
  {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> chunks; // id, length in memory order
    uint64_t region;                                   // 0: the chunks' total size
    GC_ERROR expect;
    std::vector<SINGLE_CHUNK_DATA> entries;
  };
  // The parser walks from the end of the region, so the last chunk is listed first. Lengths 60 and
  // 44 occupy 68 and 52 bytes, which puts chunk 2 at offset 68 and chunk 1 at 0. Five bytes can't
  // hold a trailer. 0xFFFFFFFC plus the 8 trailer bytes would wrap to 4 in 32 bits and look small.
  // A region of 250 fits the 256 bytes of memory but exceeds the 200 filled ones.
  const Case cases[] = {
      {"one chunk", {{3, 52}}, 0, GC_ERR_SUCCESS, {{3, 0, 52}}},
      {"two chunks", {{1, 60}, {2, 44}}, 0, GC_ERR_SUCCESS, {{2, 68, 44}, {1, 0, 60}}},
      {"empty region", {}, 0, GC_ERR_SUCCESS, {}},
      {"5 bytes", {}, 5, GC_ERR_PARSING_CHUNK_DATA, {}},
      {"length past the start", {{1, 300}}, 60, GC_ERR_PARSING_CHUNK_DATA, {}},
      {"length 0xFFFFFFFC", {{1, 0xFFFFFFFC}}, 60, GC_ERR_PARSING_CHUNK_DATA, {}},
      {"region over the data", {}, 250, GC_ERR_ERROR, {}},
  };
  for (const Case& c : cases) {
    // Trailers left by the previous case could otherwise be parsed as chunks of this one.
    std::fill(memory.begin(), memory.end(), 0);
    uint64_t end = 0;
    for (const auto& chunk : c.chunks) {
      // An oversized length gets just 52 bytes of room, so its trailer ends at 60, exactly where
      // the region ends.
      end += (chunk.second > 200 ? 52 : chunk.second) + 8;
      Trailer(memory.data(), end, chunk.first, chunk.second);
    }
    b.chunkRegion = c.region ? c.region : end;
    b.SetDataInfo(Info(200));
    count = 0;
    ASSERT_EQ(b.GetBufferChunkData(nullptr, &count), c.expect) << c.what;
    if (c.expect != GC_ERR_SUCCESS)
      continue;
    ASSERT_EQ(count, c.entries.size()) << c.what;
    // The spare element keeps data() from being null when there are no chunks, since a null
    // pointer asks for the count alone.
    std::vector<SINGLE_CHUNK_DATA> out(count + 1);
    ASSERT_EQ(b.GetBufferChunkData(out.data(), &count), GC_ERR_SUCCESS);
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(out[i].ChunkID, c.entries[i].ChunkID) << c.what;
      EXPECT_EQ(out[i].ChunkOffset, c.entries[i].ChunkOffset) << c.what;
      EXPECT_EQ(out[i].ChunkLength, c.entries[i].ChunkLength) << c.what;
    }
    if (count > 0) {
      // One entry too few must be refused without changing the size passed in; for a single chunk
      // that size is 0.
      size_t few = count - 1;
      EXPECT_EQ(b.GetBufferChunkData(out.data(), &few), GC_ERR_BUFFER_TOO_SMALL) << c.what;
      EXPECT_EQ(few, count - 1);
      EXPECT_EQ(LastError().text, "GetBufferChunkData: the buffer is not sufficient for the complete chunk data.");
    }
  }

  b.containsChunks = false;
  // An unchanged counter shows that the buffer was refused before any parsing.
  const int parsed = b.parsed;
  EXPECT_EQ(b.GetBufferChunkData(nullptr, &count), GC_ERR_NO_DATA);
  EXPECT_EQ(b.parsed, parsed);
  b.SetQueued(true);
  EXPECT_EQ(b.GetBufferChunkData(nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
}

TEST(BufferChunks, GenDCRangesAndFuzzedRegions)
{
  std::vector<SINGLE_CHUNK_DATA> chunks;
  // Two 12-byte chunks: 4 bytes of data, then id and length in little-endian order. Chunk 8 has
  // its data at 12 and comes first because parsing starts at the end.
  uint8_t two[24] = {};
  WriteLE(two + 4, 7, 4);
  WriteLE(two + 8, 4, 4);
  WriteLE(two + 16, 8, 4);
  WriteLE(two + 20, 4, 4);
  ASSERT_EQ(GenTLBuffer::ParseChunkDataGenDC(two, sizeof two, chunks), GC_ERR_SUCCESS);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].ChunkID, 8u);
  EXPECT_EQ(chunks[0].ChunkOffset, 12);
  // A null pointer is accepted for an empty region but not for one of 8 bytes.
  EXPECT_EQ(GenTLBuffer::ParseChunkDataGenDC(nullptr, 0, chunks), GC_ERR_SUCCESS);
  EXPECT_EQ(GenTLBuffer::ParseChunkDataGenDC(nullptr, 8, chunks), GC_ERR_PARSING_CHUNK_DATA);

  // Random regions in memory of exactly the region's size.
  uint64_t state = 777;
  for (size_t n = 1; n <= 1025; ++n) {
    std::unique_ptr<uint8_t[]> memory(new uint8_t[n]);
    for (size_t i = 0; i < n; ++i) {
      // The fixed start value makes each run produce the same regions. The top byte is taken
      // because the low bits of such a generator repeat after short periods.
      state = state * 6364136223846793005ull + 1;
      memory[i] = static_cast<uint8_t>(state >> 56);
    }
    // A random 32-bit length would nearly always exceed the region and stop the parser at its
    // first step. A length below n lets many regions get further.
    if (n >= 8)
      WriteBE(memory.get() + n - 4, static_cast<uint32_t>(state % n), 4);
    PartsBuffer b(memory.get(), n, nullptr, false, nullptr);
    b.chunkRegion = n;
    b.SetDataInfo(Info(n));
    size_t count = 0;
    const GC_ERROR rc = b.GetBufferChunkData(nullptr, &count);
    // Either result is acceptable for random bytes; the point is that parsing ends with one of
    // these two codes.
    EXPECT_TRUE(rc == GC_ERR_SUCCESS || rc == GC_ERR_PARSING_CHUNK_DATA) << n << " " << rc;
  }
}
