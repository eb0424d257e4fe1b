// The chunk data behind the image data of a buffer, GigE Vision style: each
// chunk's data followed by a big-endian trailer of chunk id and length, so
// that a reader walks the buffer from its end. Fields inside the chunks are
// in host order. The chunks, their sizes and the field offsets are those of
// <registers/chunk_layout.h>, generated with the device's description
// document. The writer owns no memory and allocates nothing.
#pragma once

#include <registers/chunk_layout.h>

#include <cstdint>

namespace GenTLCore {
namespace qz_depth_engine {

// Writes the trailer of the image data (id and length A big-endian at A, A
// being the used size rounded up to a multiple of 4; the bytes in between are
// not written) and returns A + 8. Throws std::invalid_argument "Not enough
// size to add data chunk header" when A + 8 exceeds the memory.
uint64_t writeDataChunkHeader(uint8_t* memory, uint64_t usedSize, uint64_t memorySize, uint32_t chunkId);

// One chunk of fixed-size entries inside the buffer memory.
class ChunkArray
{
public:
  ChunkArray() = default;

  // Places count entries at memory + offset, zeroes them and writes their
  // trailer behind them; returns the offset behind the trailer. Throws
  // std::invalid_argument "Not enough size to add chunk" (the array reset,
  // nothing written) when they do not fit.
  uint64_t place(uint8_t* memory, uint64_t offset, uint64_t memorySize, uint32_t chunkId, uint64_t entrySize,
                 int32_t count);
  // A field of an entry; a field outside the placed entries is not written.
  void setInt32(int32_t entry, uint64_t offset, int32_t value);
  void setInt64(int32_t entry, uint64_t offset, int64_t value);
  void setFloat32(int32_t entry, uint64_t offset, float value);
  void reset();

private:
  void set(int32_t entry, uint64_t offset, const void* value, uint64_t bytes);

  uint8_t* m_entries = nullptr;
  uint64_t m_entrySize = 0;
  int32_t m_count = 0;
};

class ChunkDataWriter
{
public:
  // Lays out the image data trailer and the three chunks behind usedSize
  // bytes of image data; returns the total used size (the rounded size +
  // getReservedSize()). Throws as writeDataChunkHeader and ChunkArray::place.
  uint64_t layout(uint8_t* memory, uint64_t usedSize, uint64_t memorySize);
  // kind 1 frame information, 2 Scan3d information, 3 image information;
  // any other kind writes nothing.
  void setInt32(int kind, int32_t entry, uint64_t offset, int32_t value);
  void setInt64(int kind, int32_t entry, uint64_t offset, int64_t value);
  void setFloat32(int kind, int32_t entry, uint64_t offset, float value);
  void reset();
  static uint64_t getReservedSize() { return ChunkLayout::kReservedSize; }

  // Chunk id of the image data.
  static constexpr uint32_t kImageDataChunkId = 250;

private:
  ChunkArray* array(int kind);

  ChunkArray m_frameInfo;
  ChunkArray m_imageInfo;
  ChunkArray m_scan3dInfo;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
