// Parallel speckle removal against segment + invalidateSmallSegments.
#include <qzimage/segmentation/segmentation.h>
#include <qzimage/segmentation/smallregions.h>

#include <gutil/exception.h>
#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

// Disparities in patches of random size and value, with NaN and +infinity
// among them, so that regions cross many band edges and wind around.
gimage::Image<float> speckledResult(long w, long h, unsigned int seed)
{
  std::mt19937 random(seed);
  gimage::Image<float> r(w, h, 3);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      const unsigned int cell = static_cast<unsigned int>((x / (1 + random() % 5)) * 31 + (y / 3) * 17);
      // Kinds 9 and 10 turn into NaN and infinity. The others give multiples of 1.5 plus 0, 0.4 or
      // 0.8, so against a limit of 1 equal kinds join, and neighbouring ones just sometimes: 0.8
      // and 1.5 do, 0 and 1.5 do not.
      const unsigned int kind = (cell + random() % 4) % 11;
      float d = static_cast<float>(kind % 4) * 1.5f + static_cast<float>(random() % 3) * 0.4f;
      if (kind == 9)
      {
        d = std::numeric_limits<float>::quiet_NaN();
      }
      else if (kind == 10)
      {
        d = std::numeric_limits<float>::infinity();
      }
      r[0][y][x] = d;
      // Never 0, so clearing a pixel always shows.
      r[1][y][x] = 0.5f + static_cast<float>(x % 7) * 0.0625f;
      r[2][y][x] = 0.5f;
    }
  }
  return r;
}

// Compares bytes, because NaN is unequal to itself and an untouched NaN pixel would count as a
// difference.
bool sameBits(const gimage::Image<float>& a, const gimage::Image<float>& b)
{
  const size_t n = static_cast<size_t>(a.getWidth() * a.getHeight() * a.getDepth());
  return n == static_cast<size_t>(b.getWidth() * b.getHeight() * b.getDepth()) &&
         (n == 0 || std::memcmp(a[0][0], b[0][0], n * sizeof(float)) == 0);
}

}

TEST(SmallRegions, EqualSegmentAndInvalidateSmallSegments)
{
  // The thread limit outlives the test, so it is put back at the end.
  const int saved = gutil::Thread::getMaxThreads();
  const struct
  {
    long w, h;
  } sizes[] = {{1, 1}, {1, 40}, {37, 1}, {23, 17}, {64, 200}, {150, 61}};
  // Shared by all calls without clearing, so leftovers from a larger image or another thread count
  // must not affect the result.
  std::vector<unsigned int> parents;
  for (const auto& s : sizes)
  {
    for (unsigned int minSize : {1u, 2u, 7u, 40u})
    {
      gimage::Image<float> expected = speckledResult(s.w, s.h, static_cast<unsigned int>(s.w * 7 + s.h + minSize));
      // Copied before the reference method changes expected, so both methods start from the same
      // pixels.
      gimage::Image<float> input = expected;
      qzimage::SimpleSegmentation segmentation;
      segmentation.segment(expected, 1.0f, 0);
      segmentation.invalidateSmallSegments(expected, minSize);
      for (int threads : {1, 3, 8})
      {
        // The result must not depend on how the image is divided, even where there are more
        // threads than rows, as in the image of height 1.
        gutil::Thread::setMaxThreads(threads);
        gimage::Image<float> r = input;
        qzimage::invalidateSmallRegions(r, 1.0f, minSize, parents);
        EXPECT_TRUE(sameBits(expected, r)) << s.w << "x" << s.h << " min " << minSize << " threads " << threads;
      }
    }
  }
  gutil::Thread::setMaxThreads(saved);
}

TEST(SmallRegions, EmptyAndTooFewPlanes)
{
  std::vector<unsigned int> parents;
  gimage::Image<float> empty;
  EXPECT_NO_THROW(qzimage::invalidateSmallRegions(empty, 1.0f, 5, parents));
  gimage::Image<float> two(4, 3, 2);
  // A known value in the image shows that the exception comes before any change.
  two[0][1][1] = 7.0f;
  EXPECT_THROW(qzimage::invalidateSmallRegions(two, 1.0f, 5, parents), gutil::InvalidArgumentException);
  EXPECT_EQ(two[0][1][1], 7.0f);
}
