// The GenDC writer: container header and component offset table, then for
// each component its header, its part offset table and its part headers.
#include <gentlcore/os/byte_order.h>
#include <gentlcore/chunks/gendc.h>

#include <algorithm>

namespace GenTLCore {
namespace {

// WritePartHeader advances by this size and also stores it in the header, so it must cover the
// fields written for the type. ParsePart refuses 1D headers under 64 bytes and 2D headers under
// 56.
uint64_t PartHeaderSize(uint16_t type)
{
  if (type == kGenDCPartChunk || type == kGenDCPart1D)
    return 64;
  if (type == kGenDCPart2D)
    return 56;
  return kGenDCPartCommonSize;
}

} // namespace

// The ids stay in force until the next call: NewComponent copies them into each later component,
// while components already added keep theirs.
void GenDCDescriptorBuilder::SetComponentIds(uint16_t groupId, uint16_t sourceId, uint16_t regionId)
{
  m_groupId = groupId;
  m_sourceId = sourceId;
  m_regionId = regionId;
}

// Moves the flow 0 parts added so far. Both offsets move together because ResolveData uses
// dataOffset for a single segment and flowOffset for separate ones. With a delta of 16, offsets
// 100 and 100 become 116 and 116.
void GenDCDescriptorBuilder::ShiftFlowZero(uint64_t delta)
{
  for (GenDCComponent& c : m_components)
    for (GenDCPart& p : c.parts)
      if (p.flowId == 0) {
        p.dataOffset += delta;
        p.flowOffset += delta;
      }
}

// With a null t nothing is written and just the size is returned, so the same code serves for
// measuring and for writing. The offset o counts from the start of the container.
uint64_t GenDCDescriptorBuilder::WritePartHeader(uint8_t* t, uint64_t o, const GenDCPart& part)
{
  const uint64_t size = PartHeaderSize(part.headerType);
  if (!t)
    return size;
  uint8_t* h = t + o;
  WriteLE(h, part.headerType, 2);
  WriteLE(h + 2, 0, 2);
  WriteLE(h + 4, size, 4);
  WriteLE(h + 8, part.format, 4);
  // Bytes 12 and 13 are not written here and keep the zeroes that Serialize put there.
  WriteLE(h + 14, part.flowId, 2);
  WriteLE(h + 16, part.flowOffset, 8);
  WriteLE(h + 24, part.dataSize, 8);
  WriteLE(h + 32, part.dataOffset, 8);
  // The one-dimensional layouts store no sizeX and give sizeY eight bytes; for 1D parts the reader
  // sets sizeX to 1 itself.
  if (part.headerType == kGenDCPartChunk || part.headerType == kGenDCPart1D) {
    WriteLE(h + 40, part.sizeY, 8);
    WriteLE(h + 48, 0, 2);
  } else if (part.headerType == kGenDCPart2D) {
    WriteLE(h + 40, part.sizeX, 4);
    WriteLE(h + 44, part.sizeY, 4);
    WriteLE(h + 48, part.paddingX, 2);
    WriteLE(h + 50, 0, 2);
  }
  return size;
}

// Lays out the header, a table of 8-byte part offsets and then the part headers, and returns their
// total length. With two 2D parts the table takes 16 bytes and the second part header starts 56
// bytes after the first.
uint64_t GenDCDescriptorBuilder::WriteComponent(uint8_t* t, uint64_t o, const GenDCComponent& component)
{
  const uint64_t m = component.parts.size();
  uint64_t position = o + kGenDCComponentHeaderSize + 8 * m;
  for (uint64_t j = 0; j < m; ++j) {
    // The entry counts from the container start, not from the component, because ParsePart adds it
    // to the segment base.
    if (t)
      WriteLE(t + o + kGenDCComponentHeaderSize + 8 * j, position, 8);
    position += WritePartHeader(t, position, component.parts[j]);
  }
  if (t) {
    uint8_t* h = t + o;
    WriteLE(h, kGenDCComponentHeader, 2);
    WriteLE(h + 2, 0, 2);
    // This size covers the header and its offset table but not the part headers behind them.
    WriteLE(h + 4, kGenDCComponentHeaderSize + 8 * m, 4);
    WriteLE(h + 10, component.groupId, 2);
    WriteLE(h + 12, component.sourceId, 2);
    WriteLE(h + 14, component.regionId, 2);
    WriteLE(h + 16, component.regionOffsetX, 4);
    WriteLE(h + 20, component.regionOffsetY, 4);
    WriteLE(h + 24, component.timestamp, 8);
    WriteLE(h + 32, component.typeId, 8);
    WriteLE(h + 40, component.format, 4);
    WriteLE(h + 46, m & 0xFFFF, 2);
  }
  return position - o;
}

// Returns 0 when there are no parts. The flag is needed because 0 is also a legal offset and
// cannot mark "none seen yet".
uint64_t GenDCDescriptorBuilder::GetMinDataOffset() const
{
  bool any = false;
  uint64_t lowest = 0;
  for (const GenDCComponent& c : m_components)
    for (const GenDCPart& p : c.parts) {
      lowest = any ? std::min(lowest, p.dataOffset) : p.dataOffset;
      any = true;
    }
  return lowest;
}

uint64_t GenDCDescriptorBuilder::GetMaxDataEnd() const
{
  uint64_t highest = 0;
  for (const GenDCComponent& c : m_components)
    for (const GenDCPart& p : c.parts)
      highest = std::max(highest, SaturatingAdd(p.dataOffset, p.dataSize));
  return highest;
}

// Walks the components once, with or without a target, and returns the descriptor length. There is
// no bounds check, so a non-null t must have room for the length that a null t yields.
uint64_t GenDCDescriptorBuilder::Write(uint8_t* t) const
{
  const uint64_t n = m_components.size();
  uint64_t position = kGenDCContainerHeaderSize + 8 * n;
  for (uint64_t i = 0; i < n; ++i) {
    if (t)
      WriteLE(t + kGenDCContainerHeaderSize + 8 * i, position, 8);
    position += WriteComponent(t, position, m_components[i]);
  }
  if (t) {
    const uint64_t minOffset = GetMinDataOffset();
    WriteLE(t, kGenDCSignature, 4);
    t[4] = 1;
    t[5] = 0;
    t[6] = 0;
    WriteLE(t + 8, kGenDCContainerHeader, 2);
    WriteLE(t + 10, m_flags, 2);
    WriteLE(t + 12, kGenDCContainerHeaderSize + 8 * n, 4);
    WriteLE(t + 16, m_id, 8);
    WriteLE(t + 24, m_variableFields, 2);
    // The data size is the span from the lowest offset to the highest end, gaps included: parts at
    // 1000 with 500 bytes and at 2000 with 100 bytes give offset 1000 and size 1100.
    WriteLE(t + 32, GetMaxDataEnd() - minOffset, 8);
    WriteLE(t + 40, minOffset, 8);
    WriteLE(t + 48, position, 4);
    WriteLE(t + 52, n, 4);
  }
  return position;
}

// The zero fill matters because Write skips some header bytes and relies on them being zero
// already.
std::vector<uint8_t> GenDCDescriptorBuilder::Serialize() const
{
  std::vector<uint8_t> bytes(static_cast<size_t>(GetDescriptorSize()), 0);
  Write(bytes.data());
  return bytes;
}

// Builds a 16-byte header followed by one 8-byte size per flow, so three flows give 40 bytes.
std::vector<uint8_t> BuildFlowTable(const std::vector<uint64_t>& flowSizes)
{
  const uint64_t n = flowSizes.size();
  std::vector<uint8_t> table(static_cast<size_t>(16 + 8 * n), 0);
  WriteLE(table.data(), kGenDCFlowTableHeader, 4);
  WriteLE(table.data() + 4, 16 + 8 * n, 4);
  WriteLE(table.data() + 8, 1, 4);
  WriteLE(table.data() + 12, n, 4);
  for (uint64_t i = 0; i < n; ++i)
    WriteLE(table.data() + 16 + 8 * i, flowSizes[i], 8);
  return table;
}

// An empty result means a short, foreign or truncated table, but also a valid table with no flows;
// callers cannot tell these apart.
std::vector<uint64_t> ParseFlowTable(const std::vector<uint8_t>& bytes)
{
  if (bytes.size() < 16 || ReadLE(bytes.data(), 2) != kGenDCFlowTableHeader)
    return {};
  const uint64_t n = ReadLE(bytes.data() + 12, 4);
  // The count comes from four bytes, so 8 * n cannot overflow 64 bits. Checking before the
  // allocation keeps a false count from reserving more than the bytes can back.
  if (!FitsWithin(16, 8 * n, bytes.size()))
    return {};
  std::vector<uint64_t> sizes(static_cast<size_t>(n));
  for (uint64_t i = 0; i < n; ++i)
    sizes[i] = ReadLE(bytes.data() + 16 + 8 * i, 8);
  return sizes;
}

} // namespace GenTLCore
