// The smallest disparity segment that the matcher and the filter keep:
// DepthSeg counts the pixels of one of the two full-size images, the
// segments those of the image reduced by the match's scale.
#pragma once

#include <cstdint>

namespace GenTLCore {
namespace qz_depth_engine {

// (2 depthSeg) / scale in unsigned 32-bit arithmetic, rounded down; a scale
// below 1 counts as 1.
inline uint32_t minimumSegmentSize(uint32_t depthSeg, int scale)
{
  const uint32_t s = scale > 0 ? static_cast<uint32_t>(scale) : 1u;
  return (2u * depthSeg) / s;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
