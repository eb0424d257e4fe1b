// How a simulated camera lays out one frame in a buffer: single images,
// images with chunk data (GigE Vision: big-endian trailers, USB3 Vision and
// others: little-endian), chunk data alone, or several parts; and the
// deterministic pixels it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace simcam {

// The image chunk and the chunk of the values (camera_features.cpp).
constexpr uint32_t kImageChunkId = 0x4e0000;

struct PartGeometry
{
  uint64_t format = 0;
  size_t width = 0;
  size_t height = 0;
};

// What the camera's settings say about its frames.
struct FrameGeometry
{
  std::string payload = "image"; // image, chunk, chunkonly or multipart
  PartGeometry image;
  size_t offsetX = 0;
  size_t offsetY = 0;
  std::vector<PartGeometry> parts; // multipart: the parts (0 sizes: the image's)
  std::vector<std::pair<uint32_t, uint64_t>> chunks; // chunk ID and bytes of its values
  bool bigEndianChunks = false;
};

struct PartLayout
{
  PartGeometry geometry;
  size_t offset = 0;
  size_t size = 0;
  uint32_t dataType = 1; // GenTL PART_DATATYPE
};

struct ChunkLayout
{
  uint32_t id = 0;
  size_t offset = 0; // of the chunk's data
  size_t size = 0;
};

struct FrameLayout
{
  int32_t payloadType = 0; // GenTL PAYLOAD_TYPE
  std::vector<PartLayout> parts; // the image (one part) or the parts
  std::vector<ChunkLayout> chunks;
  size_t total = 0;
};

// Bytes of one row of pixels of a PFNC format.
size_t RowBytes(uint64_t format, size_t width);
// The PFNC value of a format name; 0 when unknown.
uint64_t FormatByName(const std::string& name);
FrameLayout MakeFrameLayout(const FrameGeometry& geometry);

// Writes frame `frame` into the first `room` bytes of `buffer`: pixel (x, y)
// of an 8-bit format is (x + 2y + frame) mod 256, RGB8 is (x + frame,
// y + frame, x + y), other formats count their bytes from the frame number.
// `chunkValues` holds the 8-byte values of each chunk in layout order.
void WriteFrame(uint8_t* buffer, size_t room, const FrameLayout& layout, uint64_t frame,
                const std::vector<std::vector<uint64_t>>& chunkValues, bool bigEndianChunks);

} // namespace simcam
