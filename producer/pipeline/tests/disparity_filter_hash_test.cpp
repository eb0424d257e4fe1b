// Hashes of the post-filter's output over a table of generated images and
// settings. The expected values were taken from the filter with its serial
// steps on the calling thread: the three planes must stay bit for bit the
// same on any number of worker threads.
#include <support/depth_output_hash.h>
#include "depth_test_records.h"

#include <pipeline/disparity_filter.h>

#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace qztest;

namespace {

const float kInf = std::numeric_limits<float>::infinity();

struct FilterCase
{
  long width, height;
  int scale;
  float noise;
  int32_t depthFill, depthSeg;
  float minConf, minDepth, maxDepth, maxDepthErr;
  std::uint64_t expected;
};

// A slanted background, a box in front of it with an intensity of its own,
// small islands of other disparities, holes of several sizes (some at the
// image border), and single +infinity, -infinity and NaN disparities.
std::shared_ptr<DisparityImage> makeImage(const FilterCase& c)
{
  auto image = makeDisparity(c.width, c.height, 0.0f, 1.0f, 0.5f, 400.0f, 0.1f, c.scale);
  image->noise = c.noise;
  std::mt19937 random(static_cast<unsigned int>(c.width * 17 + c.height));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const long w = c.width, h = c.height;
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      const bool box = x >= w / 4 && x < w / 2 && y >= h / 3 && y < 2 * h / 3;
      float d = box ? 40.0f + 0.02f * static_cast<float>(y) : 8.0f + 0.05f * static_cast<float>(x);
      d += 0.4f * unit(random);
      const float r = unit(random);
      if (r < 0.03f)
        d += 6.0f + 10.0f * unit(random);
      else if (r < 0.05f)
        d = kInf;
      else if (r < 0.055f)
        d = -kInf;
      else if (r < 0.06f)
        d = std::nanf("");
      else if (r < 0.065f)
        d = 0.2f + 3.0f * unit(random);
      image->disparity[0][y][x] = d;
      image->disparity[1][y][x] = 0.2f + 0.8f * unit(random);
      image->disparity[2][y][x] = 0.1f + 1.5f * unit(random);
      const int base = box ? 180 : 70 + static_cast<int>(x % 40);
      image->left[0][y][x] = static_cast<unsigned char>(std::min(255, base + static_cast<int>(8.0f * unit(random))));
    }
  // Holes: a few rectangles of invalid disparities, one at the left border.
  const long holes[][4] = {{w / 8, h / 8, w / 8 + 3, h / 8 + 2}, {0, h / 2, 4, h / 2 + 5},
                           {w / 2 + 2, h / 4, w / 2 + 12, h / 4 + 9}, {w - 6, h - 3, w, h}};
  for (const auto& r : holes)
    for (long y = std::max(0L, r[1]); y < std::min(h, r[3]); ++y)
      for (long x = std::max(0L, r[0]); x < std::min(w, r[2]); ++x)
        image->disparity[0][y][x] = kInf;
  return image;
}

std::uint64_t filterHash(const FilterCase& c, std::vector<unsigned int>& work)
{
  auto image = makeImage(c);
  DisparityFilterSettings s;
  s.depthFill = c.depthFill;
  s.depthSeg = c.depthSeg;
  s.depthMinConf = c.minConf;
  s.depthMinDepth = c.minDepth;
  s.depthMaxDepth = c.maxDepth;
  s.depthMaxDepthErr = c.maxDepthErr;
  filterDisparityImage(*image, s, work);
  std::uint64_t hash = 1469598103934665603ull; // the seed the recorded hashes were taken with
  const long n = c.width * c.height;
  for (int p = 0; p < 3; ++p)
    for (long i = 0; i < n; ++i) {
      float v = image->disparity[p][0][i];
      if (std::isnan(v))
        v = std::numeric_limits<float>::quiet_NaN();
      hash = fnv1a(&v, sizeof(v), hash);
    }
  return hash;
}

const FilterCase filterCases[] = {
    // The device's initial settings at several sizes and scales.
    {1, 1, 1, 4.0f, 3, 200, 0.5f, 0.1f, 100.0f, 100.0f, 0x6b8315af1157185aull},
    {1, 29, 1, 4.0f, 3, 2, 0.5f, 0.1f, 100.0f, 100.0f, 0x12aad88ef6d82f26ull},
    {29, 1, 1, 4.0f, 3, 2, 0.5f, 0.1f, 100.0f, 100.0f, 0x94d8326b43cd485eull},
    {13, 9, 1, 4.0f, 3, 200, 0.5f, 0.1f, 100.0f, 100.0f, 0xb6e29f57fe765dbaull},
    {64, 48, 1, 4.0f, 3, 200, 0.5f, 0.1f, 100.0f, 100.0f, 0x189f8dfbe0bc8a83ull},
    {161, 97, 2, 4.0f, 3, 200, 0.5f, 0.1f, 100.0f, 100.0f, 0x6d583819a639221cull},
    {320, 240, 1, 4.0f, 3, 200, 0.5f, 0.1f, 100.0f, 100.0f, 0xd7c9debdf4320d9cull},
    {320, 240, 4, 2.5f, 3, 200, 0.5f, 0.1f, 100.0f, 100.0f, 0x539a2a0f03d1fa8full},
    // Without a noise level, without filling, small and no segments.
    {161, 97, 1, 0.0f, 3, 200, 0.5f, 0.1f, 100.0f, 100.0f, 0x7d341e12a634d576ull},
    {161, 97, 1, 4.0f, 0, 200, 0.5f, 0.1f, 100.0f, 100.0f, 0xe68baf09f11ec8eeull},
    {161, 97, 1, 4.0f, 1, 5, 0.5f, 0.1f, 100.0f, 100.0f, 0x7d7d8cc44735bed2ull},
    {161, 97, 4, 4.0f, 4, 1, 0.5f, 0.1f, 100.0f, 100.0f, 0x0a2f971cc72b90c5ull},
    {161, 97, 1, 12.0f, 3, 4000, 0.5f, 0.1f, 100.0f, 100.0f, 0x5ad602cfc1bf1e6dull},
    // Limits that invalidate.
    {161, 97, 1, 4.0f, 3, 200, 0.7f, 0.1f, 100.0f, 100.0f, 0xf704117be1bbc404ull},
    {161, 97, 1, 4.0f, 3, 200, 0.0f, 1.0f, 3.0f, 0.05f, 0xca1888dbe57765c0ull},
};

} // namespace

TEST(DisparityFilterHashes, ResultsStayBitIdentical)
{
  const int saved = gutil::Thread::getMaxThreads();
  std::string mismatches;
  for (int threads : {1, 3, 8}) {
    gutil::Thread::setMaxThreads(threads);
    std::vector<unsigned int> work;
    for (const FilterCase& c : filterCases) {
      const std::uint64_t h = filterHash(c, work);
      if (h != c.expected) {
        char line[200];
        std::snprintf(line, sizeof(line), "    {%ld, %ld, %d, ..., 0x%016" PRIx64 "ull},  // %d threads\n", c.width,
                      c.height, c.scale, h, threads);
        mismatches += line;
      }
    }
  }
  gutil::Thread::setMaxThreads(saved);
  EXPECT_TRUE(mismatches.empty()) << "results that differ:\n" << mismatches;
}
