// Chunk lists in the trailer layout: each chunk is its data followed by an
// 8-byte trailer (32-bit chunk ID, then the 32-bit data length L), so the list
// is read from the end of its bytes towards their start.
#pragma once

#include <cstdint>
#include <vector>

namespace GenTLCore {

struct ChunkTrailer
{
  uint64_t trailerOffset = 0; // of the trailer's first byte
  uint32_t id = 0;
  uint64_t dataOffset = 0;
  uint64_t length = 0; // L, the data bytes before the trailer
};

// Walks `length` bytes at `data` from the last chunk to the first (lengths
// in 64-bit arithmetic, never reading outside the bytes). True when the chunks
// cover the bytes exactly; `chunks` then lists them from last to first. With
// `detachLeading`, a first chunk that reaches the start is not listed and its
// size goes to `leadingSize`.
bool WalkChunkTrailers(const uint8_t* data, uint64_t length, bool bigEndian, bool detachLeading,
                       std::vector<ChunkTrailer>& chunks, uint64_t& leadingSize);

// Brings a chunk list into little-endian byte order in place. With `detach`
// the first chunk in memory is cut off: its trailer is zeroed and its size
// answered in `leadingSize`. False (bytes unchanged, leadingSize not written)
// when the lengths do not add up to `length`.
bool NormalizeChunkTrailers(uint8_t* data, uint64_t length, bool bigEndian, bool detach, uint64_t& leadingSize);

} // namespace GenTLCore
