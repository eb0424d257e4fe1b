// The chunk trailer walk and the in-place normalisation of chunk lists.
#include <gentlcore/os/byte_order.h>
#include <gentlcore/chunks/chunk_trailers.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace GenTLCore;

namespace {

// Chunks of the given data lengths and IDs 1, 2, ... in memory order.
std::vector<uint8_t> Chunks(const std::vector<uint32_t>& lengths, bool bigEndian)
{
  std::vector<uint8_t> d;
  uint32_t id = 1;
  for (uint32_t l : lengths) {
    // Data first, trailer last: lengths {4, 4} give 24 bytes with trailers at 4 and 16.
    d.resize(d.size() + l + 8, 0xAA);
    // Taken after the resize, which may move the vector's memory.
    uint8_t* t = d.data() + d.size() - 8;
    bigEndian ? WriteBE(t, id, 4) : WriteLE(t, id, 4);
    bigEndian ? WriteBE(t + 4, l, 4) : WriteLE(t + 4, l, 4);
    ++id;
  }
  return d;
}

} // namespace

TEST(ChunkTrailers, NormalizeWithAndWithoutDetach)
{
  for (bool big : {false, true}) {
    std::vector<uint8_t> d = Chunks({4, 4}, big);
    uint64_t leading = 99;
    ASSERT_TRUE(NormalizeChunkTrailers(d.data(), d.size(), big, false, leading));
    EXPECT_EQ(leading, 0u);
    // The trailers read as little endian for both input orders.
    EXPECT_EQ(ReadLE(&d[4], 4), 1u);
    EXPECT_EQ(ReadLE(&d[8], 4), 4u);
    EXPECT_EQ(ReadLE(&d[16], 4), 2u);

    d = Chunks({4, 4}, big);
    ASSERT_TRUE(NormalizeChunkTrailers(d.data(), d.size(), big, true, leading));
    // Detaching leaves the last chunk: the 4 data bytes and 8 trailer bytes of the first one lead,
    // and its trailer at 4 to 11 is zeroed.
    EXPECT_EQ(leading, 12u);
    for (size_t i = 4; i < 12; ++i)
      EXPECT_EQ(d[i], 0) << i;
    EXPECT_EQ(ReadLE(&d[16], 4), 2u);
    EXPECT_EQ(ReadLE(&d[20], 4), 4u);
  }
}

TEST(ChunkTrailers, BrokenListsChangeNothing)
{
  uint64_t leading = 7;
  EXPECT_TRUE(NormalizeChunkTrailers(nullptr, 0, true, false, leading));
  EXPECT_EQ(leading, 0u);
  struct Case
  {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> tooLong = Chunks({4}, true);
  // The trailer of this 12-byte list starts at 4, so only 4 data bytes exist for a length of 5.
  WriteBE(&tooLong[8], 5, 4);
  std::vector<uint8_t> wraps = Chunks({4}, true);
  WriteBE(&wraps[8], 0xFFFFFFFC, 4); // L + 8 wraps in 32 bits
  std::vector<uint8_t> rest = Chunks({4}, true);
  // After the 12-byte chunk 3 bytes remain, too few for another 8-byte trailer.
  rest.insert(rest.begin(), 3, 0);
  const Case cases[] = {{"5 bytes", std::vector<uint8_t>(5)},
                        {"length beyond the start", tooLong},
                        {"length 0xFFFFFFFC", wraps},
                        {"3 bytes left", rest}};
  for (const Case& c : cases) {
    std::vector<uint8_t> d = c.bytes;
    leading = 7;
    EXPECT_FALSE(NormalizeChunkTrailers(d.data(), d.size(), true, false, leading)) << c.what;
    EXPECT_EQ(d, c.bytes) << c.what;
    EXPECT_EQ(leading, 7u) << c.what;
  }
}

TEST(ChunkTrailers, FuzzedTrailersOfEverySize)
{
  uint64_t state = 12345;
  auto next = [&] {
    // A fixed start value and wrapping 64-bit arithmetic give the same bytes on each run; the
    // shift keeps the better mixed high bits.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  };
  for (size_t n = 0; n <= 1025; ++n) {
    for (int round = 0; round < 4; ++round) {
      // Exactly n bytes, so that a memory checker sees a read past the end; n = 0 still gets one
      // byte.
      std::unique_ptr<uint8_t[]> d(new uint8_t[n ? n : 1]);
      for (size_t i = 0; i < n; ++i)
        d[i] = static_cast<uint8_t>(next());
      if (n >= 8 && round % 2) // a plausible last trailer
        WriteBE(d.get() + n - 4, next() % n, 4);
      std::vector<ChunkTrailer> chunks;
      uint64_t leading = 0;
      if (WalkChunkTrailers(d.get(), n, round < 2, round == 3, chunks, leading)) {
        // An accepted list must account for the whole input: leading bytes plus length + 8 for
        // each chunk add up to n, as in 0 + 12 + 12 = 24.
        uint64_t covered = leading;
        for (const ChunkTrailer& c : chunks) {
          covered += c.length + 8;
          EXPECT_LE(c.dataOffset + c.length + 8, n);
        }
        EXPECT_EQ(covered, n);
      }
    }
  }
}
