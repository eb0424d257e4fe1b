/*
 * Lays out chunk data behind the image in a caller's buffer and fills in its fields.
 * ChunkDataWriter::layout() writes the image trailer, then places each chunk of the layout table
 * where the previous trailer ended. Each ChunkArray then keeps a pointer into that buffer, through
 * which the setters write, so the buffer must stay valid until reset() or the next layout().
 * Setters called before a layout write nothing.
 */
#include "chunk_data_writer.h"

#include <gentlcore/os/byte_order.h>

#include <cstring>
#include <stdexcept>

namespace GenTLCore {
namespace qz_depth_engine {

uint64_t writeDataChunkHeader(uint8_t* memory, uint64_t usedSize, uint64_t memorySize, uint32_t chunkId)
{
  // Sizes are compared with the room left, so that no sum wraps around.
  if (memorySize < 8 || usedSize > memorySize - 8)
    throw std::invalid_argument("Not enough size to add data chunk header");
  // Rounding can pass the limit the first check allowed, hence the second: with 50 bytes of
  // memory, 41 used is within 42, but 44 is not. With 52 bytes it fits and 52 is returned.
  const uint64_t aligned = (usedSize + 3) & ~uint64_t{3};
  if (aligned > memorySize - 8)
    throw std::invalid_argument("Not enough size to add data chunk header");
  WriteBE(memory + aligned, chunkId, 4);
  WriteBE(memory + aligned + 4, aligned, 4);
  return aligned + 8;
}

uint64_t ChunkArray::place(uint8_t* memory, uint64_t offset, uint64_t memorySize, uint32_t chunkId,
                           uint64_t entrySize, int32_t count)
{
  // Done first, so that a failure leaves no pointer to an earlier buffer.
  reset();
  const uint64_t n = count > 0 ? static_cast<uint64_t>(count) : 0;
  // Dividing the room avoids a product that could wrap. With 48 bytes left, five entries of 8
  // leave exactly the 8 for the trailer; six leave none and throw.
  if (offset > memorySize || (entrySize != 0 && n > (memorySize - offset) / entrySize) ||
      memorySize - offset - n * entrySize < 8)
    throw std::invalid_argument("Not enough size to add chunk");
  const uint64_t bytes = n * entrySize;
  m_entries = memory + offset;
  m_entrySize = entrySize;
  m_count = static_cast<int32_t>(n);
  // Fields that are not set later read as 0.
  std::memset(m_entries, 0, bytes);
  WriteBE(m_entries + bytes, chunkId, 4);
  WriteBE(m_entries + bytes + 4, bytes, 4);
  return offset + bytes + 8;
}

void ChunkArray::set(int32_t entry, uint64_t offset, const void* value, uint64_t bytes)
{
  // The offset is checked first so that the subtraction cannot wrap; a field must end within its
  // entry.
  if (!m_entries || entry < 0 || entry >= m_count || offset > m_entrySize || bytes > m_entrySize - offset)
    return;
  // Copied bytewise, as a field need not be aligned in the buffer.
  std::memcpy(m_entries + static_cast<uint64_t>(entry) * m_entrySize + offset, value, bytes);
}

void ChunkArray::setInt32(int32_t entry, uint64_t offset, int32_t value) { set(entry, offset, &value, 4); }
void ChunkArray::setInt64(int32_t entry, uint64_t offset, int64_t value) { set(entry, offset, &value, 8); }
void ChunkArray::setFloat32(int32_t entry, uint64_t offset, float value) { set(entry, offset, &value, 4); }

void ChunkArray::reset()
{
  m_entries = nullptr;
  m_entrySize = 0;
  m_count = 0;
}

ChunkArray* ChunkDataWriter::array(int kind)
{
  switch (kind) {
  case ChunkLayout::kChunkFrameInfoKind: return &m_frameInfo;
  case ChunkLayout::kChunkScan3dInfoKind: return &m_scan3dInfo;
  case ChunkLayout::kChunkImageInfoKind: return &m_imageInfo;
  default: return nullptr;
  }
}

uint64_t ChunkDataWriter::layout(uint8_t* memory, uint64_t usedSize, uint64_t memorySize)
{
  uint64_t offset = writeDataChunkHeader(memory, usedSize, memorySize, kImageDataChunkId);
  // The result of array() is used unchecked, so each kind in the table needs a case there.
  for (const ChunkLayout::Chunk& c : ChunkLayout::kChunks)
    offset = array(c.kind)->place(memory, offset, memorySize, c.id, c.entryBytes, static_cast<int32_t>(c.entries));
  return offset;
}

void ChunkDataWriter::setInt32(int kind, int32_t entry, uint64_t offset, int32_t value)
{
  if (ChunkArray* a = array(kind))
    a->setInt32(entry, offset, value);
}

void ChunkDataWriter::setInt64(int kind, int32_t entry, uint64_t offset, int64_t value)
{
  if (ChunkArray* a = array(kind))
    a->setInt64(entry, offset, value);
}

void ChunkDataWriter::setFloat32(int kind, int32_t entry, uint64_t offset, float value)
{
  if (ChunkArray* a = array(kind))
    a->setFloat32(entry, offset, value);
}

void ChunkDataWriter::reset()
{
  m_frameInfo.reset();
  m_imageInfo.reset();
  m_scan3dInfo.reset();
}

} // namespace qz_depth_engine
} // namespace GenTLCore
