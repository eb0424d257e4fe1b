// Where a simulated camera keeps its features: one register per feature (and
// per entry of its selector) in a register space that starts at address 0.
// Numbers are 8 bytes little-endian (integers, booleans, enumerations and
// commands as int64, floats as double); strings take their length. Chunk
// features take 8 bytes each in their chunk instead, in the byte order of the
// transport layer's chunk data.
#pragma once

#include "camera_features.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace simcam {

// The camera's description document lives here, far above the features.
constexpr uint64_t kDocumentAddress = 0x10000000ull;

struct PlacedFeature
{
  FeatureSpec spec;
  uint64_t address = 0;
  uint64_t slotSize = 8; // bytes of one value
  uint64_t slots = 1;    // values: one per selector entry value
  const PlacedFeature* selector = nullptr;

  bool IsChunk() const { return spec.chunkId != 0; }
  uint64_t End() const { return address + slotSize * slots; }
  std::string RegisterName() const { return spec.name + "_Reg"; }
};

class RegisterLayout
{
public:
  // std::runtime_error for a selector that is missing or no small enumeration.
  explicit RegisterLayout(const std::vector<FeatureSpec>& features);
  RegisterLayout(const RegisterLayout&) = delete;
  RegisterLayout& operator=(const RegisterLayout&) = delete;

  const std::vector<PlacedFeature>& Features() const { return m_features; }
  const PlacedFeature* Find(const std::string& name) const;
  // The feature whose registers hold the byte at `address`, or null.
  const PlacedFeature* At(uint64_t address) const;
  uint64_t Size() const { return m_size; }
  // The chunk IDs and the bytes each chunk's values take.
  const std::map<uint32_t, uint64_t>& Chunks() const { return m_chunks; }

private:
  std::vector<PlacedFeature> m_features;
  std::map<std::string, size_t> m_byName;
  std::map<uint32_t, uint64_t> m_chunks;
  uint64_t m_size = 0;
};

// The features merged from the camera's sets, its own lines replacing those of
// the same name, less those named in `without`.
std::vector<FeatureSpec> CollectFeatures(const std::vector<std::string>& sets, const std::vector<std::string>& lines,
                                         const std::vector<std::string>& without);

// The GenICam description of the layout (schema 1.1, port "Device").
std::string MakeDeviceXml(const RegisterLayout& layout, const std::string& vendor, const std::string& model,
                          bool bigEndianChunks);

} // namespace simcam
