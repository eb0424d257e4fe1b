// Hashes of the CPU primal-dual smoothing over a table of sizes, inputs and
// settings. The expected values were taken from the smoother as it ran on
// the calling thread alone: the smoothed image (and the energy log) must stay
// bit for bit the same on any number of worker threads, with the vector
// passes and with the plain ones.
#include "sgmtesthelpers.h"

#include <qzimage_smoothing/image_smoothing_primal_dual_cpu.h>
#include <qzimage_smoothing/primal_dual_rows.h>

#include <qzimage/census/census.h>

#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

// Marks a hole in the disparity plane. It also serves as the step threshold in the last row of
// hashCases.
const float inf = std::numeric_limits<float>::infinity();

// What the input planes hold.
enum class Input
{
  surfaces,  // two slanted surfaces with a step, noise and holes
  special,   // as surfaces, with 0, negative, -infinity and NaN disparities and NaN confidences
  extreme,   // huge, tiny and subnormal values that overflow in the arithmetic
};

// One row of the table: how to make the planes, how to set the smoother, and the hash to get. The
// planes depend on width, height and input alone, so rows that differ only in settings, such as
// the 33 x 19 surfaces rows, smooth the same pixels.
struct HashCase
{
  int width, height;
  Input input;
  // When false, smooth() gets a null pointer. The plane is still drawn in makeInput(), so the
  // other planes do not change with this flag.
  bool errorPlane;
  int iterations;
  float gamma, delta, threshold, minEnergyChange;
  // Covers pixels and log together, and rests on the exact numbers makeInput() draws.
  std::uint64_t expected;
};

struct Planes
{
  std::vector<float> disparity, error, confidence;
};

// Builds the planes from a seed made of the case itself; 33 x 19 surfaces gives 33 * 131 + 19 * 7
// + 0 = 4456. The order of the draws is part of the expected hashes: noise, r, confidence, error,
// and for some extreme pixels one more. An added, dropped or moved draw shifts all later pixels.
// The standard fixes the engine's sequence but leaves the mapping to floats to the library, so the
// hashes also depend on that.
Planes makeInput(const HashCase& c)
{
  const int n = c.width * c.height;
  std::mt19937 random(static_cast<unsigned int>(c.width * 131 + c.height * 7 + static_cast<int>(c.input)));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Planes p;
  p.disparity.resize(n);
  p.error.resize(n);
  p.confidence.resize(n);
  for (int y = 0; y < c.height; y++)
  {
    for (int x = 0; x < c.width; x++)
    {
      const int i = y * c.width + x;
      // At width 64 and y = 0, column 31 holds 15.1 and column 32 holds 30, a step far above the
      // usual threshold of 2. At width 1 the left half is empty and the pixel lies on the right
      // surface.
      float d = x < c.width / 2 ? 12.0f + 0.1f * x : 30.0f - 0.05f * y;
      d += unit(random) * 1.5f - 0.75f;
      // One draw picks both the holes and the odd values below. Their ranges start above 0.1, so
      // they do not overwrite holes.
      const float r = unit(random);
      if (r < 0.1f)
      {
        d = inf;
      }
      float conf = unit(random);
      float err = 0.1f + 3.0f * unit(random);
      if (c.input == Input::special)
      {
        // The bounds fall from branch to branch, so each one takes only the band below the
        // previous: r = 0.93 fails the first test and gives -3. Reordering the branches would
        // change which values appear.
        if (r > 0.95f)
        {
          d = 0.0f;
        }
        else if (r > 0.92f)
        {
          d = -3.0f;
        }
        else if (r > 0.9f)
        {
          d = -inf;
        }
        else if (r > 0.88f)
        {
          d = std::nanf("");
        }
        else if (r > 0.86f)
        {
          conf = std::nanf("");
        }
      }
      else if (c.input == Input::extreme)
      {
        if (r > 0.8f)
        {
          // Close to the largest float, about 3.4e38, so that doubling or adding such values can
          // reach infinity.
          d = 3.0e38f * unit(random);
        }
        else if (r > 0.6f)
        {
          // Below the smallest normal float, about 1.2e-38. A thread or pass that flushed
          // subnormals to zero would read these as 0.
          d = 1e-40f * unit(random);
        }
        else if (r > 0.5f)
        {
          d = 1e20f;
        }
        // Overlaps the ranges above on purpose of the data: r = 0.75 joins a subnormal disparity
        // with a huge confidence and a tiny error, r = 0.9 a huge disparity with them.
        if (r > 0.7f)
        {
          conf = 1e30f;
          err = 1e-30f;
        }
      }
      p.disparity[i] = d;
      p.error[i] = err;
      p.confidence[i] = conf;
    }
  }
  return p;
}

// Takes the running hash and returns the new one, so that hashing two blocks in turn equals
// hashing them joined. The unsigned product wraps, which the language defines. With size 0 the
// hash comes back unchanged.
std::uint64_t fnv(std::uint64_t h, const void* data, size_t size)
{
  const unsigned char* b = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; i++)
  {
    h = (h ^ b[i]) * 1099511628211ull;
  }
  return h;
}

// Hash of the output, every NaN counted as one value, and of the log.
std::uint64_t smoothHash(const HashCase& c)
{
  const Planes p = makeInput(c);
  // A new smoother for each case, so no setting or buffer carries over from the case before.
  qzimage_smoothing::ImageSmoothingPrimalDualCPU s;
  s.init();
  s.setIterations(c.iterations);
  s.setGamma(c.gamma);
  s.setDelta(c.delta);
  s.setSmoothingThreshold(c.threshold);
  s.setMinEnergyChange(c.minEnergyChange);
  // A pixel that smooth() left unwritten would enter the hash as -1.
  std::vector<float> out(p.disparity.size(), -1.0f);
  std::vector<int> list;
  // The energy log goes to standard output, so the capture has to start before smooth() and end
  // after it; googletest allows one such capture at a time.
  testing::internal::CaptureStdout();
  s.smooth(p.disparity.data(), c.errorPlane ? p.error.data() : nullptr, p.confidence.data(), out.data(), c.width,
           c.height, &list);
  const std::string log = testing::internal::GetCapturedStdout();
  std::uint64_t h = 1469598103934665603ull;
  for (float v : out)
  {
    // A NaN has many bit patterns, and vector and plain arithmetic may yield different ones for
    // the same pixel. Other values keep their bits, so 0 and -0 still count as different.
    const float canonical = std::isnan(v) ? std::numeric_limits<float>::quiet_NaN() : v;
    h = fnv(h, &canonical, sizeof(canonical));
  }
  // An empty log leaves the hash of the pixels alone.
  return fnv(h, log.data(), log.size());
}

// Widths 7, 8 and 9 lie on both sides of the eight floats an AVX2 register holds; 17 and 101 leave
// one and five pixels after the last full register. Widths and heights of 1 have no neighbour in
// one direction.
const HashCase hashCases[] = {
  // The matcher's settings on sizes around the vector width.
  {1, 1, Input::surfaces, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0x2cc81440c62fd7f2ull},
  {1, 23, Input::surfaces, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0xba8c8a057469893bull},
  {23, 1, Input::surfaces, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0x2ecaf932e8e705e8ull},
  {2, 2, Input::surfaces, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0x724d548b49d08a0dull},
  {7, 5, Input::surfaces, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0x9e6a5d3673a257ceull},
  {8, 8, Input::surfaces, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0xc1594d67f0c05a1full},
  {9, 4, Input::surfaces, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0x30172d97e62cda7eull},
  {17, 13, Input::surfaces, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0xf36d275000ca0d79ull},
  {64, 30, Input::surfaces, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0xa0adf181e75043c4ull},
  {101, 37, Input::surfaces, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0x0ac2b8dcdd90d9c2ull},
  {160, 120, Input::surfaces, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0xfd0afa3d538027c8ull},
  // Iteration counts, no error plane, other constants and thresholds.
  {33, 19, Input::surfaces, true, 0, 0.7f, 0.4f, 2.0f, 0.0f, 0xb19b0f0773cb99cdull},
  {33, 19, Input::surfaces, true, 1, 0.7f, 0.4f, 2.0f, 0.0f, 0x3c016c5b8d5589d6ull},
  {33, 19, Input::surfaces, true, 2, 0.7f, 0.4f, 2.0f, 0.0f, 0x03a08c5afb107932ull},
  {33, 19, Input::surfaces, false, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0x123b128739582ef4ull},
  {33, 19, Input::surfaces, true, 100, 0.6f, 0.4f, 2.0f, 0.0f, 0xb563333b9631cbefull},
  {33, 19, Input::surfaces, true, 18, 1.5f, 0.1f, 0.5f, 0.0f, 0x116f533f384cfc16ull},
  {33, 19, Input::surfaces, false, 18, 0.2f, 2.0f, 1e9f, 0.0f, 0x7b13c199569b4a47ull},
  {33, 19, Input::surfaces, true, 18, 0.7f, 0.4f, 0.0f, 0.0f, 0x506dab6b33e7a763ull},
  // Energy evaluation, the convergence test and its log.
  {33, 19, Input::surfaces, true, 1000, 0.6f, 0.4f, 2.0f, 0.01f, 0xed6d294364a01f4aull},
  {33, 19, Input::surfaces, true, 1000, 0.6f, 0.4f, 2.0f, 1e-6f, 0x9162e1d7eeaecdf2ull},
  {47, 11, Input::special, false, 40, 0.7f, 0.4f, 2.0f, 1e-4f, 0x17c601b658d5b71bull},
  {1, 1, Input::surfaces, true, 5, 0.7f, 0.4f, 2.0f, 0.5f, 0x73844261cce2c494ull},
  {33, 19, Input::surfaces, true, 18, 0.7f, 0.4f, 2.0f, -1.0f, 0x70e952fac70f9983ull},
  // Invalid and special values.
  {31, 17, Input::special, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0x949782607ee75542ull},
  {31, 17, Input::special, false, 3, 0.6f, 0.4f, 2.0f, 0.0f, 0x0dd7b803be548ef5ull},
  {1, 19, Input::special, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0xf2c28cbdb9c8b8fdull},
  {19, 1, Input::special, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0xec73365ea49f5b38ull},
  {29, 13, Input::extreme, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0x0e8953616e52c250ull},
  {29, 13, Input::extreme, false, 18, 0.7f, 0.4f, 1e30f, 0.0f, 0x103f1556443522e6ull},
  {300, 41, Input::special, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0x20fa71454195474full},
  {257, 35, Input::special, false, 30, 0.6f, 0.4f, 2.0f, 1e-4f, 0xe4c40f9edeeb2012ull},
  {263, 29, Input::extreme, true, 18, 0.7f, 0.4f, 2.0f, 0.0f, 0xa6b5a64de8be0347ull},
  {29, 13, Input::extreme, true, 50, 0.7f, 0.4f, inf, 0.01f, 0x37fd00e06dd9ac6eull},
};

// Whatever is neither surfaces nor special is called extreme, so a new Input value needs its own
// branch here.
const char* inputName(Input i)
{
  return i == Input::surfaces ? "surfaces" : (i == Input::special ? "special" : "extreme");
}

}

TEST(PrimalDualHashes, ResultsStayBitIdentical)
{
  sgmtest::ThreadCount keep;
  std::string mismatches;
  struct Variant
  {
    int threads;
    bool vector;
  };
  // Pairs each thread count with both kinds of passes, since all of them must reach the one
  // expected hash.
  const Variant variants[] = {{1, true}, {3, true}, {8, true}, {1, false}, {3, false}, {8, false}};
  for (const Variant& v : variants)
  {
    gutil::Thread::setMaxThreads(v.threads);
    qzimage_smoothing::setPrimalDualVectorCodeAllowed(v.vector);
    for (const HashCase& c : hashCases)
    {
      const std::uint64_t h = smoothHash(c);
      // Differences are collected and not reported one by one, so a single run shows each case and
      // variant that changed.
      if (h != c.expected)
      {
        char line[200];
        // The line follows the column order of hashCases, with the hash obtained in place of the
        // expected one. PRIx64 fits the platform's type behind uint64_t, and 016 keeps leading
        // zeros, as in 0x0ac2b8dcdd90d9c2.
        std::snprintf(line, sizeof(line), "  {%d, %d, Input::%s, %s, %d, %gf, %gf, %gf, %gf, 0x%016" PRIx64
                      "ull},  // %d threads, %s\n", c.width, c.height, inputName(c.input),
                      c.errorPlane ? "true" : "false", c.iterations, c.gamma, c.delta, c.threshold,
                      c.minEnergyChange, h, v.threads, v.vector ? "vector" : "plain");
        mismatches += line;
      }
    }
  }
  // The switch outlives this test, and the next one begins by expecting the vector passes to be in
  // use.
  qzimage_smoothing::setPrimalDualVectorCodeAllowed(true);
  EXPECT_TRUE(mismatches.empty()) << "results that differ:\n" << mismatches;
}

// The vector passes are compared with the plain ones above only where the
// processor has AVX2.
TEST(PrimalDualHashes, VectorPassesRunWhereTheProcessorHasThem)
{
  // Without AVX2 both settings of the switch run the plain passes, and there is nothing to tell
  // apart.
  if (!qzimage::hasAvx2())
  {
    GTEST_SKIP() << "no AVX2";
  }
  EXPECT_TRUE(qzimage_smoothing::usePrimalDualVectorCode());
  // The switch has to take effect, or the plain variants of the hash test would run the vector
  // passes a second time.
  qzimage_smoothing::setPrimalDualVectorCodeAllowed(false);
  EXPECT_FALSE(qzimage_smoothing::usePrimalDualVectorCode());
  qzimage_smoothing::setPrimalDualVectorCodeAllowed(true);
}
