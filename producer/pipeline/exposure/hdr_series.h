// An exposure series of the HDR mode: the raw pairs of one exposure cycle
// of the cameras' sequencer, at most one per exposure time.
#pragma once

#include <records/raw_image_pair.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

using HdrSeries = std::vector<std::shared_ptr<const RawImagePair>>;

// Two exposure times closer than this are the same exposure of the series.
constexpr float hdrSameExposure = 1e-4f;

// Clears the series first when the pair's left image differs in width,
// height or planes from the first collected one; then, when replace is set,
// puts the pair in the place of the first pair of the same exposure time,
// otherwise (or when there is none) appends it.
void addPairToSeries(HdrSeries& series, const std::shared_ptr<const RawImagePair>& pair, bool replace);

// Smallest timestamp of the series; 0 when it is empty.
uint64_t getFirstTimestamp(const HdrSeries& series);

// Exposure time of the fused pair in seconds: from the earliest timestamp
// to the end of the exposure of the latest pair (the first of them when
// several share it); 0 for an empty series.
float getSeriesExposureTime(const HdrSeries& series);

// Removes every pair whose timestamp is not later than the given one and
// returns how many were removed.
int removePairsUntil(HdrSeries& series, uint64_t timestamp);

} // namespace qz_depth_engine
} // namespace GenTLCore
