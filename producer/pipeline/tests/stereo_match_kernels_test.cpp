// The disparity counts that the depth path computes for cameras it was not
// tuned to, against the aggregation kernels that exist for them.
#include <pipeline/stereo_match_step.h>

#include <qzimage/census/census.h>
#include <qzstereo/sgm/semiglobalmatching.h>
#include <qzstereo/sgm/sgmaggregate.h>

#include <gtest/gtest.h>

#include <cstdint>

using namespace GenTLCore::qz_depth_engine;

namespace {

struct Camera
{
  const char* name;
  float focalLength, baseline;  // pixels of the full-size images, metres
  long width, height;
  float minDepth, maxDepth;     // metres
};

// Restores the vector form the process had.
struct Avx512Allowed
{
  explicit Avx512Allowed(bool allowed) { qzstereo::setAvx512CodeAllowed(allowed); }
  ~Avx512Allowed() { qzstereo::setAvx512CodeAllowed(true); }
};

} // namespace

// Every quality (Full, High, Medium, Low) of cameras of other focal lengths,
// baselines, image sizes and depth ranges matches with the aggregation's
// entries unrolled, in both vector forms the processor has.
TEST(StereoMatchKernels, EveryQualityOfEveryCameraRunsTheUnrolledAggregation)
{
  if (!qzimage::hasAvx2())
    GTEST_SKIP() << "no AVX2";
  const Camera cameras[] = {
      {"bench camera", 1000.0f, 0.125f, 1280, 960, 0.5f, 100.0f},
      {"short focal length, VGA", 520.0f, 0.06f, 640, 480, 0.1f, 100.0f},
      {"long baseline, 2048 x 1536", 2400.0f, 0.3f, 2048, 1536, 1.0f, 50.0f},
      {"near range, 1920 x 1080", 1400.0f, 0.1f, 1920, 1080, 0.3f, 10.0f},
      {"far range, 1280 x 1024", 1800.0f, 0.2f, 1280, 1024, 5.0f, 100.0f},
      {"wide lens, 1440 x 1080", 760.0f, 0.09f, 1440, 1080, 0.2f, 100.0f},
  };
  const uint32_t qualities[] = {1, 2, 4, 6};
  qzstereo::SemiGlobalMatching sgm(28, 29);
  for (const bool avx512 : {false, true}) {
    const Avx512Allowed allowed(avx512);
    for (const Camera& c : cameras) {
      for (const uint32_t quality : qualities) {
        const int s = matchScale(quality);
        const long width = (c.width + s - 1) / s;
        const long height = (c.height + s - 1) / s;
        const MatchRange range = computeMatchRange(c.focalLength, c.baseline, s, c.minDepth, c.maxDepth,
                                                   sgm.getMaximumDisparityRange(width, height));
        ASSERT_TRUE(range.usable) << c.name << ", quality " << quality;
        const int D = static_cast<int>(qzstereo::SemiGlobalMatching::getDisparityWords(range.range));
        EXPECT_EQ(qzstereo::aggregationForm(D), qzstereo::AggregationForm::vectorUnrolled)
            << c.name << ", quality " << quality << ": " << D << " disparities"
            << (avx512 ? "" : ", AVX2 only");
      }
    }
  }
}
