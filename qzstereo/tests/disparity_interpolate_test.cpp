/*
 * Checks how invalid areas of a disparity image are filled, by mode number through
 * interpolateDisparity and directly through the DisparityInterpolateSmooth functor. Most tests
 * build a small constant image, invalidate rectangles, run a fill in place and compare the outcome
 * with an expected value or with a copy taken beforehand. Filled pixels are recognised by
 * confidence 0.5 and error 1, so a pixel left alone can be told from one filled with the same
 * disparity. Mode 3 attempts areas that mode 2 excludes, and so serves wherever a test area
 * touches several image borders. The last tests construct the functor first and then hand its rows
 * to worker threads.
 */
#include "disparity_test_util.h"

#include <qzstereo/disparity/disparity_interpolate.h>
#include <qzstereo/disparity/disparity_planar.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

using namespace disparitytest;

namespace
{

// Whether interpolateDisparity(mode, image, T, S) compiles.
template <class T, class S, class = void>
struct CanInterpolate : std::false_type
{ };

// Chosen only if the call inside decltype is well formed; otherwise substitution fails silently
// and the false primary template remains. The call is never executed, so only the function's
// signature is tested, not its body.
template <class T, class S>
struct CanInterpolate<T, S,
                      std::void_t<decltype(qzstereo::interpolateDisparity(
                        2, std::declval<gimage::Image<float>&>(), std::declval<T>(), std::declval<S>()))>>
  : std::true_type
{ };

// The corners are inclusive. Disparity is compared with a tolerance that grows with its size,
// 0.0021 for d = 20, because a weighted mean is rounded; confidence and error are fixed marks of a
// filled pixel and must match exactly.
void expectConstantFill(const gimage::Image<float>& result, long x0, long y0, long x1, long y1, float d)
{
  for (long y = y0; y <= y1; y++)
  {
    for (long x = x0; x <= x1; x++)
    {
      EXPECT_NEAR(d, result[0][y][x], 1e-4f * (1.0f + std::fabs(d))) << x << "," << y;
      EXPECT_EQ(0.5f, result[1][y][x]);
      EXPECT_EQ(1.0f, result[2][y][x]);
    }
  }
}

void expectInvalidArea(const gimage::Image<float>& result, long x0, long y0, long x1, long y1)
{
  for (long y = y0; y <= y1; y++)
  {
    for (long x = x0; x <= x1; x++)
    {
      EXPECT_TRUE(isInvalid(result, x, y)) << x << "," << y;
    }
  }
}

// Two samples left and right of an area in row 1 of a 4 x 2 result:
//   .  .  .  .
//   10 .  .  20
gimage::Image<float> twoSamples(float confidence)
{
  // Everything except the two samples starts invalid, so row 0 and the middle of row 1 form one
  // connected area.
  gimage::Image<float> result = constantResult(4, 2, inf, 0.0f, 0.0f);
  result[0][1][0] = 10.0f;
  result[1][1][0] = confidence;
  result[0][1][3] = 20.0f;
  result[1][1][3] = confidence;
  return result;
}

}

// The filter stage of the pipeline holds the minimum segment size and the
// fill tolerance as integers; the tolerance must be passed as a real number
// in the third place, so a call in the other order does not compile.
static_assert(CanInterpolate<double, int>::value, "tolerance, then maximum size");
static_assert(CanInterpolate<float, long>::value, "other real and integer kinds");
// An int would convert implicitly to a plain double parameter, so this holds only while the
// signature itself refuses integers.
static_assert(!CanInterpolate<int, int>::value, "integer tolerance");
static_assert(!CanInterpolate<int, double>::value, "swapped arguments");
static_assert(!CanInterpolate<std::int32_t, double>::value, "swapped arguments");
static_assert(!CanInterpolate<double, double>::value, "real maximum size");

TEST(InterpolationMode, Names)
{
  // Matching is exact: a capital letter or a trailing blank gives 0, a mode that leaves the image
  // unchanged.
  const std::pair<const char*, int> cases[] = {
    {"planar", 1}, {"smooth", 2}, {"smooth_all", 3}, {"Smooth", 0}, {"", 0}, {"planar ", 0}, {"none", 0}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.second, qzstereo::getInterpolationMode(c.first)) << c.first;
  }
}

TEST(InterpolateDisparity, OtherModesChangeNothing)
{
  for (int mode : {0, 4, -1, 1000})
  {
    gimage::Image<float> result = constantResult(10, 10, 5.0f);
    invalidate(result, 3, 3, 5, 5);
    const gimage::Image<float> before = result;
    qzstereo::interpolateDisparity(mode, result, 1.0, 100);
    expectSameImage(before, result);
  }
}

TEST(InterpolateDisparity, PlanarModeIsInterpolatePlanar)
{
  gimage::Image<float> result = makeResult(20, 20, [](long x, long y) { return 0.5f * x + 0.25f * y + 10.0f; });
  invalidate(result, 8, 8, 12, 12);
  gimage::Image<float> expected = result;
  qzstereo::interpolatePlanar(expected, 1.0, 100);
  qzstereo::interpolateDisparity(1, result, 1.0, 100);
  expectSameImage(expected, result);
  // Without this check the comparison would also pass if both calls had left the hole invalid.
  EXPECT_EQ(0.5f, result[1][10][10]);
}

TEST(InterpolateDisparity, ExclusionsOfSmoothMode)
{
  struct Area
  {
    long x0, y0, x1, y1;
    bool filledInMode2;
  };
  // The limit of mode 2 applies to the sum of the areas: 400 pixels alone would fit into 500, but
  // not after the 300 already accepted. Likewise 36 + 36 = 72 fits into 80 and a third 36 does
  // not. In the last case both areas have only 16 pixels, so the corner position decides, while
  // touching a single border does no harm.
  struct Case
  {
    const char* name;
    long size;
    std::vector<Area> areas;
  } cases[] = {
    // 100 x 100 (limit 500) with areas of 300 and 400 pixels.
    {"area limit", 100, {{10, 10, 24, 29, true}, {50, 50, 69, 69, false}}},
    // 40 x 40 (limit 80): three areas of 36 pixels; the last in raster
    // order does not fit.
    {"equal sizes in index order", 40, {{3, 3, 8, 8, true}, {20, 5, 25, 10, true}, {10, 25, 15, 30, false}}},
    {"two image borders", 30, {{0, 0, 3, 3, false}, {10, 0, 13, 3, true}}},
  };

  for (const Case& c : cases)
  {
    for (int mode : {2, 3})
    {
      gimage::Image<float> result = constantResult(c.size, c.size, 20.0f);
      for (const Area& a : c.areas)
      {
        invalidate(result, a.x0, a.y0, a.x1, a.y1);
      }
      // A maximum size of 0 does not cap the smooth modes: mode 3 still fills the area of 400
      // pixels.
      qzstereo::interpolateDisparity(mode, result, 1.0, 0);
      SCOPED_TRACE(::testing::Message() << c.name << ", mode " << mode);
      for (const Area& a : c.areas)
      {
        if (mode == 3 || a.filledInMode2)
        {
          expectConstantFill(result, a.x0, a.y0, a.x1, a.y1, 20.0f);
        }
        else
        {
          expectInvalidArea(result, a.x0, a.y0, a.x1, a.y1);
        }
      }
    }
  }
}

TEST(InterpolateDisparity, RoughBordersKeepTheAreaInvalid)
{
  // Area 8 ... 10 in a field of 5; (7, 6) is a diagonal neighbour of the
  // border pixel (8, 7) but not a border pixel itself.
  const float nan = std::nanf("");
  // The tolerance is inclusive: 6 differs from 5 by exactly 1 and passes, 8 differs by 3 and
  // fails. Infinite and NaN neighbours are left out of the comparison. Tolerance 0 demands equal
  // values, and a negative one rejects even those.
  const struct
  {
    double tolerance;
    float odd;
    bool filled;
  } cases[] = {
    {1.0, 8.0f, false}, {1.0, 6.0f, true}, {1.0, inf, true}, {1.0, nan, true},
    {0.0, 5.0f, true}, {0.0, 5.5f, false}, {-1.0, 5.0f, false},
  };

  for (const auto& c : cases)
  {
    gimage::Image<float> result = constantResult(20, 20, 5.0f);
    invalidate(result, 8, 8, 10, 10);
    result[0][6][7] = c.odd;
    qzstereo::interpolateDisparity(3, result, c.tolerance, 0);
    SCOPED_TRACE(::testing::Message() << c.tolerance << " " << c.odd);
    if (c.filled)
    {
      expectConstantFill(result, 8, 8, 10, 10, 5.0f);
    }
    else
    {
      expectInvalidArea(result, 8, 8, 10, 10);
    }
  }
}

// Only the eight neighbours of a border pixel are compared with it, never the
// pixel itself: a border pixel without finite neighbours is smooth under any
// tolerance, a negative one included.
TEST(InterpolateDisparity, IsolatedBorderPixelIsSmoothForEveryTolerance)
{
  for (double tolerance : {1.0, 0.0, -1.0})
  {
    SCOPED_TRACE(tolerance);
    gimage::Image<float> result = constantResult(5, 5, inf, 0.0f, 0.0f);
    result[0][2][2] = 7.0f;
    result[1][2][2] = 1.0f;
    qzstereo::interpolateDisparity(3, result, tolerance, 0);
    // With a single sample the distance weight cancels out, so every filled pixel gets exactly its
    // disparity, near or far.
    expectConstantFill(result, 0, 0, 4, 1, 7.0f);
    expectConstantFill(result, 0, 3, 4, 4, 7.0f);
    EXPECT_EQ(7.0f, result[0][2][2]);
  }
}

TEST(InterpolateDisparity, ConfidenceWeightedInverseDistance)
{
  // Weights are confidence divided by squared distance: pixel 1 lies 1 from the left sample and 2
  // from the right one, hence 1 and 0.25.
  gimage::Image<float> result = twoSamples(1.0f);
  qzstereo::interpolateDisparity(3, result, 100.0, 0);
  // (10 * 1 + 20 * 0.25) / 1.25 and (10 * 0.25 + 20 * 1) / 1.25
  EXPECT_EQ(12.0f, result[0][1][1]);
  EXPECT_EQ(18.0f, result[0][1][2]);
  EXPECT_EQ(0.5f, result[1][1][1]);
  EXPECT_EQ(1.0f, result[2][1][1]);
  // The samples themselves keep their disparity and confidence.
  EXPECT_EQ(10.0f, result[0][1][0]);
  EXPECT_EQ(1.0f, result[1][1][0]);

  gimage::Image<float> weightless = twoSamples(0.0f);
  qzstereo::interpolateDisparity(3, weightless, 100.0, 0);
  // When all weights are zero the result is disparity 0 instead of a division by zero, and the
  // pixel still counts as filled.
  EXPECT_EQ(0.0f, weightless[0][1][1]);
  EXPECT_EQ(0.0f, weightless[0][0][3]);
  EXPECT_EQ(0.5f, weightless[1][1][1]);
}

TEST(InterpolateDisparity, ImageWithoutValidPixels)
{
  gimage::Image<float> all = constantResult(7, 5, inf, 0.0f, 0.0f);
  gimage::Image<float> smooth = all;
  qzstereo::interpolateDisparity(3, all, 1.0, 0);
  // No samples exist at all, so mode 3 falls back to 0. Mode 2 leaves the same image alone, since
  // its one area touches every border.
  expectConstantFill(all, 0, 0, 6, 4, 0.0f);

  const gimage::Image<float> before = smooth;
  qzstereo::interpolateDisparity(2, smooth, 1.0, 0);
  expectSameImage(before, smooth);
}

TEST(InterpolateDisparity, ResultDoesNotDependOnThreadCount)
{
  gimage::Image<float> scene;
  gimage::Image<unsigned char> image;
  randomScene(scene, image, 90, 61, 5);

  for (int mode : {2, 3})
  {
    gimage::Image<float> one = scene, many = scene;
    {
      WorkerThreads threads(1);
      qzstereo::interpolateDisparity(mode, one, 2.0, 0);
    }
    {
      WorkerThreads threads(8);
      qzstereo::interpolateDisparity(mode, many, 2.0, 0);
    }
    SCOPED_TRACE(mode);
    expectSameImage(one, many);

    // Guards against a trivial pass: two untouched copies would be equal as well.
    long filled = 0;
    for (long y = 0; y < 61; y++)
    {
      for (long x = 0; x < 90; x++)
      {
        filled += !qzstereo::isValidDisparity(scene[0][y][x]) && qzstereo::isValidDisparity(one[0][y][x]);
      }
    }
    EXPECT_GT(filled, 0);
  }
}

namespace
{

// Runs the functor and notes the threads that ran it.
class CountingRun : public gutil::ParallelFunction
{
  public:

    explicit CountingRun(qzstereo::DisparityInterpolateSmooth& s) : smooth(s)
    { }

    void run(long first, long last, long step) override
    {
      {
        // The lock covers only the set and is released before the real work; held longer, it would
        // make the workers run one after another.
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      smooth.run(first, last, step);
    }

    // A reference, so the functor must outlive this wrapper.
    qzstereo::DisparityInterpolateSmooth& smooth;
    std::mutex mutex;
    std::set<std::thread::id> threads;
};

}

TEST(DisparityInterpolateSmooth, OneWorkerPerRowAtMost)
{
  WorkerThreads workers(8);
  // Read back rather than assumed to be 8, as the expected counts below depend on it.
  const int available = gutil::Thread::getMaxThreads();

  for (long h : {1L, 3L, 10L})
  {
    gimage::Image<float> result = constantResult(12, h, 3.0f);
    invalidate(result, 4, 0, 6, h - 1);  // touches top and bottom: mode 3
    gimage::Image<float> expected = result;
    {
      WorkerThreads single(1);
      qzstereo::interpolateDisparity(3, expected, 1.0, 0);
    }

    // Constructed after the single-thread block has ended, so that it sees the larger thread
    // setting.
    qzstereo::DisparityInterpolateSmooth smooth(result, 1.0, true);
    const int n = static_cast<int>(std::min<long>(available, h));
    EXPECT_EQ(n, smooth.getThreadCount());
    EXPECT_EQ(1u, smooth.getAreaCount());

    CountingRun counting(smooth);
    gutil::Thread::runParallel(counting, 0, h - 1);
    SCOPED_TRACE(h);
    // The set holds distinct thread ids, so a thread that ran twice counts once. With 8 threads
    // available, 3 rows give 3 workers and 10 rows give 8.
    EXPECT_EQ(static_cast<size_t>(n), counting.threads.size());
    if (n == 1)
    {
      // A single worker means the calling thread itself does the job.
      EXPECT_EQ(1u, counting.threads.count(std::this_thread::get_id()));
    }
    expectSameImage(expected, result);
    // One row has no border pairs and so no samples.
    expectConstantFill(result, 4, 0, 6, h - 1, h == 1 ? 0.0f : 3.0f);
  }
}

TEST(DisparityInterpolateSmooth, ConstructorExcludesAreasOnTwoBorders)
{
  gimage::Image<float> result = constantResult(30, 30, 4.0f);
  invalidate(result, 0, 0, 3, 3);
  invalidate(result, 10, 10, 13, 13);
  invalidate(result, 29, 29, 29, 29);
  // Exclusion happens during construction, without a run. Both corner areas, even the one of a
  // single pixel, touch two borders and become inactive but remain in the total count; passing
  // true keeps them active.
  const qzstereo::DisparityInterpolateSmooth smooth(result, 1.0, false);
  EXPECT_EQ(3u, smooth.getAreaCount());
  EXPECT_EQ(1u, smooth.getActiveAreaCount());
  const qzstereo::DisparityInterpolateSmooth all(result, 1.0, true);
  EXPECT_EQ(3u, all.getActiveAreaCount());
}
