// Layout of the chunk area behind the image data.
#include <support/thrown_message.h>

#include <registers/chunk_data_writer.h>

#include <gentlcore/os/byte_order.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

using GenTLCore::ReadBE;
using GenTLCore::qz_depth_engine::ChunkArray;
using GenTLCore::qz_depth_engine::ChunkDataWriter;
using GenTLCore::qz_depth_engine::writeDataChunkHeader;
namespace Layout = GenTLCore::qz_depth_engine::ChunkLayout;

namespace {

// The eight bytes that close a chunk, an id and a length in big-endian order, together with the
// offset at which the chunk's data starts.
struct Trailer
{
  uint32_t id;
  uint32_t length;
  uint64_t start;
};

// The chunks as a reader finds them, walking back from the end.
std::vector<Trailer> walkBack(const std::vector<uint8_t>& memory, uint64_t used)
{
  std::vector<Trailer> chunks;
  // A trailer follows its data, so the chunks can only be found from the end. Each round reads the
  // last eight bytes and steps over the data in front of them.
  while (used >= 8) {
    const uint32_t id = static_cast<uint32_t>(ReadBE(&memory[used - 8], 4));
    const uint32_t length = static_cast<uint32_t>(ReadBE(&memory[used - 4], 4));
    // A length larger than what lies before the trailer cannot belong to a chunk, and subtracting
    // it would wrap around.
    if (length > used - 8)
      break;
    chunks.push_back({id, length, used - 8 - length});
    used -= 8 + length;
  }
  return chunks;
}

} // namespace

TEST(ChunkDataWriter, LaysOutTheChunksBehindTheImage)
{
  // Covers an image that is already a multiple of four, one that needs three padding bytes, an
  // empty one, and a tiny one that grows from 6 to 8.
  for (uint64_t used : {uint64_t{2 * 640 * 480}, uint64_t{640 * 480 + 1}, uint64_t{0}, uint64_t{6}}) {
    SCOPED_TRACE(used);
    const uint64_t aligned = (used + 3) / 4 * 4;
    // The fill value differs from zero, so bytes the writer leaves alone can be told from those it
    // clears.
    std::vector<uint8_t> memory(aligned + 500, 0xEE);
    ChunkDataWriter writer;
    EXPECT_EQ(writer.layout(memory.data(), used, memory.size()), aligned + 500);
    EXPECT_EQ(ChunkDataWriter::getReservedSize(), 500u);
    for (uint64_t i = used; i < aligned; ++i)
      EXPECT_EQ(memory[i], 0xEE) << "padding byte " << i << " is left alone";
    EXPECT_EQ(ReadBE(&memory[aligned], 4), 0xFAu);
    // The image chunk's length is the aligned size, so the padding counts as image data.
    EXPECT_EQ(ReadBE(&memory[aligned + 4], 4), aligned);
    const std::vector<Trailer> chunks = walkBack(memory, memory.size());
    ASSERT_EQ(chunks.size(), 4u);
    const uint32_t ids[] = {3, 2, 1, 250};
    // Last chunk first. With their trailers they add up to the reserved size: 8 for the image's
    // trailer, then 60 + 8, 44 + 8 and 364 + 8 make 500.
    const uint32_t lengths[] = {364, 44, 60, static_cast<uint32_t>(aligned)};
    const uint64_t starts[] = {aligned + 128, aligned + 76, aligned + 8, 0};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(chunks[i].id, ids[i]);
      EXPECT_EQ(chunks[i].length, lengths[i]);
      EXPECT_EQ(chunks[i].start, starts[i]);
    }
    // The entries are zeroed.
    for (uint64_t i = aligned + 8; i < aligned + 68; ++i)
      EXPECT_EQ(memory[i], 0) << i;
  }
}

TEST(ChunkDataWriter, FieldsGoToTheirEntries)
{
  std::vector<uint8_t> memory(1000 + 500, 0);
  ChunkDataWriter writer;
  // Already a multiple of four, so the chunk area starts right behind the image.
  const uint64_t a = 1000;
  writer.layout(memory.data(), 1000, memory.size());
  // Every byte of the value differs, so a swapped or shortened write would show.
  writer.setInt64(Layout::ChunkFrameIDVal.kind, 0, Layout::ChunkFrameIDVal.offset, 0x0102030405060708);
  writer.setFloat32(Layout::ChunkGainVal.kind, 0, Layout::ChunkGainVal.offset, 2.5f);
  writer.setInt32(Layout::ChunkWidthVal.kind, 2, Layout::ChunkWidthVal.offset, 640);
  writer.setInt32(Layout::ChunkQzReducedDepthRangeVal.kind, 0, Layout::ChunkQzReducedDepthRangeVal.offset, 1);
  int64_t id = 0;
  // Copied without conversion: the fields are in the host's byte order, unlike the big-endian
  // trailers.
  std::memcpy(&id, &memory[a + 8], 8);
  EXPECT_EQ(id, 0x0102030405060708);
  float gain = 0;
  std::memcpy(&gain, &memory[a + 8 + 32], 4);
  EXPECT_EQ(gain, 2.5f);
  int32_t width = 0;
  // The image information entries are 52 bytes each, which puts entry 2 at 128 + 104.
  std::memcpy(&width, &memory[a + 128 + 2 * 52], 4);
  EXPECT_EQ(width, 640);
  int32_t reduced = 0;
  std::memcpy(&reduced, &memory[a + 76 + 24], 4);
  EXPECT_EQ(reduced, 1);

  // Unknown kinds, entries beyond the count and fields beyond the entry write nothing.
  const std::vector<uint8_t> before = memory;
  // In turn: a kind that does not exist, entry 7 where 0 to 6 are valid, a negative entry, then
  // fields ending at 62 of 60 and at 48 of 44 bytes.
  writer.setInt32(4, 0, 0, 7);
  writer.setInt32(3, 7, 0, 7);
  writer.setInt32(3, -1, 0, 7);
  writer.setInt32(1, 0, 58, 7);
  writer.setInt64(2, 0, 40, 7);
  EXPECT_EQ(memory, before);
  writer.reset();
  // The same call would have changed the frame entry before reset(), which makes the writer let go
  // of the buffer.
  writer.setInt32(1, 0, 0, 7);
  EXPECT_EQ(memory, before);
}

TEST(ChunkDataWriter, RefusesMemoryThatIsTooSmall)
{
  const uint64_t used = 640 * 480 + 1;
  const uint64_t aligned = used + 3;
  {
    // One byte short of the 500 needed, so only the last chunk fails to fit.
    std::vector<uint8_t> memory(aligned + 499, 0xEE);
    ChunkDataWriter writer;
    EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { writer.layout(memory.data(), used, memory.size()); }), "Not enough size to add chunk");
    // The frame and Scan3d chunks are there, the image information chunk is not.
    EXPECT_EQ(ReadBE(&memory[aligned + 68], 4), 1u);
    EXPECT_EQ(ReadBE(&memory[aligned + 120], 4), 2u);
    EXPECT_EQ(memory[aligned + 128], 0xEE);
    EXPECT_EQ(memory[aligned + 498], 0xEE);
  }
  // One byte short of the image's trailer, then sizes smaller than the image itself. The vector is
  // larger than the size passed on, so a stray write would be seen.
  for (uint64_t size : {aligned + 7, uint64_t{7}, uint64_t{0}}) {
    std::vector<uint8_t> memory(aligned + 8, 0xEE);
    ChunkDataWriter writer;
    EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { writer.layout(memory.data(), used, size); }), "Not enough size to add data chunk header");
    EXPECT_EQ(memory, std::vector<uint8_t>(aligned + 8, 0xEE));
  }
  std::vector<uint8_t> small(16);
  EXPECT_EQ(writeDataChunkHeader(small.data(), 8, 16, 250), 16u);
  // Sizes near 2^64 must not wrap around into a "fits".
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { writeDataChunkHeader(small.data(), UINT64_MAX - 2, 16, 250); }),
            "Not enough size to add data chunk header");
  ChunkArray array;
  // The last two arguments multiply to 2^64, which is 0 in 64 bits and would pass for an empty
  // chunk.
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { array.place(small.data(), 8, 16, 1, UINT64_MAX / 2 + 1, 2); }),
            "Not enough size to add chunk");
  // The used size already exceeds the buffer, which must be refused even for an empty chunk.
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { array.place(small.data(), 17, 16, 1, 0, 0); }), "Not enough size to add chunk");
  // An exact fit: 4 * 2 bytes of data and 8 of trailer fill all 16.
  EXPECT_EQ(array.place(small.data(), 0, 16, 9, 4, 2), 16u);
  EXPECT_EQ(ReadBE(&small[8], 4), 9u);
  EXPECT_EQ(ReadBE(&small[12], 4), 8u);
}
