/*
 * Splits a buffer into chunk records by walking its trailers from the end to the start. Each
 * trailer gives the length of the data before it, which leads to the end of the preceding chunk.
 * Leftover bytes or an oversized length raise, so no partial list is returned.
 */
#include "chunk/TrailerLayout.h"

#include <GenICam/GCException.h>

#include <algorithm>
#include <string>

namespace GenApi {
namespace impl {

namespace {

// The bytes 00 00 01 00 give 256 as big-endian and 65536 as little-endian.
uint32_t word(const uint8_t* p, bool bigEndian) {
    return bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                     : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

} // namespace

std::vector<SingleChunkData_t> parseChunkTrailers(const uint8_t* data, int64_t length, bool bigEndian,
                                                  const char* layout) {
    auto fail = [&](const std::string& what) {
        throw GenICam::RuntimeException(std::string("Invalid ") + layout + " chunk data layout: " + what);
    };
    if (length < 0) fail("negative length " + std::to_string(length));
    if (!data && length > 0) fail("no buffer");
    std::vector<SingleChunkData_t> chunks;
    uint64_t rest = static_cast<uint64_t>(length); // bytes before the chunks found so far
    while (rest > 0) {
        // Keeps rest - 8 from wrapping and the trailer reads inside the buffer.
        if (rest < 8) fail(std::to_string(rest) + " bytes at the start are no chunk");
        const uint64_t dataLength = word(data + rest - 4, bigEndian);
        if (dataLength > rest - 8)
            fail("the chunk ending at byte " + std::to_string(rest) + " claims " + std::to_string(dataLength) +
                 " data bytes, more than the " + std::to_string(rest - 8) + " before its trailer");
        SingleChunkData_t c;
        c.ChunkID = word(data + rest - 8, bigEndian);
        // With 28 bytes and a last length of 8, the data starts at 28 - 8 - 8 = 12; a length of 4
        // in the trailer ending at 12 then gives offset 0 and ends the loop.
        c.ChunkOffset = static_cast<ptrdiff_t>(rest - 8 - dataLength);
        c.ChunkLength = static_cast<size_t>(dataLength);
        chunks.push_back(c);
        // Falls by at least 8 each round, so empty chunks cannot stall the loop.
        rest = static_cast<uint64_t>(c.ChunkOffset);
    }
    std::reverse(chunks.begin(), chunks.end());
    return chunks;
}

} // namespace impl
} // namespace GenApi
