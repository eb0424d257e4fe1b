/*
 * Maintains the list of pairs that make up one exposure series and derives the time data of the
 * fused pair. Replacement happens in place, so the list is not sorted by time and the timestamp
 * functions search all of it.
 */
#include <pipeline/exposure/hdr_series.h>

#include <algorithm>
#include <cmath>

namespace GenTLCore {
namespace qz_depth_engine {

void addPairToSeries(HdrSeries& series, const std::shared_ptr<const RawImagePair>& pair, bool replace)
{
  if (!series.empty()) {
    const gimage::Image<unsigned char>& first = *series.front()->left;
    const gimage::Image<unsigned char>& image = *pair->left;
    if (first.getWidth() != image.getWidth() || first.getHeight() != image.getHeight() ||
        first.getDepth() != image.getDepth())
      series.clear();
  }

  if (replace) {
    for (std::shared_ptr<const RawImagePair>& p : series) {
      // The tolerance is 0.1 ms: 5.00 and 5.05 ms are the same exposure, 5.0 and 5.2 ms are two.
      if (std::fabs(p->exposureTime - pair->exposureTime) < hdrSameExposure) {
        p = pair;
        return;
      }
    }
  }
  series.push_back(pair);
}

uint64_t getFirstTimestamp(const HdrSeries& series)
{
  if (series.empty())
    return 0;
  uint64_t t = series.front()->timestamp;
  for (const auto& p : series)
    t = std::min(t, p->timestamp);
  return t;
}

float getSeriesExposureTime(const HdrSeries& series)
{
  if (series.empty())
    return 0.0f;
  const RawImagePair* latest = series.front().get();
  for (const auto& p : series) {
    if (p->timestamp > latest->timestamp)
      latest = p.get();
  }
  // Timestamps are nanoseconds, subtracted as integers before the loss of precision in float. A
  // latest pair 80,000,000 ns after the earliest, exposed for 0.03 s, gives 0.08 + 0.03 = 0.11 s.
  return static_cast<float>((latest->timestamp - getFirstTimestamp(series)) / 1e9) + latest->exposureTime;
}

int removePairsUntil(HdrSeries& series, uint64_t timestamp)
{
  const auto end = std::remove_if(series.begin(), series.end(),
                                  [timestamp](const std::shared_ptr<const RawImagePair>& p) {
                                    return p->timestamp <= timestamp;
                                  });
  // Counted before erase, which invalidates the iterator.
  const int n = static_cast<int>(series.end() - end);
  series.erase(end, series.end());
  return n;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
