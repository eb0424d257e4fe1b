// A run of pixels of one row of an aggregation pass after its first row, in
// one call: the pixel kernel of sgmvectorops.h for every pixel, with the
// penalties, the path columns and the sums of each pixel found along the
// way. The passes fill the run's record and call the kernel chosen for it;
// the loop (runPixels) is built by each vector operation file around its
// own kernels, so that they are inlined.
#pragma once

#include <qzstereo/sgm/sgmvectorops.h>

namespace qzstereo
{

// The pixels at positions begin ... end - 1 (pass order: column x = p
// forward, width - 1 - p backward) of a row y after the first of its pass.
// Its predecessors along the row are the columns x - 1 forward and x + 1
// backward. Path columns hold pathWords values each, the path's minimum
// behind its D costs (written and read by the kernels that keep the paths
// unnormalised).
struct PixelRun
{
  long begin = 0, end = 0;
  long width = 0;
  bool forward = true;
  int D = 0;
  unsigned short P1 = 0;
  // P2' of the intensity differences 0 ... 255; a larger difference
  // gives scaledP2 / difference.
  const unsigned short* penalties = nullptr;
  unsigned short scaledP2 = 0;
  const unsigned short* current = nullptr;   // intensities of row y
  const unsigned short* adjacent = nullptr;  // of the row before in pass order
  // Costs of column x at costs + (x - costColumn) * D.
  const unsigned short* costs = nullptr;
  long costColumn = 0;
  // The row's horizontal path and its minimum, carried from pixel to pixel.
  unsigned short* horizontal = nullptr;
  unsigned short horizontalMinimum = 0;
  // Column x of a path row at row + x * pathWords: the diagonal row of
  // row y and that of the row before.
  unsigned short* diagonal = nullptr;
  const unsigned short* diagonalBefore = nullptr;
  unsigned short* vertical = nullptr;
  unsigned short* antiDiagonal = nullptr;
  long pathWords = 0;
  const unsigned short* zero = nullptr;  // D zeros
  // Sum of column x at sums + x * sumWords: stored, or (completing) added
  // to and written to completedSums + (p - begin) * D.
  unsigned short* sums = nullptr;
  long sumWords = 0;
  bool completing = false;
  unsigned short* completedSums = nullptr;
  PixelWinners* winners = nullptr;  // of position p at p - begin
};

// The run with one kernel choice (see pixelKernelScalar).
using RunKernel = void (*)(PixelRun& run);

RunKernel runKernelScalar(int D, bool unnormalised, bool pathWinners, bool sumWinner);
RunKernel runKernelAvx2(int D, bool unnormalised, bool pathWinners, bool sumWinner);

// The AVX2 run for any D, each path stepped over all chunks in turn: the
// reference of the runs with their chunks unrolled, which runKernelAvx2
// gives for every D of the unnormalised form (see
// chooseUnnormalisedChunks) and for the counts of chooseChunks of the
// normalised one.
RunKernel genericRunKernelAvx2(bool unnormalised, bool pathWinners, bool sumWinner);

// Whether the processor has AVX-512 F and BW, for runKernelAvx512.
bool hasAvx512Aggregation();

// runKernelAvx2, with the unnormalised runs of the disparity counts that
// have kernels of their own (D of 32 or more) in 32-entry vectors.
RunKernel runKernelAvx512(int D, bool unnormalised, bool pathWinners, bool sumWinner);

// Columns whose penalties a run finds at once.
constexpr long runPenaltyColumns = 16;

// The penalties P2' of the columns xa ... xa + n - 1 (n <= 16) of a run,
// column x at x - xa, each towards one neighbour of the pixel: in its row
// the column before and after it, in the row before the columns x - 1, x
// and x + 1. A neighbour outside the row gives any value (the paths from
// there start anew).
struct RunPenalties
{
  unsigned short before[runPenaltyColumns];          // x - 1 in the row
  unsigned short after[runPenaltyColumns];           // x + 1 in the row
  unsigned short adjacentBefore[runPenaltyColumns];  // x - 1 in the row before
  unsigned short adjacent[runPenaltyColumns];        // x in the row before
  unsigned short adjacentAfter[runPenaltyColumns];   // x + 1 in the row before
};

namespace
{

// P2' between the intensities a and b.
inline unsigned short runPenalty(const PixelRun& run, unsigned short a, unsigned short b)
{
  const int diff = a > b ? a - b : b - a;
  return diff < 256 ? run.penalties[diff] : static_cast<unsigned short>(run.scaledP2 / diff);
}

// RunPenalties of the columns xa ... xa + n - 1, one at a time.
inline void findRunPenalties(const PixelRun& run, long xa, long n, RunPenalties& r)
{
  const unsigned short* const current = run.current;
  const unsigned short* const adjacent = run.adjacent;
  for (long l = 0; l < n; l++)
  {
    const long x = xa + l;
    const unsigned short i0 = current[x];
    const bool left = x > 0;
    const bool right = x + 1 < run.width;
    r.before[l] = left ? runPenalty(run, i0, current[x - 1]) : 0;
    r.after[l] = right ? runPenalty(run, i0, current[x + 1]) : 0;
    r.adjacentBefore[l] = left ? runPenalty(run, i0, adjacent[x - 1]) : 0;
    r.adjacent[l] = runPenalty(run, i0, adjacent[x]);
    r.adjacentAfter[l] = right ? runPenalty(run, i0, adjacent[x + 1]) : 0;
  }
}

// The loop of the run around kernel(p, w), the penalties of every 16
// columns found first by penalties(run, xa, n, r); unnormalised: the kernel
// keeps the paths unnormalised and reports their minima.
template <bool unnormalised, class Kernel, class Penalties>
inline void runPixels(PixelRun& run, Kernel kernel, Penalties penalties)
{
  const int D = run.D;
  const long width = run.width;
  const long step = run.forward ? 1 : -1;
  const long pathWords = run.pathWords;
  PixelPaths p;
  p.D = D;
  p.P1 = run.P1;
  p.accumulate = run.completing;
  p.out[0] = run.horizontal;
  unsigned short horizontalMinimum = run.horizontalMinimum;
  RunPenalties pen;
  for (long q0 = run.begin; q0 < run.end; q0 += runPenaltyColumns)
  {
    const long q1 = q0 + runPenaltyColumns < run.end ? q0 + runPenaltyColumns : run.end;
    const long xa = run.forward ? q0 : width - q1;
    penalties(run, xa, q1 - q0, pen);
    // The neighbours before and after a pixel in pass order.
    const unsigned short* const rowBefore = run.forward ? pen.before : pen.after;
    const unsigned short* const diagonalBefore = run.forward ? pen.adjacentBefore : pen.adjacentAfter;
    const unsigned short* const antiDiagonalAfter = run.forward ? pen.adjacentAfter : pen.adjacentBefore;
    // Column x of the first position and the records of its pixel; each
    // further position moves them by one column in pass order.
    long x = run.forward ? q0 : width - 1 - q0;
    const unsigned short* costs = run.costs + (x - run.costColumn) * D;
    unsigned short* diagonal = run.diagonal + x * pathWords;
    const unsigned short* diagonalBeforeColumn = run.diagonalBefore + x * pathWords;
    unsigned short* vertical = run.vertical + x * pathWords;
    unsigned short* antiDiagonal = run.antiDiagonal + x * pathWords;
    unsigned short* sum = run.sums + x * run.sumWords;
    unsigned short* completed = run.completedSums + (q0 - run.begin) * D;
    PixelWinners* winners = run.winners + (q0 - run.begin);
    const long pathStep = step * pathWords;
    const long costStep = step * D;
    const long sumStep = step * run.sumWords;
    for (long q = q0; q < q1; q++)
    {
      const long l = x - xa;
      p.costs = costs;
      p.out[1] = diagonal;
      p.out[2] = vertical;
      p.out[3] = antiDiagonal;
      if (q > 0)
      {
        p.in[0] = run.horizontal;
        p.in[1] = diagonalBeforeColumn - pathStep;
        p.P2[0] = rowBefore[l];
        p.P2[1] = diagonalBefore[l];
        p.inMinimum[0] = horizontalMinimum;
        p.inMinimum[1] = p.in[1][D];
      }
      else
      {
        p.in[0] = run.zero;
        p.in[1] = run.zero;
        p.P2[0] = 0;
        p.P2[1] = 0;
        p.inMinimum[0] = 0;
        p.inMinimum[1] = 0;
      }
      p.in[2] = vertical;
      p.P2[2] = pen.adjacent[l];
      p.inMinimum[2] = vertical[D];
      if (q + 1 < width)
      {
        p.in[3] = antiDiagonal + pathStep;
        p.P2[3] = antiDiagonalAfter[l];
        p.inMinimum[3] = p.in[3][D];
      }
      else
      {
        p.in[3] = run.zero;
        p.P2[3] = 0;
        p.inMinimum[3] = 0;
      }
      p.sum = sum;
      p.sumOut = run.completing ? completed : sum;
      PixelWinners& w = *winners;
      kernel(p, w);
      if (unnormalised)
      {
        horizontalMinimum = w.pathMinimum[0];
        diagonal[D] = w.pathMinimum[1];
        vertical[D] = w.pathMinimum[2];
        antiDiagonal[D] = w.pathMinimum[3];
      }
      if (q + 1 < q1)
      {
        x += step;
        costs += costStep;
        diagonal += pathStep;
        diagonalBeforeColumn += pathStep;
        vertical += pathStep;
        antiDiagonal += pathStep;
        sum += sumStep;
        completed += D;
        winners++;
      }
    }
  }
  run.horizontalMinimum = horizontalMinimum;
}

}

}
