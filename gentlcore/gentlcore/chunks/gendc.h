// GenDC container descriptors: the records that the reader finds and the
// writer lays out, the reader GenDCContainerView and the writer
// GenDCDescriptorBuilder, and the flow table of STREAM_INFO_FLOW_TABLE. All
// fields are little-endian, every offset counts from the container's first
// byte. Bad input gives an invalid view, a false result or an empty list; no
// exception, log line or GenTL error.
#pragma once

#include <gentlcore/stream/buffer_segment.h>

#include <cstdint>
#include <vector>

namespace GenTLCore {

constexpr uint32_t kGenDCSignature = 0x43444E47; // "GNDC"
constexpr uint16_t kGenDCContainerHeader = 0x1000;
constexpr uint16_t kGenDCComponentHeader = 0x2000;
constexpr uint16_t kGenDCPartChunk = 0x4000;
constexpr uint16_t kGenDCPart1D = 0x4100;
constexpr uint16_t kGenDCPart2D = 0x4200;
constexpr uint16_t kGenDCFlowTableHeader = 0x7000;
constexpr uint64_t kGenDCContainerHeaderSize = 56;
constexpr uint64_t kGenDCComponentHeaderSize = 48;
constexpr uint64_t kGenDCPartCommonSize = 40;

struct GenDCPart
{
  uint64_t dataSize = 0;
  uint64_t dataOffset = 0; // from the container start
  uint16_t headerType = 0;
  uint16_t flowId = 0;
  uint64_t flowOffset = 0; // from the start of the flow
  uint32_t format = 0;
  uint32_t sizeX = 0;
  uint32_t sizeY = 0;
  uint16_t paddingX = 0;
  // Reader only: where the data lies (null when its flow is missing or the
  // data lies outside its memory block), its size and whether it is outside.
  const uint8_t* dataAddress = nullptr;
  uint64_t resolvedSize = 0;
  bool outside = false;
};

struct GenDCComponent
{
  uint64_t typeId = 0;
  uint32_t format = 0;
  uint32_t regionOffsetX = 0;
  uint32_t regionOffsetY = 0;
  uint16_t groupId = 0;
  uint16_t sourceId = 0;
  uint16_t regionId = 0;
  uint64_t timestamp = 0;
  std::vector<GenDCPart> parts;
};

struct GenDCDescriptor
{
  bool valid = false;
  uint32_t descriptorSize = 0;
  std::vector<GenDCComponent> components;
};

// Both addresses non-null and [inner, inner + innerSize) inside
// [outer, outer + outerSize), computed without wrap-around.
bool IsRangeInside(const void* inner, uint64_t innerSize, const void* outer, uint64_t outerSize);

// 16 + 8n bytes: 0x7000, the total size, 1, n, then the n flow sizes.
std::vector<uint8_t> BuildFlowTable(const std::vector<uint64_t>& flowSizes);
// The flow sizes, or an empty list when the bytes are no valid table.
std::vector<uint64_t> ParseFlowTable(const std::vector<uint8_t>& bytes);

// A parsed descriptor over memory that must outlive the view. The whole
// descriptor must lie in the first segment; a single-block view places part
// data by its data offset, a segment-list view by flow id and flow offset.
class GenDCContainerView
{
public:
  explicit GenDCContainerView(const BufferSegment& segment);
  explicit GenDCContainerView(const std::vector<BufferSegment>& segments);

  GenDCDescriptor GetDescriptor() const { return m_descriptor; }
  bool IsValid() const { return m_descriptor.valid; }
  // 0 for an invalid view, else the larger of the descriptor size and the
  // largest data end of all parts.
  uint64_t GetContainerSize() const;
  // Every chunk part (0x4000) in component and part order.
  std::vector<GenDCPart> GetChunkParts() const;

private:
  void Parse();
  bool ParsePart(uint64_t offset, GenDCPart& part) const;
  void ResolveData(GenDCPart& part) const;

  std::vector<BufferSegment> m_segments;
  bool m_singleSegment;
  GenDCDescriptor m_descriptor;
};

class GenDCDescriptorBuilder
{
public:
  GenDCDescriptorBuilder() = default;

  void SetComponentIds(uint16_t groupId, uint16_t sourceId, uint16_t regionId);
  void SetTimestamp(uint64_t timestamp) { m_timestamp = timestamp; }
  void AllowNewFlows() { m_allowNewFlows = true; }
  void SetFlags(uint8_t flags) { m_flags = flags; }
  void SetVariableFields(uint16_t fields) { m_variableFields = fields; }
  void SetId(uint64_t id) { m_id = id; }
  // Moves the data and flow offsets of every part of flow 0 added so far.
  void ShiftFlowZero(uint64_t delta);

  // Flows: the bases become the running sums of the sizes.
  void SetFlowSizes(const std::vector<uint64_t>& sizes);
  // The flow of the parts added later; false for a flow beyond the known ones
  // unless new flows are allowed.
  bool SelectFlow(uint16_t flowId);

  // Component adders; each adds exactly one component when it returns true.
  bool AddChunkComponent(uint64_t flowOffset, uint64_t size);
  bool AddDataComponent(uint64_t flowOffset, uint64_t dataSize, uint64_t typeId, uint32_t length, uint32_t format);
  bool AddPlanarDataComponent(const std::vector<uint64_t>& flowOffsets, uint64_t dataSize, uint64_t typeId,
                              uint32_t length, const std::vector<uint32_t>& formats, uint32_t planarFormat);
  bool AddImageComponent(uint64_t flowOffset, uint64_t dataSize, uint64_t typeId, uint32_t sizeX, uint32_t sizeY,
                         uint32_t regionOffsetX, uint32_t regionOffsetY, uint32_t format);
  bool AddPlanarImageComponent(const std::vector<uint64_t>& flowOffsets, uint64_t dataSize, uint64_t typeId,
                               uint32_t sizeX, uint32_t sizeY, uint32_t regionOffsetX, uint32_t regionOffsetY,
                               const std::vector<uint32_t>& formats, uint32_t planarFormat);

  const std::vector<GenDCComponent>& GetComponents() const { return m_components; }
  const std::vector<uint64_t>& GetFlowBases() const { return m_flowBases; }
  uint16_t GetCurrentFlowId() const { return m_currentFlowId; }

  uint64_t GetDescriptorSize() const { return Write(nullptr); }
  static uint64_t WritePartHeader(uint8_t* target, uint64_t offset, const GenDCPart& part);
  static uint64_t WriteComponent(uint8_t* target, uint64_t offset, const GenDCComponent& component);
  uint64_t GetMinDataOffset() const;
  uint64_t GetMaxDataEnd() const;
  // The descriptor at `target` (null: only its size); answers the size.
  uint64_t Write(uint8_t* target) const;
  std::vector<uint8_t> Serialize() const;

private:
  // One component of 0x4100 or 0x4200 parts, one per flow offset.
  bool AddPlanar(uint16_t partType, const std::vector<uint64_t>& flowOffsets, uint64_t dataSize, uint64_t typeId,
                 uint32_t sizeX, uint32_t sizeY, uint32_t regionOffsetX, uint32_t regionOffsetY,
                 const std::vector<uint32_t>& formats, uint32_t planarFormat);
  GenDCComponent NewComponent(uint64_t typeId, uint32_t format, uint32_t regionOffsetX, uint32_t regionOffsetY) const;
  GenDCPart NewPart(uint16_t type, uint64_t flowOffset, uint64_t dataSize, uint32_t format, uint32_t sizeX,
                    uint32_t sizeY) const;

  std::vector<GenDCComponent> m_components;
  uint16_t m_groupId = 0;
  uint16_t m_sourceId = 0;
  uint16_t m_regionId = 0;
  uint16_t m_currentFlowId = 0;
  uint64_t m_currentFlowBase = 0;
  uint64_t m_timestamp = 0;
  uint8_t m_flags = 0;
  uint16_t m_variableFields = 0;
  uint64_t m_id = 0;
  std::vector<uint64_t> m_flowBases{0};
  bool m_allowNewFlows = false;
};

} // namespace GenTLCore
