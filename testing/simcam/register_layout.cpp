/*
 * Merges feature lists into one and gives each feature its place in the register space. The
 * constructor works in passes: it stores the features, then links selectors and settles slot
 * counts, and only then hands out addresses.
 */
#include "register_layout.h"

#include <algorithm>
#include <stdexcept>

namespace simcam {

RegisterLayout::RegisterLayout(const std::vector<FeatureSpec>& features)
{
  // Reserved: the selector pointers point into the vector.
  m_features.reserve(features.size());
  for (const FeatureSpec& f : features) {
    PlacedFeature p;
    p.spec = f;
    // Rounded up to a multiple of 8: a length of 10 takes 16 bytes.
    if (f.kind == FeatureKind::String || f.kind == FeatureKind::Register)
      p.slotSize = (f.length + 7) / 8 * 8;
    // The size before the push is the index the feature is about to get.
    m_byName[f.name] = m_features.size();
    m_features.push_back(p);
  }
  for (PlacedFeature& p : m_features) {
    if (p.spec.selector.empty())
      continue;
    // Looked up in a second pass, so a selector may stand after the features it selects.
    const PlacedFeature* sel = Find(p.spec.selector);
    if (!sel || sel->spec.kind != FeatureKind::Enumeration || !sel->spec.selector.empty())
      throw std::runtime_error("simcam: " + p.spec.name + " is selected by no plain enumeration");
    int64_t highest = 0;
    for (const EnumEntrySpec& e : sel->spec.entries) {
      if (e.value < 0 || e.value > 255)
        throw std::runtime_error("simcam: selector entries must be 0 to 255: " + sel->spec.name);
      highest = std::max(highest, e.value);
    }
    // Sized by the highest value, not the number of entries, because the value itself is the slot
    // index: entries 0, 1 and 5 need six slots.
    p.slots = static_cast<uint64_t>(highest) + 1;
    p.selector = sel;
  }
  uint64_t address = 0;
  for (PlacedFeature& p : m_features) {
    if (p.IsChunk()) {
      // Each chunk ID has its own addresses, starting at 0 when the map first creates the entry;
      // they add nothing to m_size.
      uint64_t& used = m_chunks[p.spec.chunkId];
      p.address = used;
      used = p.End();
      continue;
    }
    p.address = address;
    address = p.End();
  }
  m_size = address;
}

const PlacedFeature* RegisterLayout::Find(const std::string& name) const
{
  auto it = m_byName.find(name);
  return it == m_byName.end() ? nullptr : &m_features[it->second];
}

const PlacedFeature* RegisterLayout::At(uint64_t address) const
{
  // Chunk features are skipped since their addresses overlap those of the camera's registers.
  for (const PlacedFeature& p : m_features)
    if (!p.IsChunk() && address >= p.address && address < p.End())
      return &p;
  return nullptr;
}

// A later feature of the same name replaces the earlier one whole but keeps its position, and with
// it the order of addresses. Lines thus override sets, and `without` comes last, so it removes
// features from either.
std::vector<FeatureSpec> CollectFeatures(const std::vector<std::string>& sets, const std::vector<std::string>& lines,
                                         const std::vector<std::string>& without)
{
  std::vector<FeatureSpec> features;
  auto put = [&](const FeatureSpec& f) {
    for (FeatureSpec& existing : features)
      if (existing.name == f.name) {
        existing = f;
        return;
      }
    features.push_back(f);
  };
  for (const std::string& set : sets)
    for (const FeatureSpec& f : FeatureSet(set))
      put(f);
  for (const std::string& line : lines)
    put(ParseFeature(line));
  for (const std::string& name : without)
    features.erase(std::remove_if(features.begin(), features.end(), [&](const FeatureSpec& f) { return f.name == name; }),
                   features.end());
  return features;
}

} // namespace simcam
