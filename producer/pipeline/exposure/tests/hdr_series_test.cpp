/*
 * Checks the helpers that gather raw pairs into an HDR series and derive the timestamp and
 * exposure time of the fused pair from it. The series is a plain container passed to each helper,
 * so no device or thread is needed.
 */
#include <pipeline/exposure/hdr_series.h>

#include <gtest/gtest.h>

using namespace GenTLCore::qz_depth_engine;

namespace {

std::shared_ptr<const RawImagePair> pairAt(uint64_t timestamp, float exposureTime, long w = 8, long h = 6, int planes = 1)
{
  auto pair = std::make_shared<RawImagePair>(std::make_shared<ImagePool<unsigned char>>());
  pair->timestamp = timestamp;
  pair->exposureTime = exposureTime;
  pair->left->setSize(w, h, planes);
  return pair;
}

} // namespace

TEST(HdrSeries, CollectsOnePairPerExposureTime)
{
  HdrSeries s;
  const auto a = pairAt(1000, 0.024f);
  const auto b = pairAt(2000, 0.003f);
  addPairToSeries(s, a, true);
  addPairToSeries(s, b, true);
  ASSERT_EQ(2u, s.size());

  // Within 1e-4 s the same exposure: replaced in its place.
  const auto c = pairAt(3000, 0.02405f);
  addPairToSeries(s, c, true);
  ASSERT_EQ(2u, s.size());
  EXPECT_EQ(c, s[0]);
  EXPECT_EQ(b, s[1]);
  // With false the pair is appended although 3 ms is already present.
  addPairToSeries(s, pairAt(4000, 0.003f), false);
  EXPECT_EQ(3u, s.size());

  // Another size or number of planes starts a new series with the pair.
  for (const auto& other : {pairAt(5000, 0.024f, 8, 5), pairAt(6000, 0.024f, 8, 6, 3)}) {
    // The first pair differs from the series in height, the second from the first in height and
    // planes; each must end up alone.
    addPairToSeries(s, other, true);
    ASSERT_EQ(1u, s.size());
    EXPECT_EQ(other, s[0]);
  }
}

TEST(HdrSeries, TimestampsAndExposureOfTheFusedPair)
{
  HdrSeries s;
  EXPECT_EQ(0u, getFirstTimestamp(s));
  EXPECT_EQ(0.0f, getSeriesExposureTime(s));

  addPairToSeries(s, pairAt(1040000000ull, 0.003f), true);
  EXPECT_FLOAT_EQ(0.003f, getSeriesExposureTime(s));
  addPairToSeries(s, pairAt(1080000000ull, 0.000375f), true);
  // The earliest pair is added last, so the results must follow the timestamps and not the order
  // of arrival: 1.08 s - 1.00 s + 0.000375 s.
  addPairToSeries(s, pairAt(1000000000ull, 0.024f), true);
  EXPECT_EQ(1000000000ull, getFirstTimestamp(s));
  EXPECT_FLOAT_EQ(0.080375f, getSeriesExposureTime(s));

  // The limit is inclusive: the pairs of 1.00 s and 1.04 s both go.
  EXPECT_EQ(2, removePairsUntil(s, 1040000000ull));
  ASSERT_EQ(1u, s.size());
  EXPECT_EQ(1080000000ull, s[0]->timestamp);
  EXPECT_EQ(0, removePairsUntil(s, 1000));
}
