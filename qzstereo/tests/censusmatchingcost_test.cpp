/*
 * Tests the census matching cost by holding each fast route against a slower one that defines the
 * result. plainCost checks getCosts, getCosts in turn checks the cost rows and the host model of
 * the GPU volume, and that model checks the volume computed on a device. The scalar run is the
 * reference for the AVX2 and AVX-512 forms. Images and codes are random with fixed seeds, and
 * tests that depend on the processor or a GPU skip themselves where it does not suit. The last
 * test covers the marking of empty and invalid matches.
 */
#include <qzstereo/cost/censuscost_gpu.h>
#include <qzstereo/cost/censuscostrun.h>
#include <qzstereo/cost/censusmatchingcost.h>
#include <qzstereo/match/matchresult.h>

#include <qzimage/census/census.h>
#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/gpu.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#ifdef QZ_WITH_CUDA
#include <cuda_runtime_api.h>
#endif

namespace
{

// Values run from 0 to range - 1, so 16-bit tests pass 65536 to reach the full range. The same
// seed gives the same image within one build, but the standard leaves the algorithm of the
// distribution open, so expected values are computed in the tests and not written down as numbers.
template <class T>
gimage::Image<T> randomImage(long w, long h, unsigned int seed, int depth = 1, int range = 256)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(0, range - 1);
  gimage::Image<T> image(w, h, depth);
  for (long i = 0; i < w * h * depth; i++)
  {
    (&image[0][0][0])[i] = static_cast<T>(value(random));
  }
  return image;
}

// Cost by definition: candidate column clamped into the other image.
unsigned short plainCost(const gimage::Image<unsigned int>& cl, const gimage::Image<unsigned int>& cr, int side,
                         long x, long y, int d)
{
  const gimage::Image<unsigned int>& ref = side == 0 ? cl : cr;
  const gimage::Image<unsigned int>& other = side == 0 ? cr : cl;
  long c = side == 0 ? x - d : x + d;
  // With x = 3 and d = 5 on side 0 the candidate is column -2, which becomes 0; a column past the
  // right border becomes the last one.
  c = std::max(0L, std::min(other.getWidth() - 1, c));
  // The codes have 32 bits, so a cost lies between 0 and 32.
  return static_cast<unsigned short>(__builtin_popcount(ref[0][y][x] ^ other[0][y][c]));
}

// Holds a prepared cost object together with census codes computed apart from it, so that
// plainCost does not depend on the object under test. The right image uses seed + 1 and therefore
// differs from the left.
struct PreparedPair
{
  gimage::Image<unsigned char> left, right;
  gimage::Image<unsigned int> censusLeft, censusRight;
  qzstereo::CensusMatchingCost cost;

  PreparedPair(long w, long h, unsigned int seed) :
    left(randomImage<unsigned char>(w, h, seed)), right(randomImage<unsigned char>(w, h, seed + 1))
  {
    cost.setImages(left, right);
    cost.prepare();
    // The codes are computed from 16-bit copies, which keep the 8-bit values unchanged.
    gimage::Image<unsigned short> l16(w, h, 1), r16(w, h, 1);
    std::copy(&left[0][0][0], &left[0][0][0] + w * h, &l16[0][0][0]);
    std::copy(&right[0][0][0], &right[0][0][0] + w * h, &r16[0][0][0]);
    qzimage::censusTransform(censusLeft, l16);
    qzimage::censusTransform(censusRight, r16);
  }
};

TEST(CensusMatchingCost, EmptyObjectAndMatchingColumns)
{
  qzstereo::CensusMatchingCost cost;
  EXPECT_EQ(0, cost.getWidth());
  EXPECT_EQ(0, cost.getHeight());
  // Side 0 subtracts the disparity (10 - 3 = 7); every other side adds it, which the value 2
  // checks besides 1. No images are needed for this.
  EXPECT_EQ(7, cost.getMatchingX(0, 10, 3));
  EXPECT_EQ(13, cost.getMatchingX(1, 10, 3));
  EXPECT_EQ(13, cost.getMatchingX(2, 10, 3));
}

TEST(CensusMatchingCost, CostsFollowTheDefinitionAtEveryColumn)
{
  PreparedPair p(45, 9, 4);
  std::vector<unsigned short> costs(80);
  for (int side = 0; side <= 1; side++)
  {
    // The minima and counts are chosen to cross the borders of the 45 columns. For side 0, x = 0,
    // m = -50 and 80 costs the candidates run from column 50 down to -29, so a single run is
    // clamped at both ends.
    for (int m : {-50, -5, 0, 3, 20, 60})
    {
      for (int count : {1, 7, 33, 80})
      {
        for (long x = 0; x < 45; x++)
        {
          p.cost.getCosts(side, costs.data(), x, 4, count, m);
          for (int k = 0; k < count; k++)
          {
            // Entry k belongs to disparity m + k, on both sides.
            ASSERT_EQ(plainCost(p.censusLeft, p.censusRight, side, x, 4, m + k), costs[k])
              << "side " << side << " m " << m << " count " << count << " x " << x << " k " << k;
          }
        }
      }
    }
  }
}

TEST(CensusMatchingCost, CostRowEqualsTheCostsOfEachPixel)
{
  PreparedPair p(70, 9, 6);
  for (int side = 0; side <= 1; side++)
  {
    for (int m : {-50, -5, 0, 3, 20, 60})
    {
      for (int count : {1, 16, 32, 33, 48, 64, 80, 128})
      {
        // The ranges are the full row, an inner piece of 32 pixels, and the last pixel alone, so
        // both the start offset and very short rows are covered.
        for (const auto& range : {std::make_pair(0L, 70L), std::make_pair(5L, 37L), std::make_pair(69L, 70L)})
        {
          const long n = range.second - range.first;
          std::vector<unsigned short> row(static_cast<size_t>(n * count)), pixel(static_cast<size_t>(count));
          p.cost.getCostRow(side, row.data(), range.first, range.second, 4, count, m);
          for (long x = range.first; x < range.second; x++)
          {
            p.cost.getCosts(side, pixel.data(), x, 4, count, m);
            // The row begins at range.first and not at column 0, with count costs per pixel stored
            // one pixel after the other.
            const unsigned short* r = row.data() + (x - range.first) * count;
            ASSERT_EQ(pixel, std::vector<unsigned short>(r, r + count))
              << "side " << side << " m " << m << " count " << count << " x " << x;
          }
        }
      }
    }
  }
}

// One cost object over several pairs, 8 and 16 bits, of the same and of
// other sizes: every prepare() gives the costs of its own pair.
TEST(CensusMatchingCost, ReusedObjectGivesTheCostsOfEachPair)
{
  qzstereo::CensusMatchingCost reused;
  // Repeating a size, growing and then shrinking again would reveal codes or dimensions left over
  // from the preceding pair.
  const long sizes[][2] = {{45, 9}, {45, 9}, {60, 12}, {45, 9}};
  unsigned int seed = 30;
  for (const auto& size : sizes)
  {
    // The reused object alternates between 8 and 16 bits while the fresh one gets the 8-bit
    // images. The values are equal, so the costs have to be equal too.
    for (int wide = 0; wide <= 1; wide++)
    {
      const gimage::Image<unsigned char> left = randomImage<unsigned char>(size[0], size[1], seed++);
      const gimage::Image<unsigned char> right = randomImage<unsigned char>(size[0], size[1], seed++);
      qzstereo::CensusMatchingCost fresh;
      fresh.setImages(left, right);
      fresh.prepare();
      if (wide != 0)
      {
        gimage::Image<unsigned short> l16(size[0], size[1], 1), r16(size[0], size[1], 1);
        std::copy(&left[0][0][0], &left[0][0][0] + size[0] * size[1], &l16[0][0][0]);
        std::copy(&right[0][0][0], &right[0][0][0] + size[0] * size[1], &r16[0][0][0]);
        reused.setImages(l16, r16);
      }
      else
      {
        reused.setImages(left, right);
      }
      reused.prepare();
      std::vector<unsigned short> a(32), b(32);
      for (int side = 0; side <= 1; side++)
      {
        // The first and last rows are included since the census neighbourhood reaches over the
        // image border there.
        for (long y : {0L, 4L, size[1] - 1})
        {
          for (long x = 0; x < size[0]; x++)
          {
            fresh.getCosts(side, a.data(), x, y, 32, -3);
            reused.getCosts(side, b.data(), x, y, 32, -3);
            ASSERT_EQ(a, b) << size[0] << " x " << size[1] << " wide " << wide << " side " << side << " at " << x
                            << ", " << y;
          }
        }
      }
    }
  }
}

TEST(CensusMatchingCost, FirstColumnRepeatsTheOnlyCandidate)
{
  // At column 0 of the left image, disparities from 0 to 15 lead to columns 0 to -15, which are
  // all clamped to column 0, so one cost fills the whole run.
  PreparedPair p(20, 8, 9);
  std::vector<unsigned short> costs(16);
  p.cost.getCosts(0, costs.data(), 0, 3, 16, 0);
  const unsigned short c = plainCost(p.censusLeft, p.censusRight, 0, 0, 3, 0);
  EXPECT_EQ(std::vector<unsigned short>(16, c), costs);
}

TEST(CensusMatchingCost, IdenticalImagesCostNothingAtTheSameColumn)
{
  const gimage::Image<unsigned short> image = randomImage<unsigned short>(30, 10, 2, 1, 65536);
  qzstereo::CensusMatchingCost cost;
  cost.setImages(image, image);
  cost.prepare();
  std::vector<unsigned short> costs(12);
  for (int side = 0; side <= 1; side++)
  {
    for (long x : {0L, 11L, 29L})
    {
      // The range starts at -4, so entry 4 is disparity 0, where a pixel meets its own code and
      // the cost is 0.
      cost.getCosts(side, costs.data(), x, 5, 12, -4);
      EXPECT_EQ(0, costs[4]) << side << " " << x;
    }
  }
}

TEST(CensusMatchingCost, VectorRunEqualsScalarRun)
{
  // Calling the AVX2 form on a processor without it would end the program with an illegal
  // instruction, so the check has to come first.
  if (!qzimage::hasAvx2())
  {
    GTEST_SKIP() << "no AVX2";
  }
  std::mt19937 random(8);
  std::vector<unsigned int> codes(200);
  for (unsigned int& c : codes)
  {
    c = random();
  }
  codes[100] = 0xffffffffu;
  // Lengths from 0 to 70 cover the empty run, full vectors and the remainders between them.
  for (long n = 0; n <= 70; n++)
  {
    for (int step : {1, -1})
    {
      // The vectors have one entry more than the run. It keeps the value 99, so comparing whole
      // vectors also shows a write beyond n in one of the forms.
      std::vector<unsigned short> a(n + 1, 99), b(n + 1, 99);
      // A backward run starts at code 190 and reads down to 121 at most, a forward run reads from
      // 10 up to 79, so both stay within the 200 codes.
      const unsigned int* start = step > 0 ? codes.data() + 10 : codes.data() + 190;
      // With reference 0 the cost is simply the number of set bits in each candidate; the second
      // pair of calls uses a random reference.
      qzstereo::censusCostRunScalar(a.data(), 0u, start, n, step);
      qzstereo::censusCostRunAvx2(b.data(), 0u, start, n, step);
      ASSERT_EQ(a, b) << n << " " << step;
      qzstereo::censusCostRunScalar(a.data(), codes[5], start, n, step);
      qzstereo::censusCostRunAvx2(b.data(), codes[5], start, n, step);
      ASSERT_EQ(a, b) << n << " " << step;
    }
  }
}

// Common signature of the row functions, so that the AVX2 and AVX-512 forms go through the same
// cases. The last three arguments are the number of pixels, the costs per pixel and the step.
typedef void (*CostRows)(unsigned short*, const unsigned int*, const unsigned int*, long, int, int);

// Rows of the vector form against the scalar runs of every pixel, for
// counts and row lengths around the sizes of the AVX2 form's working
// buffers.
void expectRowsEqualScalarRuns(CostRows costRows)
{
  std::mt19937 random(12);
  std::vector<unsigned int> codes(6000);
  for (unsigned int& c : codes)
  {
    c = random();
  }
  // The reference row is centred on these two codes: pixel n / 2 has code 0 and the pixel before
  // it has all bits set, which puts both extremes into every row of two or more pixels.
  codes[2999] = 0xffffffffu;
  codes[3000] = 0u;
  // Runs of 16 costs split the nibbles of at most 1024 candidates at a time,
  // longer ones lay out at most 512 in nibble planes (runs of 32, 48, 64, 96,
  // 128 and 256 costs with their steps unrolled).
  const std::pair<int, long> cases[] = {{16, 1},    {16, 1009}, {16, 1010}, {16, 2500}, {32, 481},  {32, 482},
                                        {48, 465},  {48, 466},  {48, 977},  {48, 978},  {64, 1},    {64, 449},
                                        {64, 450},  {64, 961},  {64, 962},  {80, 433},  {80, 434},  {96, 417},
                                        {96, 418},  {128, 40},  {128, 385}, {128, 386}, {256, 257}, {256, 258},
                                        {496, 17},  {496, 40},  {512, 3},   {1008, 17}, {1008, 40}, {1024, 3},
                                        {1040, 20}};
  // A row of n pixels with count costs reads n + count - 1 candidates. Hence 1009 pixels with 16
  // costs need exactly 1024 and 1010 need 1025; likewise 481 pixels with 32 costs need 512 and 482
  // need 513.
  for (const auto& c : cases)
  {
    const int count = c.first;
    const long n = c.second;
    // For step -1 the candidates start count codes later, because pixel 0 reads backwards: its
    // last candidate is then code 101 and no read falls before the vector.
    for (int step : {1, -1})
    {
      // Pixel i's first candidate is candidates[i].
      const unsigned int* candidates = step > 0 ? codes.data() + 100 : codes.data() + 100 + count;
      const unsigned int* reference = codes.data() + 3000 - n / 2;
      // The fill value 99 is above the largest possible cost of 32, so an entry that was never
      // written cannot pass for a result.
      std::vector<unsigned short> rows(static_cast<size_t>(n * count), 99), run(static_cast<size_t>(count));
      costRows(rows.data(), reference, candidates, n, count, step);
      for (long i = 0; i < n; i++)
      {
        qzstereo::censusCostRunScalar(run.data(), reference[i], candidates + i, count, step);
        const unsigned short* r = rows.data() + i * count;
        ASSERT_EQ(run, std::vector<unsigned short>(r, r + count))
          << "count " << count << " n " << n << " step " << step << " pixel " << i;
      }
    }
  }
}

// Long rows are split into groups of pixels whose candidates fit the
// working buffer; runs of costs longer than the buffer take the direct way.
TEST(CensusMatchingCost, VectorRowsEqualScalarRunsAcrossGroups)
{
  if (!qzimage::hasAvx2())
  {
    GTEST_SKIP() << "no AVX2";
  }
  expectRowsEqualScalarRuns(qzstereo::censusCostRowsAvx2);
}

TEST(CensusMatchingCost, Avx512RowsEqualScalarRuns)
{
  // AVX2 support says nothing about the AVX-512 population count, so this form has its own check
  // and may be skipped while the AVX2 test runs.
  if (!qzstereo::hasAvx512Popcount())
  {
    GTEST_SKIP() << "no AVX-512 population count";
  }
  expectRowsEqualScalarRuns(qzstereo::censusCostRowsAvx512);
}

// Rows of intensities, 8-bit pairs widened 16 values at a time, against the
// intensity of each pixel.
TEST(CensusMatchingCost, IntensityRowsEqualTheIntensityOfEachPixel)
{
  for (int wide = 0; wide <= 1; wide++)
  {
    qzstereo::CensusMatchingCost cost;
    if (wide != 0)
    {
      cost.setImages(randomImage<unsigned short>(53, 4, 5, 1, 65536), randomImage<unsigned short>(53, 4, 6, 1, 65536));
    }
    else
    {
      cost.setImages(randomImage<unsigned char>(53, 4, 5), randomImage<unsigned char>(53, 4, 6));
    }
    cost.prepare();
    // The ranges give 53, 15, 32, 1 and 0 pixels: whole blocks of 16, a remainder, less than one
    // block, and an empty range that must write nothing.
    for (const auto& range : {std::make_pair(0L, 53L), std::make_pair(3L, 18L), std::make_pair(5L, 37L),
                              std::make_pair(52L, 53L), std::make_pair(20L, 20L)})
    {
      for (int side = 0; side <= 1; side++)
      {
        // One entry more than the longest range of 53 pixels, so there is an untouched value
        // behind each range for the check below.
        std::vector<unsigned short> row(54, 7);
        cost.getIntensityRow(side, row.data(), range.first, range.second, 2);
        for (long x = range.first; x < range.second; x++)
        {
          ASSERT_EQ(cost.getIntensity(side, x, 2), row[x - range.first]) << wide << " " << side << " " << x;
        }
        ASSERT_EQ(7, row[range.second - range.first]) << "written beyond the range";
      }
    }
  }
}

TEST(CensusMatchingCost, ImagesIntensityAndColour)
{
  gimage::Image<unsigned char> colour = randomImage<unsigned char>(7, 5, 3, 3);
  gimage::Image<unsigned char> grey;
  gimage::convertToGrey(grey, colour);
  qzstereo::CensusMatchingCost cost;
  cost.setImages(colour, colour);
  EXPECT_EQ(7, cost.getWidth());
  EXPECT_EQ(5, cost.getHeight());
  // Intensities are available directly after setImages; the same pixel is read again after
  // prepare(), this time from the other side. The colour image is expected to be converted as
  // convertToGrey does it.
  EXPECT_EQ(grey[0][2][3], cost.getIntensity(0, 3, 2));
  cost.prepare();
  EXPECT_EQ(grey[0][2][3], cost.getIntensity(1, 3, 2));

  const gimage::Image<unsigned short> deep = randomImage<unsigned short>(4, 4, 1, 1, 65536);
  // An object that was already prepared takes a new pair of another size and depth, and returns
  // the 16-bit values unscaled.
  cost.setImages(deep, deep);
  EXPECT_EQ(deep[0][3][1], cost.getIntensity(0, 1, 3));

  // Two kinds of input are refused: images of different width, and a pair that agrees in size but
  // has two channels.
  EXPECT_THROW(cost.setImages(randomImage<unsigned char>(4, 4, 1), randomImage<unsigned char>(5, 4, 1)),
               gutil::InvalidArgumentException);
  EXPECT_THROW(cost.setImages(randomImage<unsigned char>(4, 4, 1, 2), randomImage<unsigned char>(4, 4, 1, 2)),
               gutil::InvalidArgumentException);
}

TEST(CensusMatchingCost, Downscaled)
{
  for (int bits : {8, 16})
  {
    qzstereo::CensusMatchingCost cost;
    if (bits == 8)
    {
      cost.setImages(randomImage<unsigned char>(641, 480, 1), randomImage<unsigned char>(641, 480, 2));
    }
    else
    {
      cost.setImages(randomImage<unsigned short>(641, 480, 1), randomImage<unsigned short>(641, 480, 2));
    }
    std::unique_ptr<qzstereo::MatchingCost> small(cost.createDownscaled(2));
    // An odd width rounds up when halved, 641 to 321, so the last column is not lost; 480 gives
    // exactly 240.
    EXPECT_EQ(321, small->getWidth()) << bits;
    EXPECT_EQ(240, small->getHeight()) << bits;
  }
}

TEST(CensusMatchingCost, GpuEntriesWithoutGpu)
{
  // The exceptions below are expected where no GPU can be used, so the test makes no sense on a
  // machine that has one.
  if (qzimage::checkGPU())
  {
    GTEST_SKIP() << "a GPU is usable here";
  }
  qzstereo::CensusMatchingCost cost;
  cost.setImages(randomImage<unsigned char>(8, 8, 1), randomImage<unsigned char>(8, 8, 2));
  // The exception is caught by hand because EXPECT_THROW checks its type but not its message. The
  // buffers passed are null, so the lack of a GPU has to be noticed before they are used.
  try
  {
    cost.computeCostGPU(0, nullptr, 0, 0, 8, 8, 4, 0, nullptr, 0, nullptr);
    FAIL() << "no exception";
  }
  catch (const qzimage::GPUException& e)
  {
    EXPECT_STREQ("GPU exception: No GPU available!", e.what());
  }
  EXPECT_THROW(cost.copyImageGPU(1, nullptr, 0, 0, 8, 8, nullptr), qzimage::GPUException);
}

// The packed cost volume of the GPU path for the window that covers the
// whole image (then the window census equals the image census) against
// getCosts; with scratch, the census codes are placed in it.
void expectFullWindowEqualsCpuCosts(PreparedPair& p, int side, int words, int m, bool withScratch)
{
  const long w = p.left.getWidth(), h = p.left.getHeight();
  const qzstereo::CostImage left{&p.left[0][0][0], nullptr, w, h};
  const qzstereo::CostImage right{&p.right[0][0][0], nullptr, w, h};
  // One pixel takes words entries of 32 bits, each with four costs of one byte.
  std::vector<unsigned int> volume(w * h * words);
  // Without scratch the vector is empty and a null pointer is passed along with the size 0.
  std::vector<unsigned int> scratch(withScratch ? 4 * w * h + 64 * h : 0);
  qzstereo::computeCensusCostHost(side, volume.data(), left, right, 0, 0, w, h, words, m,
                                  withScratch ? scratch.data() : nullptr, scratch.size());
  std::vector<unsigned short> costs(4 * words);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      p.cost.getCosts(side, costs.data(), x, y, 4 * words, m);
      for (int k = 0; k < 4 * words; k++)
      {
        // Cost k is byte k % 4 of word k / 4, lowest byte first: cost 5 is in bits 8 to 15 of word
        // 1.
        const unsigned int packed = volume[(y * w + x) * words + k / 4];
        ASSERT_EQ(costs[k], (packed >> (8 * (k % 4))) & 0xff)
          << "side " << side << " words " << words << " m " << m << " at " << x << ", " << y << " k " << k;
      }
    }
  }
}

TEST(CensusMatchingCostGpuModel, FullWindowsEqualCpuCosts)
{
  PreparedPair p(70, 6, 12);
  for (int side = 0; side <= 1; side++)
  {
    // These are 8 and 128 disparities; the latter exceed the 70 columns, so every pixel also has
    // clamped candidates.
    for (int words : {2, 32})
    {
      expectFullWindowEqualsCpuCosts(p, side, words, 0, false);
    }
  }
}

// A range that leaves no candidate in the other image (minimum disparity at
// or beyond the width) gives what the CPU path gives, the costs against the
// nearest column, instead of an error.
TEST(CensusMatchingCostGpuModel, RangeWithoutCandidatesGivesTheCpuCosts)
{
  PreparedPair p(40, 7, 5);
  // In 40 columns the largest x is 39, so a minimum disparity of 40 is the first to put all
  // candidates left of the image; 41 and 100 go further beyond.
  for (int m : {40, 41, 100})
  {
    for (bool withScratch : {false, true})
    {
      expectFullWindowEqualsCpuCosts(p, 0, 2, m, withScratch);
    }
  }
  PreparedPair narrow(2, 5, 8);  // fewer columns than the census reaches
  expectFullWindowEqualsCpuCosts(narrow, 0, 2, 3, false);
}

TEST(CensusMatchingCostGpuModel, WindowsAndArguments)
{
  // For side 0 the right window starts at 100 - 10 - 64 = 26 and ends at 150 - 10 = 140, which
  // makes 114 columns. For side 1 the left window starts at 100 + 10 = 110 and extends to the
  // image end at 640, which makes 530.
  const qzstereo::CostWindows a = qzstereo::getCostWindows(0, 100, 50, 64, 10, 640);
  EXPECT_EQ(26, a.rightStart);
  EXPECT_EQ(114, a.rightWidth);
  const qzstereo::CostWindows b = qzstereo::getCostWindows(1, 100, 50, 64, 10, 640);
  EXPECT_EQ(110, b.leftStart);
  EXPECT_EQ(530, b.leftWidth);

  std::vector<unsigned char> pixels(64);
  const qzstereo::CostImage image{pixels.data(), nullptr, 8, 8};
  std::vector<unsigned int> volume(8 * 8 * 4);
  // The window starts at row 4 and has 5 rows, so it ends one row below the 8 rows of the image.
  // The second call has a window of width 0.
  EXPECT_THROW(qzstereo::computeCensusCostHost(0, volume.data(), image, image, 0, 4, 8, 5, 4, 0),
               gutil::InvalidArgumentException);
  EXPECT_THROW(qzstereo::computeCensusCostHost(0, volume.data(), image, image, 0, 0, 0, 8, 4, 0),
               gutil::InvalidArgumentException);
}

#ifdef QZ_WITH_CUDA
TEST(CensusMatchingCostGpu, VolumeEqualsHostModel)
{
  if (!qzimage::checkGPU())
  {
    GTEST_SKIP() << "no GPU";
  }
  const long w = 90, h = 20;
  PreparedPair p(w, h, 21);
  const qzstereo::CostImage left{&p.left[0][0][0], nullptr, w, h};
  const qzstereo::CostImage right{&p.right[0][0][0], nullptr, w, h};
  for (int side = 0; side <= 1; side++)
  {
    // The window lies inside the image, unlike in the host tests against getCosts, so offsets in
    // both directions are covered as well.
    const long x = 10, y = 3, ww = 60, hh = 12;
    const int words = 8, m = 2;
    std::vector<unsigned int> model(ww * hh * words), gpu(ww * hh * words);
    qzstereo::computeCensusCostHost(side, model.data(), left, right, x, y, ww, hh, words, m);
    // The buffer size is in bytes, four per packed word, and the copy below has to use the same
    // size.
    qzimage::DeviceBuffer volume(gpu.size() * 4, "volume");
    p.cost.computeCostGPU(side, volume.as<unsigned int>(), x, y, ww, hh, words, m, nullptr, 0, nullptr);
    cudaMemcpy(gpu.data(), volume.get(), gpu.size() * 4, cudaMemcpyDeviceToHost);
    // Errors are checked before the comparison, so that a failed copy is reported as such and not
    // as wrong costs.
    qzimage::checkGPUError(__FILE__, __LINE__);
    EXPECT_EQ(model, gpu) << side;
  }
}
#endif

TEST(MatchResult, EmptyMatchAndInvalidation)
{
  gimage::Image<float> result;
  qzstereo::setEmptyMatch(result, 4, 3);
  ASSERT_EQ(3, result.getDepth());
  // 4 x 3 pixels with 3 channels make 36 values, all of them infinite in an empty match.
  for (long i = 0; i < 36; i++)
  {
    EXPECT_EQ(INFINITY, (&result[0][0][0])[i]);
  }
  result[1][2][3] = 0.5f;
  // The position is given as column 3, row 2. The first channel becomes invalid and the other two
  // are set to 0, including the 0.5 stored just before.
  qzstereo::invalidateMatch(result, 3, 2);
  EXPECT_FALSE(qzstereo::isValidDisparity(result[0][2][3]));
  EXPECT_EQ(0.0f, result[1][2][3]);
  EXPECT_EQ(0.0f, result[2][2][3]);
  // NaN counts as invalid like infinity, while a negative disparity is a valid one.
  EXPECT_FALSE(qzstereo::isValidDisparity(NAN));
  EXPECT_TRUE(qzstereo::isValidDisparity(-3.5f));

  std::vector<float> memory(2 * 2 * 3);
  gimage::Image<float> wrapped;
  wrapped.wrap(memory.data(), 2, 2, 3);
  // The image wraps foreign memory for 2 x 2 pixels and cannot be resized to 4 x 3, so an
  // exception is expected.
  EXPECT_THROW(qzstereo::setEmptyMatch(wrapped, 4, 3), std::runtime_error);
}

}
