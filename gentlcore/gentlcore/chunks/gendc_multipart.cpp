// Flow selection and the component adders of the GenDC writer.
#include <gentlcore/chunks/gendc.h>
#include <gentlcore/stream/planar_pixel_formats.h>

namespace GenTLCore {
namespace {

constexpr uint64_t kMetadataTypeId = 0x8001;
constexpr uint32_t kData8 = 0x01080116;

} // namespace

// Turns sizes into start offsets by a running sum: sizes 100, 50 and 30 give bases 0, 100 and 150.
// The last size is not needed. The base selected earlier is not refreshed, so call SelectFlow
// afterwards; parts already added keep their offsets.
void GenDCDescriptorBuilder::SetFlowSizes(const std::vector<uint64_t>& sizes)
{
  std::vector<uint64_t> bases{0};
  // Writing the test as i + 1 < size keeps an empty list from wrapping around; it then leaves the
  // single base 0.
  for (size_t i = 0; i + 1 < sizes.size(); ++i)
    bases.push_back(bases.back() + sizes[i]);
  m_flowBases = std::move(bases);
}

// Chooses the flow that NewPart uses for the parts that follow. An unknown flow is refused without
// changing the selection, unless new flows are allowed.
bool GenDCDescriptorBuilder::SelectFlow(uint16_t flowId)
{
  if (flowId >= m_flowBases.size()) {
    if (!m_allowNewFlows)
      return false;
    // Flows created here, including skipped ids, start at base 0, so their dataOffset equals their
    // flowOffset.
    m_flowBases.resize(static_cast<size_t>(flowId) + 1, 0);
  }
  m_currentFlowId = flowId;
  m_currentFlowBase = m_flowBases[flowId];
  return true;
}

// Takes a snapshot of the current ids and timestamp, so these must be set before the component is
// added.
GenDCComponent GenDCDescriptorBuilder::NewComponent(uint64_t typeId, uint32_t format, uint32_t regionOffsetX,
                                                    uint32_t regionOffsetY) const
{
  GenDCComponent c;
  c.typeId = typeId;
  c.format = format;
  c.regionOffsetX = regionOffsetX;
  c.regionOffsetY = regionOffsetY;
  c.groupId = m_groupId;
  c.sourceId = m_sourceId;
  c.regionId = m_regionId;
  c.timestamp = m_timestamp;
  return c;
}

// Records the position twice: relative to the flow, and relative to the container by adding the
// selected base. With base 100 and flowOffset 20, dataOffset becomes 120.
GenDCPart GenDCDescriptorBuilder::NewPart(uint16_t type, uint64_t flowOffset, uint64_t dataSize, uint32_t format,
                                          uint32_t sizeX, uint32_t sizeY) const
{
  GenDCPart p;
  p.headerType = type;
  p.dataSize = dataSize;
  p.dataOffset = m_currentFlowBase + flowOffset;
  p.flowId = m_currentFlowId;
  p.flowOffset = flowOffset;
  p.format = format;
  p.sizeX = sizeX;
  p.sizeY = sizeY;
  return p;
}

// Adds one component with one part per plane; the planes share data size and dimensions and differ
// in offset and format. Both checks come before anything is stored, so a false result leaves the
// component list unchanged.
bool GenDCDescriptorBuilder::AddPlanar(uint16_t partType, const std::vector<uint64_t>& flowOffsets,
                                       uint64_t dataSize, uint64_t typeId, uint32_t sizeX, uint32_t sizeY,
                                       uint32_t regionOffsetX, uint32_t regionOffsetY,
                                       const std::vector<uint32_t>& formats, uint32_t planarFormat)
{
  // The loop below indexes both lists with the same i, so their lengths must match.
  if (formats.size() != flowOffsets.size())
    return false;
  // A planarFormat of 0 asks for a lookup by the plane formats; any other value is taken as given
  // and the map is not consulted.
  if (planarFormat == 0 && !PlanarPixelFormatMap::Instance().Lookup(formats, planarFormat))
    return false;
  GenDCComponent c = NewComponent(typeId, planarFormat, regionOffsetX, regionOffsetY);
  for (size_t i = 0; i < flowOffsets.size(); ++i)
    c.parts.push_back(NewPart(partType, flowOffsets[i], dataSize, formats[i], sizeX, sizeY));
  m_components.push_back(std::move(c));
  return true;
}

// Describes the chunk bytes as one part that is 1 wide and size high, with the same format in
// component and part. It needs no planar lookup, so it bypasses AddPlanar.
bool GenDCDescriptorBuilder::AddChunkComponent(uint64_t flowOffset, uint64_t size)
{
  GenDCComponent c = NewComponent(kMetadataTypeId, kData8, 0, 0);
  c.parts.push_back(NewPart(kGenDCPartChunk, flowOffset, size, kData8, 1, static_cast<uint32_t>(size)));
  m_components.push_back(std::move(c));
  return true;
}

// The single format serves as both plane and component format, so a nonzero one needs no lookup; 0
// still goes through the map.
bool GenDCDescriptorBuilder::AddDataComponent(uint64_t flowOffset, uint64_t dataSize, uint64_t typeId,
                                              uint32_t length, uint32_t format)
{
  return AddPlanarDataComponent({flowOffset}, dataSize, typeId, length, {format}, format);
}

// The length travels as sizeY with sizeX fixed at 1, which is the form WritePartHeader stores for
// 1D parts. The region offsets are 0.
bool GenDCDescriptorBuilder::AddPlanarDataComponent(const std::vector<uint64_t>& flowOffsets, uint64_t dataSize,
                                                    uint64_t typeId, uint32_t length,
                                                    const std::vector<uint32_t>& formats, uint32_t planarFormat)
{
  return AddPlanar(kGenDCPart1D, flowOffsets, dataSize, typeId, 1, length, 0, 0, formats, planarFormat);
}

bool GenDCDescriptorBuilder::AddImageComponent(uint64_t flowOffset, uint64_t dataSize, uint64_t typeId,
                                               uint32_t sizeX, uint32_t sizeY, uint32_t regionOffsetX,
                                               uint32_t regionOffsetY, uint32_t format)
{
  return AddPlanarImageComponent({flowOffset}, dataSize, typeId, sizeX, sizeY, regionOffsetX, regionOffsetY,
                                 {format}, format);
}

// The region offsets end up in the component header and so apply to all planes, while sizeX and
// sizeY are repeated in each part.
bool GenDCDescriptorBuilder::AddPlanarImageComponent(const std::vector<uint64_t>& flowOffsets, uint64_t dataSize,
                                                     uint64_t typeId, uint32_t sizeX, uint32_t sizeY,
                                                     uint32_t regionOffsetX, uint32_t regionOffsetY,
                                                     const std::vector<uint32_t>& formats, uint32_t planarFormat)
{
  return AddPlanar(kGenDCPart2D, flowOffsets, dataSize, typeId, sizeX, sizeY, regionOffsetX, regionOffsetY, formats,
                   planarFormat);
}

} // namespace GenTLCore
