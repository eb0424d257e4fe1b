// The GenDC reader. Every field is read through an offset that was checked
// against the first segment with overflow-safe arithmetic; no pointer is formed
// before its range is known to lie inside the memory.
#include <gentlcore/os/byte_order.h>
#include <gentlcore/chunks/gendc.h>

#include <algorithm>

namespace GenTLCore {

// Compares the addresses as integers, since ordering pointers into unrelated objects is not
// defined portably. The test o <= i must come first so that i - o cannot wrap. For an outer range
// of 256 bytes, an inner one starting at 240 fits with 16 bytes but not with 17.
bool IsRangeInside(const void* inner, uint64_t innerSize, const void* outer, uint64_t outerSize)
{
  if (!inner || !outer)
    return false;
  const auto i = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(inner));
  const auto o = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(outer));
  return o <= i && FitsWithin(i - o, innerSize, outerSize);
}

// The whole container lies in one block here, so ResolveData places part data by dataOffset.
GenDCContainerView::GenDCContainerView(const BufferSegment& segment) : m_segments{segment}, m_singleSegment(true)
{
  Parse();
}

// Each segment holds one flow, and ResolveData picks it by flowId. This holds even for a list with
// one entry.
GenDCContainerView::GenDCContainerView(const std::vector<BufferSegment>& segments)
    : m_segments(segments), m_singleSegment(false)
{
  // Parse and ParsePart call front(), which needs at least one element.
  if (m_segments.empty())
    m_segments.push_back(BufferSegment());
  Parse();
}

// Reads the descriptor from the first segment into a local result and publishes it just at the
// end. Any early return therefore leaves an empty descriptor rather than a half-filled one.
void GenDCContainerView::Parse()
{
  const uint8_t* base = m_segments.front().base;
  const uint64_t size = m_segments.front().size;
  m_descriptor = GenDCDescriptor();
  if (!base || size < kGenDCContainerHeaderSize)
    return;
  if (ReadLE(base, 4) != kGenDCSignature || ReadLE(base + 8, 2) != kGenDCContainerHeader)
    return;
  const uint64_t descriptorSize = ReadLE(base + 48, 4);
  const uint64_t componentCount = ReadLE(base + 52, 4);
  // The count has four bytes, so 8 * componentCount cannot overflow. The table is checked here
  // once, before the loop reads its entries.
  if (descriptorSize > size || !FitsWithin(kGenDCContainerHeaderSize, 8 * componentCount, size))
    return;

  GenDCDescriptor result;
  for (uint64_t i = 0; i < componentCount; ++i) {
    const uint64_t c = ReadLE(base + kGenDCContainerHeaderSize + 8 * i, 8);
    if (!FitsWithin(c, kGenDCComponentHeaderSize, size) || ReadLE(base + c, 2) != kGenDCComponentHeader)
      return;
    const uint8_t* h = base + c;
    GenDCComponent component;
    component.groupId = static_cast<uint16_t>(ReadLE(h + 10, 2));
    component.sourceId = static_cast<uint16_t>(ReadLE(h + 12, 2));
    component.regionId = static_cast<uint16_t>(ReadLE(h + 14, 2));
    component.regionOffsetX = static_cast<uint32_t>(ReadLE(h + 16, 4));
    component.regionOffsetY = static_cast<uint32_t>(ReadLE(h + 20, 4));
    component.timestamp = ReadLE(h + 24, 8);
    component.typeId = ReadLE(h + 32, 8);
    component.format = static_cast<uint32_t>(ReadLE(h + 40, 4));
    const uint64_t partCount = ReadLE(h + 46, 2);
    // A component without parts is dropped, so an index into the result can differ from the index
    // in the offset table.
    if (partCount == 0)
      continue;
    if (!FitsWithin(c + kGenDCComponentHeaderSize, 8 * partCount, size))
      return;
    for (uint64_t j = 0; j < partCount; ++j) {
      GenDCPart part;
      // One bad part header rejects the whole container.
      if (!ParsePart(ReadLE(h + kGenDCComponentHeaderSize + 8 * j, 8), part))
        return;
      component.parts.push_back(part);
    }
    result.components.push_back(std::move(component));
  }
  result.valid = true;
  result.descriptorSize = static_cast<uint32_t>(descriptorSize);
  m_descriptor = std::move(result);
}

// Reads one part header at offset p from the container start. False means a malformed header; data
// lying outside the memory is no failure and is just marked by ResolveData.
bool GenDCContainerView::ParsePart(uint64_t p, GenDCPart& part) const
{
  const uint8_t* base = m_segments.front().base;
  const uint64_t size = m_segments.front().size;
  if (!FitsWithin(p, kGenDCPartCommonSize, size))
    return false;
  const uint8_t* h = base + p;
  part.headerType = static_cast<uint16_t>(ReadLE(h, 2));
  // Other types within this range are accepted with the common fields alone; chunk parts too take
  // no dimensions from the header.
  if (part.headerType < 0x4000 || part.headerType > 0x4FFF)
    return false;
  const uint64_t headerSize = ReadLE(h + 4, 4);
  part.format = static_cast<uint32_t>(ReadLE(h + 8, 4));
  part.flowId = static_cast<uint16_t>(ReadLE(h + 14, 2));
  part.flowOffset = ReadLE(h + 16, 8);
  part.dataSize = ReadLE(h + 24, 8);
  part.dataOffset = ReadLE(h + 32, 8);
  if (part.headerType == kGenDCPart1D) {
    // Both tests are needed: the memory must hold the longer header, and the header must itself
    // claim to be that long.
    if (!FitsWithin(p, 64, size) || headerSize < 64)
      return false;
    part.sizeX = 1;
    part.sizeY = static_cast<uint32_t>(ReadLE(h + 40, 8));
  } else if (part.headerType == kGenDCPart2D) {
    if (!FitsWithin(p, 56, size) || headerSize < 56)
      return false;
    part.sizeX = static_cast<uint32_t>(ReadLE(h + 40, 4));
    part.sizeY = static_cast<uint32_t>(ReadLE(h + 44, 4));
    part.paddingX = static_cast<uint16_t>(ReadLE(h + 48, 2));
  }
  ResolveData(part);
  return true;
}

// Turns the part's offsets into an address. A part with flowId 2 and flowOffset 64 lies 64 bytes
// into segment 2, or at dataOffset in the only block in single-segment mode.
void GenDCContainerView::ResolveData(GenDCPart& part) const
{
  const BufferSegment* block = nullptr;
  uint64_t offset = 0;
  if (m_singleSegment) {
    block = &m_segments.front();
    offset = part.dataOffset;
  } else if (part.flowId < m_segments.size()) {
    block = &m_segments[part.flowId];
    offset = part.flowOffset;
  }
  if (!block) {
    part.dataAddress = nullptr;
    part.resolvedSize = 0;
    part.outside = true;
    return;
  }
  part.resolvedSize = part.dataSize;
  // The address is formed just when the full data range fits. Otherwise it stays null, while
  // resolvedSize still holds the declared size.
  part.outside = !block->base || !FitsWithin(offset, part.dataSize, block->size);
  part.dataAddress = part.outside ? nullptr : block->base + offset;
}

// Returns the furthest end of descriptor and part data, or 0 for an invalid container. A
// descriptor of 400 bytes with a part at 1024 of 2048 bytes gives 3072.
uint64_t GenDCContainerView::GetContainerSize() const
{
  if (!m_descriptor.valid)
    return 0;
  uint64_t size = m_descriptor.descriptorSize;
  for (const GenDCComponent& c : m_descriptor.components)
    for (const GenDCPart& p : c.parts)
      size = std::max(size, SaturatingAdd(p.dataOffset, p.dataSize));
  return size;
}

// The copies include parts marked outside, whose dataAddress is null, so test that before reading.
// The other addresses point into the segments, which must stay alive as long as they are used.
std::vector<GenDCPart> GenDCContainerView::GetChunkParts() const
{
  std::vector<GenDCPart> chunks;
  for (const GenDCComponent& c : m_descriptor.components)
    for (const GenDCPart& p : c.parts)
      if (p.headerType == kGenDCPartChunk)
        chunks.push_back(p);
  return chunks;
}

} // namespace GenTLCore
