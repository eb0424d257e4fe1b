// The run kernels of the CPU semi-global matcher: the AVX2 form against the
// plain form on the same runs of pixels.
#include <qzstereo/cost/alignedcostrow.h>
#include <qzstereo/sgm/sgmaggregate.h>
#include <qzstereo/sgm/sgmpixelrun.h>
#include <qzstereo/sgm/sgmvector.h>

#include <qzimage/census/census.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

using namespace qzstereo;

namespace
{

// Everything a run reads and writes, for one of the two forms.
struct RunData
{
  AlignedCostRow diagonal, diagonalBefore, vertical, antiDiagonal, costs, sums, horizontal, zero, completed;
  std::vector<unsigned short> current, adjacent, penalties;
  std::vector<PixelWinners> winners;
  PixelRun run{};

  RunData(long width, int D, long begin, long end)
    : current(width), adjacent(width), penalties(256), winners(width)
  {
    for (AlignedCostRow* r : {&diagonal, &diagonalBefore, &vertical, &antiDiagonal})
    {
      r->resize(width, pathColumnWords(D));
    }
    costs.resize(width, D);
    sums.resize(width, D);
    horizontal.resize(1, D);
    zero.resize(1, D);
    completed.resize(width, D);
    for (int d = 0; d < D; d++)
    {
      zero.column(0)[d] = 0;
    }
    run.begin = begin;
    run.end = end;
    run.width = width;
    run.D = D;
    run.penalties = penalties.data();
    run.current = current.data();
    run.adjacent = adjacent.data();
    run.costs = costs.column(0);
    run.horizontal = horizontal.column(0);
    run.diagonal = diagonal.column(0);
    run.diagonalBefore = diagonalBefore.column(0);
    run.vertical = vertical.column(0);
    run.antiDiagonal = antiDiagonal.column(0);
    run.pathWords = pathColumnWords(D);
    run.zero = zero.column(0);
    run.sums = sums.column(0);
    run.sumWords = D;
    run.completedSums = completed.column(0);
    run.winners = winners.data();
  }
};

// A path vector: any values, or (unnormalised) a normalised vector of
// entries up to top raised by its minimum, stored behind it.
void fillPath(unsigned short* v, int D, bool unnormalised, unsigned int top, std::mt19937& random)
{
  if (!unnormalised)
  {
    std::uniform_int_distribution<int> any(0, 65535);
    const bool high = random() % 4 == 0;
    for (int d = 0; d < D; d++)
    {
      v[d] = static_cast<unsigned short>(high ? 65535 - any(random) % 50 : any(random) % 3000);
    }
    return;
  }
  std::uniform_int_distribution<unsigned int> entry(0, top);
  const unsigned short minimum = static_cast<unsigned short>(random() % 33);
  for (int d = 0; d < D; d++)
  {
    v[d] = static_cast<unsigned short>(minimum + entry(random));
  }
  v[random() % D] = minimum;
  v[D] = minimum;
}

bool sameValues(const unsigned short* a, const unsigned short* b, int n)
{
  return std::equal(a, a + n, b);
}

// The inputs of a trial, the same for every run form given the same seed:
// intensities, costs, sums and path vectors at random. Small scaled
// penalties keep unnormalised paths within their bound; intensities of a
// small range give equal neighbours and differences below 256, of the
// full range larger ones.
void fillRun(RunData& r, long width, int D, bool forward, bool unnormalised, bool sumWinner, unsigned short P1,
             unsigned short scaledP2, int intensityRange, unsigned int seed)
{
  r.run.forward = forward;
  r.run.P1 = P1;
  r.run.scaledP2 = scaledP2;
  r.run.completing = sumWinner;
  r.run.costColumn = 0;
  for (int d = 0; d < 256; d++)
  {
    r.penalties[d] = adaptP2(0, static_cast<unsigned short>(d), scaledP2);
  }
  const unsigned int top = scaledP2 + 32u;
  std::mt19937 inputs(seed);
  auto fill = [&](unsigned short* v, long n, auto make) {
    for (long i = 0; i < n; i++)
    {
      v[i] = make();
    }
  };
  fill(r.current.data(), width, [&] { return static_cast<unsigned short>(inputs() % intensityRange); });
  fill(r.adjacent.data(), width, [&] { return static_cast<unsigned short>(inputs() % intensityRange); });
  for (long x = 0; x < width; x++)
  {
    fill(r.costs.column(x), D, [&] { return static_cast<unsigned short>(inputs() % 33); });
    fill(r.sums.column(x), D, [&] {
      return static_cast<unsigned short>(unnormalised ? inputs() % (4 * top) : inputs() % 65536);
    });
    for (AlignedCostRow* path : {&r.diagonal, &r.diagonalBefore, &r.vertical, &r.antiDiagonal})
    {
      fillPath(path->column(x), D, unnormalised, top, inputs);
    }
  }
  fillPath(r.horizontal.column(0), D, unnormalised, top, inputs);
  r.run.horizontalMinimum = unnormalised ? r.horizontal.column(0)[D] : 0;
}

// Everything that two forms of the run wrote is the same: the path columns
// with their minima (unnormalised), the sums, the horizontal path and the
// winners that were asked for.
void expectSameRun(RunData& a, RunData& b, long width, int D, bool unnormalised, bool pathWinners, bool sumWinner)
{
  const int pathValues = unnormalised ? D + 1 : D;
  for (long x = 0; x < width; x++)
  {
    ASSERT_TRUE(sameValues(a.diagonal.column(x), b.diagonal.column(x), pathValues)) << "diagonal " << x;
    ASSERT_TRUE(sameValues(a.vertical.column(x), b.vertical.column(x), pathValues)) << "vertical " << x;
    ASSERT_TRUE(sameValues(a.antiDiagonal.column(x), b.antiDiagonal.column(x), pathValues)) << "anti-diagonal " << x;
    ASSERT_TRUE(sameValues(a.sums.column(x), b.sums.column(x), D)) << "sum " << x;
  }
  ASSERT_TRUE(sameValues(a.horizontal.column(0), b.horizontal.column(0), D));
  if (unnormalised)
  {
    ASSERT_EQ(a.run.horizontalMinimum, b.run.horizontalMinimum);
  }
  for (long j = 0; j < a.run.end - a.run.begin; j++)
  {
    const PixelWinners& u = a.winners[j];
    const PixelWinners& v = b.winners[j];
    for (int k = 0; pathWinners && k < 4; k++)
    {
      ASSERT_EQ(u.path[k], v.path[k]) << "position " << j << " path " << k;
    }
    if (sumWinner)
    {
      ASSERT_TRUE(sameValues(a.completed.column(j), b.completed.column(j), D)) << "completed " << j;
      ASSERT_EQ(u.sum, v.sum) << "position " << j;
      ASSERT_EQ(u.sumMinimum, v.sumMinimum) << "position " << j;
    }
  }
}

TEST(SgmPixelRun, VectorRunEqualsPlainRun)
{
  if (!qzimage::hasAvx2())
  {
    GTEST_SKIP() << "no AVX2";
  }
  std::mt19937 random(23);
  // Runs at the row's start, inside it, at its end and over the whole row
  // (more than one group of penalties), runs of one or two pixels at the
  // row's ends and inside it; rows of one and two pixels, whose first
  // pixel is also their last.
  constexpr long w = 53;
  const long runs[][3] = {{w, 0, 16},    {w, 5, 21},     {w, 30, 37},    {w, w - 16, w}, {w, 0, w}, {w, 0, 1},
                          {w, 1, 2},     {w, 26, 28},    {w, w - 1, w},  {w, w - 2, w},  {1, 0, 1}, {2, 0, 2}};
  int trial = 0;
  // D with kernels of its own and one without.
  for (int D : {16, 32, 48, 64, 128, 256, 96})
  {
    for (const auto& range : runs)
    {
      const long width = range[0];
      for (int variant = 0; variant < 16; variant++, trial++)
      {
        const bool forward = variant % 2 == 0;
        const bool unnormalised = variant / 2 % 2 == 1;
        const bool pathWinners = variant / 4 % 2 == 1;
        const bool sumWinner = variant / 8 % 2 == 1;
        SCOPED_TRACE(::testing::Message() << "D " << D << " width " << width << " run " << range[1] << " ... "
                                          << range[2] << " variant " << variant);
        RunData plain(width, D, range[1], range[2]), vector(width, D, range[1], range[2]);
        const unsigned short scaledP2 = static_cast<unsigned short>(unnormalised ? random() % 2000 : random() % 65536);
        const unsigned short P1 = static_cast<unsigned short>(random() % 40);
        const int intensityRange = trial % 3 == 0 ? 6 : (trial % 3 == 1 ? 256 : 65536);
        for (RunData* r : {&plain, &vector})
        {
          fillRun(*r, width, D, forward, unnormalised, sumWinner, P1, scaledP2, intensityRange,
                  static_cast<unsigned int>(trial));
        }

        runKernelScalar(D, unnormalised, pathWinners, sumWinner)(plain.run);
        runKernelAvx2(D, unnormalised, pathWinners, sumWinner)(vector.run);
        expectSameRun(plain, vector, width, D, unnormalised, pathWinners, sumWinner);
        if (::testing::Test::HasFatalFailure())
        {
          return;
        }
      }
    }
  }
}

// For every D and variant (forward, unnormalised, path winners, sum
// winner: bits 0 ... 3), the run kernels that kernels(D, variant) gives
// write what the plain kernel writes, and what each other, on runs over a
// whole row, inside it, at its ends and a row of one pixel.
template <class Kernels>
void expectRunsEqualPlainRuns(std::initializer_list<int> Ds, unsigned int seed, Kernels kernels)
{
  std::mt19937 random(seed);
  constexpr long w = 37;
  const long runs[][3] = {{w, 0, w}, {w, 3, 19}, {w, w - 2, w}, {w, 0, 1}, {1, 0, 1}};
  int trial = 0;
  for (int D : Ds)
  {
    for (int variant = 0; variant < 16; variant++)
    {
      const bool forward = variant % 2 == 0;
      const bool unnormalised = variant / 2 % 2 == 1;
      const bool pathWinners = variant / 4 % 2 == 1;
      const bool sumWinner = variant / 8 % 2 == 1;
      const std::vector<RunKernel> forms = kernels(D, unnormalised, pathWinners, sumWinner);
      if (::testing::Test::HasFatalFailure())
      {
        return;
      }
      for (const auto& range : runs)
      {
        const long width = range[0];
        SCOPED_TRACE(::testing::Message() << "D " << D << " width " << width << " run " << range[1] << " ... "
                                          << range[2] << " variant " << variant);
        const unsigned short scaledP2 = static_cast<unsigned short>(unnormalised ? random() % 2000 : random() % 65536);
        const unsigned short P1 = static_cast<unsigned short>(random() % 40);
        const int intensityRange = trial % 3 == 0 ? 6 : (trial % 3 == 1 ? 256 : 65536);
        auto filled = [&] {
          auto r = std::make_unique<RunData>(width, D, range[1], range[2]);
          fillRun(*r, width, D, forward, unnormalised, sumWinner, P1, scaledP2, intensityRange,
                  static_cast<unsigned int>(1000 + trial));
          return r;
        };
        trial++;
        const auto plain = filled();
        runKernelScalar(D, unnormalised, pathWinners, sumWinner)(plain->run);
        for (RunKernel form : forms)
        {
          const auto data = filled();
          form(data->run);
          expectSameRun(*plain, *data, width, D, unnormalised, pathWinners, sumWinner);
          if (::testing::Test::HasFatalFailure())
          {
            return;
          }
        }
      }
    }
  }
}

// The kernels with their chunks unrolled give what the kernel for any D and
// the plain kernel give, in both forms, with and without winners, along the
// row both ways: the counts with blocks fixed at compile time, and counts
// of every last block and of one to several blocks before it in the
// unnormalised form (the normalised form runs those with the kernel for
// any D).
TEST(SgmPixelRun, UnrolledRunsEqualTheRunForAnyD)
{
  if (!qzimage::hasAvx2())
  {
    GTEST_SKIP() << "no AVX2";
  }
  expectRunsEqualPlainRuns({16, 32, 48, 64, 80, 112, 128, 208, 256, 400, 416, 96, 144, 160, 176, 192, 240, 304, 512},
                           71,
                           [](int D, bool unnormalised, bool pathWinners, bool sumWinner) {
                             const RunKernel fixedKernel = runKernelAvx2(D, unnormalised, pathWinners, sumWinner);
                             const RunKernel anyKernel = genericRunKernelAvx2(unnormalised, pathWinners, sumWinner);
                             // The normalised form unrolls a few counts only.
                             const bool normalisedUnrolled =
                               D == 16 || D == 32 || D == 64 || D == 128 || D == 208 || D == 256 || D == 416;
                             if (unnormalised || normalisedUnrolled)
                             {
                               EXPECT_NE(fixedKernel, anyKernel) << "D " << D << " has no unrolled kernel";
                             }
                             return std::vector<RunKernel>{anyKernel, fixedKernel};
                           });
}

// The runs in 32-entry vectors (the unnormalised ones of every D of 32 or
// more: the counts with a layout of their own, among them D of an odd
// count of 16-entry chunks, whose last vector is half full, and counts of
// every last block, one block or several, full and half full) give what the
// plain runs give, as the AVX2 runs do.
TEST(SgmPixelRun, Avx512RunsEqualAvx2Runs)
{
  if (!qzimage::hasAvx2() || !hasAvx512Aggregation())
  {
    GTEST_SKIP() << "no AVX-512 BW";
  }
  expectRunsEqualPlainRuns({32, 48, 64, 80, 112, 128, 208, 256, 400, 416, 96, 144, 160, 176, 192, 240, 272, 304, 352,
                            464, 480, 512},
                           89, [](int D, bool unnormalised, bool pathWinners, bool sumWinner) {
                             const RunKernel avx512 = runKernelAvx512(D, unnormalised, pathWinners, sumWinner);
                             const RunKernel avx2 = runKernelAvx2(D, unnormalised, pathWinners, sumWinner);
                             if (unnormalised)
                             {
                               EXPECT_NE(avx512, avx2) << "D " << D << " has no AVX-512 run";
                             }
                             return std::vector<RunKernel>{avx512};
                           });
}

}
