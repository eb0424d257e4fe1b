// The PFNC planar format of a component from the formats of its planes.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace GenTLCore {

class PlanarPixelFormatMap
{
public:
  // Built on first use (safe against concurrent first users), never changed.
  static const PlanarPixelFormatMap& Instance();
  // Exact match of the whole list, in plane order.
  bool Lookup(const std::vector<uint32_t>& planeFormats, uint32_t& planarFormat) const;

private:
  PlanarPixelFormatMap();
  std::map<std::vector<uint32_t>, uint32_t> m_map;
};

} // namespace GenTLCore
