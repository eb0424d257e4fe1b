#pragma once
// The trailer layout of GigE Vision and USB3 Vision chunk data: the bytes are covered by chunks,
// each its data followed by an 8-byte trailer (32-bit chunk ID, then the 32-bit data length L), so
// the chunks are found from the end of the bytes towards their start.

#include <GenApi/ChunkAdapter.h>

#include <cstdint>
#include <vector>

namespace GenApi {
namespace impl {

/// The chunks of the bytes in memory order. Raises RuntimeException "Invalid <layout> chunk data
/// layout: ..." when the trailers do not cover the bytes exactly.
std::vector<SingleChunkData_t> parseChunkTrailers(const uint8_t* data, int64_t length, bool bigEndian,
                                                  const char* layout);

} // namespace impl
} // namespace GenApi
