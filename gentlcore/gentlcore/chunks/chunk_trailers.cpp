/*
 * Reads a chunk list backwards, because each length stands behind its data, and normalises the
 * trailers in place. NormalizeChunkTrailers first has WalkChunkTrailers check the whole list and
 * collect the trailer offsets, and writes only after that, so a malformed list leaves the bytes
 * untouched.
 */
#include <gentlcore/chunks/chunk_trailers.h>

#include <gentlcore/os/byte_order.h>

#include <cstring>

namespace GenTLCore {

bool WalkChunkTrailers(const uint8_t* data, uint64_t length, bool bigEndian, bool detachLeading,
                       std::vector<ChunkTrailer>& chunks, uint64_t& leadingSize)
{
  leadingSize = 0;
  if (length > 0 && !data)
    return false;
  uint64_t remaining = length;
  while (remaining != 0) {
    if (remaining < 8)
      return false;
    const uint8_t* trailer = data + remaining - 8;
    ChunkTrailer c;
    c.trailerOffset = remaining - 8;
    c.id = static_cast<uint32_t>(bigEndian ? ReadBE(trailer, 4) : ReadLE(trailer, 4));
    c.length = bigEndian ? ReadBE(trailer + 4, 4) : ReadLE(trailer + 4, 4);
    const uint64_t span = c.length + 8; // 64-bit: a length near 2^32 does not wrap
    if (span > remaining)
      return false;
    if (span == remaining && detachLeading) {
      leadingSize = span;
      return true;
    }
    // With 20 bytes left and a length of 4, the span is 12, the data starts at 8 and 8 bytes
    // remain.
    c.dataOffset = remaining - span;
    chunks.push_back(c);
    remaining -= span;
  }
  return true;
}

bool NormalizeChunkTrailers(uint8_t* data, uint64_t length, bool bigEndian, bool detach, uint64_t& leadingSize)
{
  std::vector<ChunkTrailer> chunks;
  uint64_t leading = 0;
  if (!WalkChunkTrailers(data, length, bigEndian, detach, chunks, leading))
    return false;
  // Zero means nothing was detached, since a detached chunk spans at least its trailer's 8 bytes.
  if (leading != 0)
    std::memset(data + leading - 8, 0, 8);
  if (bigEndian)
    for (const ChunkTrailer& c : chunks) {
      WriteLE(data + c.trailerOffset, c.id, 4);
      WriteLE(data + c.trailerOffset + 4, c.length, 4);
    }
  leadingSize = leading;
  return true;
}

} // namespace GenTLCore
