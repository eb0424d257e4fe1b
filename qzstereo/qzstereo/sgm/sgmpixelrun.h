// A run of pixels of one row of an aggregation pass after its first row, in
// one call: the pixel kernel of sgmvectorops.h for every pixel, with the
// penalties, the path columns and the sums of each pixel found along the
// way. Only the vector operation files include this header: each builds the
// loop around its own kernels, so that the kernels are inlined.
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

namespace
{

// P2' between the intensities a and b.
inline unsigned short runPenalty(const PixelRun& run, unsigned short a, unsigned short b)
{
  const int diff = a > b ? a - b : b - a;
  return diff < 256 ? run.penalties[diff] : static_cast<unsigned short>(run.scaledP2 / diff);
}

// The loop of the run around kernel(p, w); unnormalised: the kernel keeps
// the paths unnormalised and reports their minima.
template <bool unnormalised, class Kernel>
inline void runPixels(PixelRun& run, Kernel kernel)
{
  const int D = run.D;
  const long width = run.width;
  const long step = run.forward ? 1 : -1;
  const long pathWords = run.pathWords;
  const unsigned short* const current = run.current;
  const unsigned short* const adjacent = run.adjacent;
  PixelPaths p;
  p.D = D;
  p.P1 = run.P1;
  p.accumulate = run.completing;
  p.out[0] = run.horizontal;
  unsigned short horizontalMinimum = run.horizontalMinimum;
  for (long q = run.begin; q < run.end; q++)
  {
    const long x = run.forward ? q : width - 1 - q;
    const unsigned short i0 = current[x];
    p.costs = run.costs + (x - run.costColumn) * D;
    p.out[1] = run.diagonal + x * pathWords;
    p.out[2] = run.vertical + x * pathWords;
    p.out[3] = run.antiDiagonal + x * pathWords;
    if (q > 0)
    {
      const long from = x - step;
      p.in[0] = run.horizontal;
      p.in[1] = run.diagonalBefore + from * pathWords;
      p.P2[0] = runPenalty(run, i0, current[from]);
      p.P2[1] = runPenalty(run, i0, adjacent[from]);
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
    p.in[2] = p.out[2];
    p.P2[2] = runPenalty(run, i0, adjacent[x]);
    p.inMinimum[2] = p.in[2][D];
    if (q + 1 < width)
    {
      const long to = x + step;
      p.in[3] = run.antiDiagonal + to * pathWords;
      p.P2[3] = runPenalty(run, i0, adjacent[to]);
      p.inMinimum[3] = p.in[3][D];
    }
    else
    {
      p.in[3] = run.zero;
      p.P2[3] = 0;
      p.inMinimum[3] = 0;
    }
    p.sum = run.sums + x * run.sumWords;
    p.sumOut = run.completing ? run.completedSums + (q - run.begin) * D : run.sums + x * run.sumWords;
    PixelWinners& w = run.winners[q - run.begin];
    kernel(p, w);
    if (unnormalised)
    {
      horizontalMinimum = w.pathMinimum[0];
      p.out[1][D] = w.pathMinimum[1];
      p.out[2][D] = w.pathMinimum[2];
      p.out[3][D] = w.pathMinimum[3];
    }
  }
  run.horizontalMinimum = horizontalMinimum;
}

}

}
