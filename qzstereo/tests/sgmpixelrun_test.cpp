// The run kernels of the CPU semi-global matcher: the AVX2 form against the
// plain form on the same runs of pixels.
#include <qzstereo/cost/alignedcostrow.h>
#include <qzstereo/sgm/sgmaggregate.h>
#include <qzstereo/sgm/sgmpixelrun.h>
#include <qzstereo/sgm/sgmvector.h>

#include <qzimage/census/census.h>

#include <gtest/gtest.h>

#include <algorithm>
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
  for (int D : {16, 32, 48, 64, 128, 256, 80})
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
        // Small scaled penalties keep unnormalised paths within their
        // bound; intensities of a small range give equal neighbours and
        // differences below 256, of the full range larger ones.
        const unsigned short scaledP2 = static_cast<unsigned short>(unnormalised ? random() % 2000 : random() % 65536);
        const unsigned short P1 = static_cast<unsigned short>(random() % 40);
        const int intensityRange = trial % 3 == 0 ? 6 : (trial % 3 == 1 ? 256 : 65536);
        const unsigned int top = scaledP2 + 32u;
        auto fill = [&](unsigned short* v, int n, auto make) {
          for (int i = 0; i < n; i++)
          {
            v[i] = make();
          }
        };
        for (RunData* r : {&plain, &vector})
        {
          r->run.forward = forward;
          r->run.P1 = P1;
          r->run.scaledP2 = scaledP2;
          r->run.completing = sumWinner;
          r->run.costColumn = 0;
          for (int d = 0; d < 256; d++)
          {
            r->penalties[d] = adaptP2(0, static_cast<unsigned short>(d), scaledP2);
          }
        }
        // The same random inputs for both forms.
        std::mt19937 inputs(static_cast<unsigned int>(trial));
        for (RunData* r : {&plain, &vector})
        {
          inputs.seed(static_cast<unsigned int>(trial));
          fill(r->current.data(), width, [&] { return static_cast<unsigned short>(inputs() % intensityRange); });
          fill(r->adjacent.data(), width, [&] { return static_cast<unsigned short>(inputs() % intensityRange); });
          for (long x = 0; x < width; x++)
          {
            fill(r->costs.column(x), D, [&] { return static_cast<unsigned short>(inputs() % 33); });
            fill(r->sums.column(x), D, [&] {
              return static_cast<unsigned short>(unnormalised ? inputs() % (4 * top) : inputs() % 65536);
            });
            for (AlignedCostRow* path : {&r->diagonal, &r->diagonalBefore, &r->vertical, &r->antiDiagonal})
            {
              fillPath(path->column(x), D, unnormalised, top, inputs);
            }
          }
          fillPath(r->horizontal.column(0), D, unnormalised, top, inputs);
          r->run.horizontalMinimum = unnormalised ? r->horizontal.column(0)[D] : 0;
        }

        runKernelScalar(D, unnormalised, pathWinners, sumWinner)(plain.run);
        runKernelAvx2(D, unnormalised, pathWinners, sumWinner)(vector.run);

        // Path columns with their minima (unnormalised) and the sums.
        const int pathValues = unnormalised ? D + 1 : D;
        for (long x = 0; x < width; x++)
        {
          ASSERT_TRUE(sameValues(plain.diagonal.column(x), vector.diagonal.column(x), pathValues)) << "diagonal " << x;
          ASSERT_TRUE(sameValues(plain.vertical.column(x), vector.vertical.column(x), pathValues)) << "vertical " << x;
          ASSERT_TRUE(sameValues(plain.antiDiagonal.column(x), vector.antiDiagonal.column(x), pathValues))
            << "anti-diagonal " << x;
          ASSERT_TRUE(sameValues(plain.sums.column(x), vector.sums.column(x), D)) << "sum " << x;
        }
        ASSERT_TRUE(sameValues(plain.horizontal.column(0), vector.horizontal.column(0), D));
        if (unnormalised)
        {
          ASSERT_EQ(plain.run.horizontalMinimum, vector.run.horizontalMinimum);
        }
        for (long j = 0; j < range[2] - range[1]; j++)
        {
          const PixelWinners& a = plain.winners[j];
          const PixelWinners& b = vector.winners[j];
          for (int k = 0; pathWinners && k < 4; k++)
          {
            ASSERT_EQ(a.path[k], b.path[k]) << "position " << j << " path " << k;
          }
          if (sumWinner)
          {
            ASSERT_TRUE(sameValues(plain.completed.column(j), vector.completed.column(j), D)) << "completed " << j;
            ASSERT_EQ(a.sum, b.sum) << "position " << j;
            ASSERT_EQ(a.sumMinimum, b.sumMinimum) << "position " << j;
          }
        }
      }
    }
  }
}

}
