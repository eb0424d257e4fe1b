/*
 * Turns the settings of a frame into byte offsets and fills a buffer by them. MakeFrameLayout lays
 * parts or chunks end to end and adds up the total; WriteFrame then walks that layout, so both
 * must count a chunk as its data plus 8 bytes. Nothing is kept between calls: the same layout,
 * frame number and values give the same bytes.
 */
#include "frame_layout.h"

#include <GenTL/GenTL.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace simcam {
namespace {

// Writes byte by byte, so neither the host's byte order nor the alignment of `at` matters.
// 0x4e0000 becomes 00 4E 00 00 in big-endian and 00 00 4E 00 in little-endian order.
void Put32(uint8_t* at, uint32_t v, bool bigEndian)
{
  for (int i = 0; i < 4; ++i)
    at[bigEndian ? 3 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

void Put64(uint8_t* at, uint64_t v, bool bigEndian)
{
  for (int i = 0; i < 8; ++i)
    at[bigEndian ? 7 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t DataType(uint64_t format)
{
  return format == 0x010800C6 ? static_cast<uint32_t>(GenTL::PART_DATATYPE_CONFIDENCE_MAP)
                              : static_cast<uint32_t>(GenTL::PART_DATATYPE_2D_IMAGE);
}

void WritePixels(uint8_t* out, size_t room, const PartGeometry& g, uint64_t frame)
{
  const size_t row = RowBytes(g.format, g.width);
  for (size_t y = 0; y < g.height; ++y) {
    for (size_t b = 0; b < row; ++b) {
      const size_t at = y * row + b;
      // Bytes are written in rising order, so the first one past the room ends the picture; a
      // short buffer holds its beginning.
      if (at >= room)
        return;
      uint64_t v;
      if (g.format == 0x02180014) { // RGB8
        const size_t x = b / 3;
        // Pixel (2, 1) of frame 5 gets the bytes 7, 6 and 3.
        v = b % 3 == 0 ? x + frame : b % 3 == 1 ? y + frame : x + y;
      } else if (row == g.width) {
        // One byte per pixel, so b is x. At x 10, y 3 and frame 250 the sum is 266, stored as 10.
        v = b + 2 * y + frame;
      } else {
        v = at + frame;
      }
      out[at] = static_cast<uint8_t>(v);
    }
  }
}

} // namespace

// The grouped formats count whole groups of four pixels: a YCbCr411_8 row of width 10 has two
// groups, 12 bytes. The others take the bits per pixel from bits 16 to 23 of the format and round
// the row up to a byte. Format 0 gives 0 bytes, so an unknown format name leads to an empty part.
size_t RowBytes(uint64_t format, size_t width)
{
  switch (format) {
  case 0x020C005A: return width / 4 * 6; // YCbCr411_8
  case 0x0210003B:
  case 0x02100032: return width / 4 * 8; // YCbCr422_8, YUV422_8
  default: return (width * static_cast<size_t>((format >> 16) & 0xff) + 7) / 8;
  }
}

uint64_t FormatByName(const std::string& name)
{
  static const std::map<std::string, uint64_t> formats = {
    {"Mono8", 0x01080001},      {"Confidence8", 0x010800C6}, {"Coord3D_C16", 0x011000B8},
    {"Error8", 0x81080001},     {"BayerGR8", 0x01080008},    {"BayerRG8", 0x01080009},
    {"BayerGB8", 0x0108000A},   {"BayerBG8", 0x0108000B},    {"RGB8", 0x02180014},
    {"YCbCr411_8", 0x020C005A}, {"YCbCr422_8", 0x0210003B},  {"YUV422_8", 0x02100032}};
  auto it = formats.find(name);
  return it == formats.end() ? 0 : it->second;
}

FrameLayout MakeFrameLayout(const FrameGeometry& g)
{
  FrameLayout l;
  auto imagePart = [](const PartGeometry& p, size_t offset) {
    PartLayout part;
    part.geometry = p;
    part.offset = offset;
    part.size = RowBytes(p.format, p.width) * p.height;
    part.dataType = DataType(p.format);
    return part;
  };
  if (g.payload == "multipart") {
    l.payloadType = GenTL::PAYLOAD_TYPE_MULTI_PART;
    for (PartGeometry p : g.parts) {
      // One missing size replaces both by the image's. The loop works on a copy, so the caller's
      // geometry stays unchanged.
      if (p.width == 0 || p.height == 0) {
        p.width = g.image.width;
        p.height = g.image.height;
      }
      l.parts.push_back(imagePart(p, l.total));
      l.total += l.parts.back().size;
    }
    return l;
  }
  if (g.payload == "image") {
    l.payloadType = GenTL::PAYLOAD_TYPE_IMAGE;
    l.parts.push_back(imagePart(g.image, 0));
    l.total = l.parts.back().size;
    return l;
  }
  // Chunk data: every chunk is its data followed by its 8-byte trailer.
  l.payloadType = g.payload == "chunkonly" ? GenTL::PAYLOAD_TYPE_CHUNK_ONLY : GenTL::PAYLOAD_TYPE_CHUNK_DATA;
  if (g.payload == "chunk") {
    l.parts.push_back(imagePart(g.image, 0));
    // The image is listed as a part and as a chunk over the same bytes. With 100 image bytes and
    // one chunk of 16, the trailers are at 100 and 124, the second data at 108, and the total is
    // 132.
    l.chunks.push_back({kImageChunkId, 0, l.parts.back().size});
    l.total = l.parts.back().size + 8;
  }
  for (const auto& c : g.chunks) {
    l.chunks.push_back({c.first, l.total, static_cast<size_t>(c.second)});
    l.total += static_cast<size_t>(c.second) + 8;
  }
  return l;
}

void WriteFrame(uint8_t* buffer, size_t room, const FrameLayout& layout, uint64_t frame,
                const std::vector<std::vector<uint64_t>>& chunkValues, bool bigEndianChunks)
{
  for (const PartLayout& p : layout.parts)
    if (p.offset < room)
      WritePixels(buffer + p.offset, std::min(room - p.offset, p.size), p.geometry, frame);
  // Counts the chunks other than the image, which has no entry in `chunkValues`.
  size_t values = 0;
  for (const ChunkLayout& c : layout.chunks) {
    // A chunk that does not fit with its trailer is left out whole, and so are those after it, as
    // offsets only rise.
    if (c.offset + c.size + 8 > room)
      break;
    if (c.id != kImageChunkId) {
      // Zeroed first, so bytes that no value covers do not show an earlier frame's data.
      std::memset(buffer + c.offset, 0, c.size);
      if (values < chunkValues.size())
        for (size_t i = 0; i < chunkValues[values].size() && 8 * i + 8 <= c.size; ++i)
          Put64(buffer + c.offset + 8 * i, chunkValues[values][i], bigEndianChunks);
      ++values;
    }
    // The trailer follows the data, ID first and then length, so a reader starts at the end of the
    // payload and steps backwards by the lengths.
    Put32(buffer + c.offset + c.size, c.id, bigEndianChunks);
    Put32(buffer + c.offset + c.size + 4, static_cast<uint32_t>(c.size), bigEndianChunks);
  }
}

} // namespace simcam
