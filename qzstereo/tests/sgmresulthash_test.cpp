// Hashes of complete CPU match results over a table of sizes, disparity
// counts and options. The expected values were taken from the matcher
// before its speed work: any change of the schedule, the kernels or the
// cost code must leave every result bit for bit the same, on one and on
// four worker threads, with and without the vector code.
#include "sgmtesthelpers.h"

#include <qzstereo/sgm/semiglobalmatching.h>
#include <qzstereo/sgm/sgmaggregate.h>

#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

struct HashCase
{
  long width, height;
  int count;
  bool leftRight;
  std::uint64_t expected;
};

// Minimum disparity and speckle size of a case follow from its count, so
// that the table stays short.
int minDisparityOf(int count)
{
  return count % 3 == 0 ? 0 : (count % 3 == 1 ? -2 : 3);
}

int minSegmentOf(int count)
{
  return count % 2 == 1 ? 5 : 0;
}

// Random dots seen at a background shift and, inside a rectangle, at a
// larger shift; even widths give 16-bit images with steps of up to 4000
// (so that the penalty adapts beyond 8-bit differences).
template <class T>
void scene(gimage::Image<T>& left, gimage::Image<T>& right, long w, long h, int count, unsigned int seed)
{
  std::mt19937 random(seed);
  const int top = sizeof(T) == 1 ? 255 : 4000;
  std::uniform_int_distribution<int> value(0, top);
  left.setSize(w, h, 1);
  right.setSize(w, h, 1);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      left[0][y][x] = static_cast<T>(value(random));
      right[0][y][x] = static_cast<T>(value(random));
    }
  }
  const int back = std::max(0, std::min(count / 4, static_cast<int>(w / 3)) + minDisparityOf(count));
  const int front = std::max(0, std::min(count * 2 / 3, static_cast<int>(w / 2)) + minDisparityOf(count));
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      const bool inside = x >= w / 3 && x < 2 * w / 3 && y >= h / 4 && y < 3 * h / 4;
      const int shift = inside ? front : back;
      if (x - shift >= 0)
      {
        right[0][y][x - shift] = left[0][y][x];
      }
    }
  }
}

std::uint64_t hashResult(const gimage::Image<float>& r)
{
  std::uint64_t h = 1469598103934665603ull;
  auto add = [&h](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++)
    {
      h ^= (v >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  add(static_cast<std::uint64_t>(r.getWidth()), 8);
  add(static_cast<std::uint64_t>(r.getHeight()), 8);
  add(static_cast<std::uint64_t>(r.getDepth()), 8);
  for (int p = 0; p < r.getDepth(); p++)
  {
    for (long y = 0; y < r.getHeight(); y++)
    {
      for (long x = 0; x < r.getWidth(); x++)
      {
        std::uint32_t bits;
        std::memcpy(&bits, &r[p][y][x], sizeof(bits));
        add(bits, 4);
      }
    }
  }
  return h;
}

std::uint64_t matchHash(qzstereo::SemiGlobalMatching& sgm, const HashCase& c)
{
  qzstereo::CensusMatchingCost cost;
  const unsigned int seed = static_cast<unsigned int>(c.width * 131 + c.height * 7 + c.count);
  if (c.width % 2 == 0)
  {
    gimage::Image<unsigned short> left, right;
    scene(left, right, c.width, c.height, c.count, seed);
    cost.setImages(left, right);
  }
  else
  {
    gimage::Image<unsigned char> left, right;
    scene(left, right, c.width, c.height, c.count, seed);
    cost.setImages(left, right);
  }
  gimage::Image<float> result;
  sgm.match(result, cost, minDisparityOf(c.count), c.count, c.leftRight, minSegmentOf(c.count), 0, 0);
  return hashResult(result);
}

// Sizes x counts x left-right check; the last ones evaluate more than 256
// disparities. All taken from the matcher before its speed work.
const HashCase hashCases[] = {
  {1, 1, 1, false, 0x42b53058bcbf81cdull},
  {1, 1, 1, true, 0x42b53058bcbf81cdull},
  {1, 1, 16, false, 0xefb8dd62c7e375f3ull},
  {1, 1, 16, true, 0x42b53058bcbf81cdull},
  {1, 1, 17, false, 0x42b53058bcbf81cdull},
  {1, 1, 17, true, 0x42b53058bcbf81cdull},
  {1, 1, 31, false, 0x42b53058bcbf81cdull},
  {1, 1, 31, true, 0x42b53058bcbf81cdull},
  {1, 1, 64, false, 0x3bf37f394b4c270aull},
  {1, 1, 64, true, 0x42b53058bcbf81cdull},
  {1, 1, 100, false, 0xfccaf1397086a614ull},
  {1, 1, 100, true, 0x42b53058bcbf81cdull},
  {1, 1, 130, false, 0xb67dfec48beeab0cull},
  {1, 1, 130, true, 0x42b53058bcbf81cdull},
  {1, 6, 1, false, 0x2c3b049eb0d63cf7ull},
  {1, 6, 1, true, 0xff933747cb4f3e17ull},
  {1, 6, 16, false, 0x2c3b049eb0d63cf7ull},
  {1, 6, 16, true, 0xff933747cb4f3e17ull},
  {1, 6, 17, false, 0xdd00294f2c6c9517ull},
  {1, 6, 17, true, 0xff933747cb4f3e17ull},
  {1, 6, 31, false, 0xb8157aed264c1e67ull},
  {1, 6, 31, true, 0xff933747cb4f3e17ull},
  {1, 6, 64, false, 0xa8646b1b8378b527ull},
  {1, 6, 64, true, 0xff933747cb4f3e17ull},
  {1, 6, 100, false, 0xed03f5896bb21447ull},
  {1, 6, 100, true, 0xff933747cb4f3e17ull},
  {1, 6, 130, false, 0xd81773d5c3e4c8a7ull},
  {1, 6, 130, true, 0xff933747cb4f3e17ull},
  {9, 1, 1, false, 0x6678f1f762178dc3ull},
  {9, 1, 1, true, 0x4080380b32e8f685ull},
  {9, 1, 16, false, 0x65fcd321623c910cull},
  {9, 1, 16, true, 0x1ccd1a9feaba14ecull},
  {9, 1, 17, false, 0x4080380b32e8f685ull},
  {9, 1, 17, true, 0x4080380b32e8f685ull},
  {9, 1, 31, false, 0x23552a4195be3241ull},
  {9, 1, 31, true, 0x4080380b32e8f685ull},
  {9, 1, 64, false, 0x1a4b43c4f4cd1c02ull},
  {9, 1, 64, true, 0x672a8ab4b97172b5ull},
  {9, 1, 100, false, 0x6d0a3fb429edd746ull},
  {9, 1, 100, true, 0xcafe0e0ad4f74812ull},
  {9, 1, 130, false, 0x19dc509d83d7a86dull},
  {9, 1, 130, true, 0x43a9b24802d2cc81ull},
  {8, 5, 1, false, 0xa7d0fc63268e0cc2ull},
  {8, 5, 1, true, 0xa7d0fc63268e0cc2ull},
  {8, 5, 16, false, 0x26f17ed3c94dd1edull},
  {8, 5, 16, true, 0x26f17ed3c94dd1edull},
  {8, 5, 17, false, 0xa57dc4c9f4024cd3ull},
  {8, 5, 17, true, 0x79fe1f7f8da20952ull},
  {8, 5, 31, false, 0x8ce3d89af907cf42ull},
  {8, 5, 31, true, 0x8ce3d89af907cf42ull},
  {8, 5, 64, false, 0x0159e165fc6484c3ull},
  {8, 5, 64, true, 0xde3941f4ca03ecbbull},
  {8, 5, 100, false, 0xce4d1ed3237348f9ull},
  {8, 5, 100, true, 0xf048b52aa09a3954ull},
  {8, 5, 130, false, 0x5589a6db80068a34ull},
  {8, 5, 130, true, 0x5589a6db80068a34ull},
  {23, 17, 1, false, 0xaad7579757f03e66ull},
  {23, 17, 1, true, 0xaad7579757f03e66ull},
  {23, 17, 16, false, 0xe79d19df165c175bull},
  {23, 17, 16, true, 0x9215cc742271cd6aull},
  {23, 17, 17, false, 0xeb0fec0c012871acull},
  {23, 17, 17, true, 0x941a80c7c4fbc65full},
  {23, 17, 31, false, 0x6b52e77ca906fc2full},
  {23, 17, 31, true, 0x68b998ded8466210ull},
  {23, 17, 64, false, 0x89c66606a8e3ceb3ull},
  {23, 17, 64, true, 0x83995cc4f7d67d22ull},
  {23, 17, 100, false, 0xd92b91b15b602596ull},
  {23, 17, 100, true, 0xc5c9c803409bb413ull},
  {23, 17, 130, false, 0x4e7029392fa6c2c4ull},
  {23, 17, 130, true, 0x7cff76906701c8a8ull},
  {64, 33, 1, false, 0xa653a83a5cea2df9ull},
  {64, 33, 1, true, 0xa653a83a5cea2df9ull},
  {64, 33, 16, false, 0xeb67481526ff478eull},
  {64, 33, 16, true, 0x93751ed783c6dee4ull},
  {64, 33, 17, false, 0x5c31301aa4a3dc40ull},
  {64, 33, 17, true, 0x42691cc6fc5f8973ull},
  {64, 33, 31, false, 0x625b5c6022a19598ull},
  {64, 33, 31, true, 0xf4a5f0cec4d65514ull},
  {64, 33, 64, false, 0x10c19e435de30e14ull},
  {64, 33, 64, true, 0x82a884425ec97d40ull},
  {64, 33, 100, false, 0x8035077dd6d61c49ull},
  {64, 33, 100, true, 0xe1cc84988573ac03ull},
  {64, 33, 130, false, 0xe370576868c33bd8ull},
  {64, 33, 130, true, 0x68f7602edeba88abull},
  {141, 40, 1, false, 0x3f03fff754ccfd1cull},
  {141, 40, 1, true, 0x3f03fff754ccfd1cull},
  {141, 40, 16, false, 0x7fc3149ed03d5716ull},
  {141, 40, 16, true, 0xcbce735b61f7dbcdull},
  {141, 40, 17, false, 0x6d59bda1df4b8c29ull},
  {141, 40, 17, true, 0x525b5c62f82af559ull},
  {141, 40, 31, false, 0xdb28a15cf55e2edfull},
  {141, 40, 31, true, 0xe206c5f244236e26ull},
  {141, 40, 64, false, 0x5de80eff810febbaull},
  {141, 40, 64, true, 0x0c85aa666c0f98b5ull},
  {141, 40, 100, false, 0x58b72a6b4c4371acull},
  {141, 40, 100, true, 0x5b03fb5d431425e2ull},
  {141, 40, 130, false, 0xf7a73a9ead58be13ull},
  {141, 40, 130, true, 0x4d246e64c96f7443ull},
  {130, 9, 1, false, 0x4cb5b99e734a18aaull},
  {130, 9, 1, true, 0x4cb5b99e734a18aaull},
  {130, 9, 16, false, 0x6a4363310feb7ee0ull},
  {130, 9, 16, true, 0x7709b305ee92f25full},
  {130, 9, 17, false, 0x3ef11fc14a64114aull},
  {130, 9, 17, true, 0x889058dfa6488370ull},
  {130, 9, 31, false, 0x2f99533b4cb55e97ull},
  {130, 9, 31, true, 0x9c700687113e990bull},
  {130, 9, 64, false, 0xe327a9d76a1e0cfbull},
  {130, 9, 64, true, 0xd784e3e0be4fab87ull},
  {130, 9, 100, false, 0xc9ebf481a31ab740ull},
  {130, 9, 100, true, 0x1c086142ecab44a0ull},
  {130, 9, 130, false, 0x4410de9a5157f7a9ull},
  {130, 9, 130, true, 0xf15ffb36639abddaull},
  // More than 256 evaluated disparities.
  {23, 17, 300, false, 0x8814c1feee9ab486ull},
  {23, 17, 300, true, 0xf89608a14e5e2422ull},
  {40, 9, 257, true, 0x83c7dbeb1d93eaa9ull},
  // The counts of the depth path (80, 112, 208, 400 and 416 evaluated
  // disparities), on 8-bit images, whose paths the matcher keeps
  // unnormalised, and on 16-bit ones, whose paths it normalises.
  {141, 40, 69, true, 0x5d5518a1ff3059e2ull},
  {141, 40, 102, true, 0x1ef68a4114ed625full},
  {141, 40, 202, true, 0x43a1da17a2383598ull},
  {141, 40, 400, true, 0x101581b9647de0dcull},
  {141, 40, 402, true, 0xce33651231efc42cull},
  {141, 40, 402, false, 0x08de7111c56257d0ull},
  {64, 33, 202, true, 0xc263250ee8fe8d39ull},
  {64, 33, 402, true, 0x0d3b7123ef7d6e71ull},
};

TEST(SemiGlobalMatchingHashes, ResultsStayBitIdentical)
{
  sgmtest::ThreadCount keep;
  struct Variant
  {
    int threads;
    bool vector;
    bool avx512;
  };
  // The vector code at its widest (where the processor has AVX-512) and
  // kept to AVX2, and the plain code.
  const Variant variants[] = {{1, true, true}, {4, true, true}, {1, true, false}, {4, true, false},
                              {1, false, false}, {4, false, false}};
  std::string mismatches;
  for (const Variant& v : variants)
  {
    gutil::Thread::setMaxThreads(v.threads);
    qzstereo::setVectorCodeAllowed(v.vector);
    qzstereo::setAvx512CodeAllowed(v.avx512);
    // One matcher for all cases, so that buffers kept from a larger match
    // are reused by the smaller ones.
    qzstereo::SemiGlobalMatching sgm(28, 29);
    for (const HashCase& c : hashCases)
    {
      const std::uint64_t h = matchHash(sgm, c);
      if (h != c.expected)
      {
        char line[160];
        std::snprintf(line, sizeof(line), "  {%ld, %ld, %d, %s, 0x%016" PRIx64 "ull},  // %d threads, %s\n", c.width,
                      c.height, c.count, c.leftRight ? "true" : "false", h, v.threads,
                      v.vector ? (v.avx512 ? "vector" : "AVX2") : "plain");
        mismatches += line;
      }
    }
  }
  qzstereo::setVectorCodeAllowed(true);
  qzstereo::setAvx512CodeAllowed(true);
  EXPECT_TRUE(mismatches.empty()) << "results that differ:\n" << mismatches;
}

}

// With the left-right check on 10 worker threads or more the right image
// keeps its sums apart where the memory limit leaves room for them; with them
// apart, and under a limit that only fits the shared sums, the results are
// the same bits.
TEST(SemiGlobalMatchingHashes, ResultsStayBitIdenticalWithTheSumsApartOrShared)
{
  sgmtest::ThreadCount keep;
  gutil::Thread::setMaxThreads(12);
  if (gutil::Thread::getMaxThreads() < 10)
  {
    GTEST_SKIP() << "needs 10 processing units, from which the sums are kept apart";
  }
  std::string mismatches;
  for (const bool limited : {false, true})
  {
    for (const HashCase& c : hashCases)
    {
      if (!c.leftRight)
      {
        continue;
      }
      qzstereo::SemiGlobalMatching sgm(28, 29);
      if (limited)
      {
        const long words = qzstereo::SemiGlobalMatching::getDisparityWords(c.count);
        sgm.setLimits(0, static_cast<unsigned long>(qzstereo::SemiGlobalMatching::getRequiredMemory(
                           c.width, c.height, words, gutil::Thread::getMaxThreads())),
                      false);
      }
      const std::uint64_t h = matchHash(sgm, c);
      if (h != c.expected)
      {
        mismatches += std::to_string(c.width) + " x " + std::to_string(c.height) + " over " +
                      std::to_string(c.count) + (limited ? ", sums shared\n" : ", sums apart\n");
      }
    }
  }
  EXPECT_TRUE(mismatches.empty()) << "results that differ:\n" << mismatches;
}
