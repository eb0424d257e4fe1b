/*
 * Computes, one entry at a time, how the costs of D disparities move along four paths to a pixel,
 * and sums the paths. Each path goes through step, the addition of the matching costs and a
 * minimum search; the four results are then summed, on top of an earlier sum if asked. The
 * normalised form takes each path's minimum off before summing. The unnormalised form leaves it in
 * the output and reports it in w.pathMinimum, and subtracts p.inMinimum from its inputs instead.
 * The selectors at the end turn runtime flags into function pointers.
 */
#include <qzstereo/sgm/sgmvector.h>

#include <algorithm>
#include <vector>

namespace qzstereo
{

void step(unsigned short* out, const unsigned short* in, int D, unsigned short P1, unsigned short P2)
{
  // Keeps the unmodified in[d - 1], which out[d - 1] has already overwritten when out is in. At d
  // = 0 it is the entry itself, which cannot win, as current + P1 >= current. With P1 = 2 and P2 =
  // 15, {10, 3, 20} becomes {5, 3, 5}.
  unsigned short previous = D > 0 ? in[0] : 0;
  for (int d = 0; d < D; d++)
  {
    const unsigned short current = in[d];
    const unsigned short next = d + 1 < D ? in[d + 1] : current;
    unsigned short v = std::min(current, P2);
    v = std::min(v, saturatingAdd(previous, P1));
    v = std::min(v, saturatingAdd(next, P1));
    out[d] = v;
    previous = current;
  }
}

int findMinimum(const unsigned short* values, int D, unsigned short& minimum)
{
  unsigned short laneMin[16];
  int laneIndex[16];
  std::fill(laneMin, laneMin + 16, static_cast<unsigned short>(65535));
  std::fill(laneIndex, laneIndex + 16, 0);
  for (int d = 0; d < D; d++)
  {
    const int lane = d & 15;
    // <= lets a later equal entry replace an earlier one, and lets an entry of 65535 claim its
    // lane.
    if (values[d] <= laneMin[lane])
    {
      laneMin[lane] = values[d];
      laneIndex[lane] = d;
    }
  }

  // With D < 16 the lanes from D on hold no entry, only the initial 65535, and must not tie with a
  // real minimum of 65535.
  const int lanes = std::min(D, 16);
  unsigned short m = 65535;
  for (int l = 0; l < lanes; l++)
  {
    m = std::min(m, laneMin[l]);
  }
  unsigned int mask = 0;
  for (int l = 0; l < lanes; l++)
  {
    if (laneMin[l] == m)
    {
      mask |= 1u << l;
    }
  }
  minimum = m;
  // Minima at 3, 8 and 19 leave 19 in lane 3 and 8 in lane 8; lane 3 ranks higher, so 19 is
  // returned. The mask is 0 only for an empty vector, which pickMinimumLane cannot take; the
  // result is then index 0 with minimum 65535.
  return mask != 0 ? laneIndex[pickMinimumLane(mask)] : 0;
}

int addMatchingCostAndNormalize(unsigned short* path, const unsigned short* costs, int D)
{
  for (int d = 0; d < D; d++)
  {
    path[d] = saturatingAdd(path[d], costs[d]);
  }
  unsigned short m;
  const int w = findMinimum(path, D, m);
  for (int d = 0; d < D; d++)
  {
    // Cannot wrap, as m is the smallest entry; the winner's entry becomes 0.
    path[d] = static_cast<unsigned short>(path[d] - m);
  }
  return w;
}

}

#include <qzstereo/sgm/sgmpixelrun.h>
#include <qzstereo/sgm/sgmvectorops.h>

namespace qzstereo
{

// Leaves out unreduced and hands its minimum back in m, so that the caller decides when to
// subtract it.
int stepAddScalar(unsigned short* out, const unsigned short* in, const unsigned short* costs, int D,
                  unsigned short P1, unsigned short P2, unsigned short& m)
{
  step(out, in, D, P1, P2);
  for (int d = 0; d < D; d++)
  {
    out[d] = saturatingAdd(out[d], costs[d]);
  }
  return findMinimum(out, D, m);
}

void stepAddMinimumScalar(unsigned short* out, const unsigned short* in, const unsigned short* costs, int D,
                          unsigned short P1, unsigned short P2, unsigned short& m)
{
  step(out, in, D, P1, P2);
  m = 65535;
  for (int d = 0; d < D; d++)
  {
    out[d] = saturatingAdd(out[d], costs[d]);
    m = std::min(m, out[d]);
  }
}

namespace
{

// normalizeSum4Scalar with the sum read from sum and written to sumOut.
void normalizeSum4Into(unsigned short* sumOut, const unsigned short* sum, unsigned short* a, unsigned short ma,
                       unsigned short* b, unsigned short mb, unsigned short* c, unsigned short mc, unsigned short* d,
                       unsigned short md, int D, bool accumulate)
{
  // Each minimum must not exceed any entry of its vector, or the subtraction wraps. sum[k] is read
  // before sumOut[k] is written, so both may be the same vector.
  for (int k = 0; k < D; k++)
  {
    a[k] = static_cast<unsigned short>(a[k] - ma);
    b[k] = static_cast<unsigned short>(b[k] - mb);
    c[k] = static_cast<unsigned short>(c[k] - mc);
    d[k] = static_cast<unsigned short>(d[k] - md);
    unsigned short s = saturatingAdd(saturatingAdd(a[k], b[k]), saturatingAdd(c[k], d[k]));
    sumOut[k] = accumulate ? saturatingAdd(sum[k], s) : s;
  }
}

}

void normalizeSum4Scalar(unsigned short* sum, unsigned short* a, unsigned short ma, unsigned short* b,
                         unsigned short mb, unsigned short* c, unsigned short mc, unsigned short* d,
                         unsigned short md, int D, bool accumulate)
{
  normalizeSum4Into(sum, sum, a, ma, b, mb, c, mc, d, md, D, accumulate);
}

void aggregatePixelScalar(const PixelPaths& p, bool pathWinners, bool sumWinner, PixelWinners& w)
{
  unsigned short m[4];
  for (int k = 0; k < 4; k++)
  {
    if (pathWinners)
    {
      w.path[k] = stepAddScalar(p.out[k], p.in[k], p.costs, p.D, p.P1, p.P2[k], m[k]);
    }
    else
    {
      stepAddMinimumScalar(p.out[k], p.in[k], p.costs, p.D, p.P1, p.P2[k], m[k]);
    }
  }
  // Needs all four minima, so it follows the loop over the paths.
  normalizeSum4Into(p.sumOut, p.sum, p.out[0], m[0], p.out[1], m[1], p.out[2], m[2], p.out[3], m[3], p.D,
                    p.accumulate);
  if (sumWinner)
  {
    w.sum = findMinimum(p.sumOut, p.D, w.sumMinimum);
  }
}

void aggregatePixelUnsaturatedScalar(const PixelPaths& p, bool pathWinners, bool sumWinner, PixelWinners& w)
{
  const int D = p.D;
  std::vector<unsigned short> normalised(static_cast<size_t>(D));
  for (int k = 0; k < 4; k++)
  {
    for (int d = 0; d < D; d++)
    {
      // The reduced input goes into a copy, so p.in is not changed by the subtraction.
      normalised[d] = static_cast<unsigned short>(p.in[k][d] - p.inMinimum[k]);
    }
    if (pathWinners)
    {
      w.path[k] = stepAddScalar(p.out[k], normalised.data(), p.costs, D, p.P1, p.P2[k], w.pathMinimum[k]);
    }
    else
    {
      stepAddMinimumScalar(p.out[k], normalised.data(), p.costs, D, p.P1, p.P2[k], w.pathMinimum[k]);
    }
  }
  for (int d = 0; d < D; d++)
  {
    // Each path's minimum is still in its output, so minima of 3, 5, 2 and 4 raise every entry by
    // 14 and leave the winner unchanged. The total is cut to 16 bits, not saturated: it has to
    // stay within 65535 for the order to hold.
    const unsigned int s = (p.accumulate ? p.sum[d] : 0u) + p.out[0][d] + p.out[1][d] + p.out[2][d] + p.out[3][d];
    p.sumOut[d] = static_cast<unsigned short>(s);
  }
  if (sumWinner)
  {
    w.sum = findMinimum(p.sumOut, D, w.sumMinimum);
  }
}

namespace
{

// The flags are template arguments so that a plain function pointer, which can carry no state,
// still fixes them.
template <bool unnormalised, bool pathWinners, bool sumWinner>
void scalarKernel(const PixelPaths& p, PixelWinners& w)
{
  unnormalised ? aggregatePixelUnsaturatedScalar(p, pathWinners, sumWinner, w)
               : aggregatePixelScalar(p, pathWinners, sumWinner, w);
}

template <bool unnormalised>
PixelKernel scalarKernelFor(bool pathWinners, bool sumWinner)
{
  if (pathWinners)
  {
    return sumWinner ? scalarKernel<unnormalised, true, true> : scalarKernel<unnormalised, true, false>;
  }
  return sumWinner ? scalarKernel<unnormalised, false, true> : scalarKernel<unnormalised, false, false>;
}

}

namespace
{

template <bool unnormalised, bool pathWinners, bool sumWinner>
void scalarRun(PixelRun& run)
{
  runPixels<unnormalised>(run, scalarKernel<unnormalised, pathWinners, sumWinner>, findRunPenalties);
}

template <bool unnormalised>
RunKernel scalarRunFor(bool pathWinners, bool sumWinner)
{
  if (pathWinners)
  {
    return sumWinner ? scalarRun<unnormalised, true, true> : scalarRun<unnormalised, true, false>;
  }
  return sumWinner ? scalarRun<unnormalised, false, true> : scalarRun<unnormalised, false, false>;
}

}

// Here rather than beside the AVX-512 runs: a file compiled for AVX-512 may
// hold AVX-512 instructions anywhere, and this runs on every processor.
bool hasAvx512Aggregation()
{
  // Evaluated once, on the first call. Both features are needed, as the 16-bit integer operations
  // on 512-bit vectors belong to avx512bw.
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}

RunKernel runKernelScalar(int, bool unnormalised, bool pathWinners, bool sumWinner)
{
  return unnormalised ? scalarRunFor<true>(pathWinners, sumWinner) : scalarRunFor<false>(pathWinners, sumWinner);
}

// The unnamed count plays no part in the choice: the kernels read D from the PixelPaths they are
// given.
PixelKernel pixelKernelScalar(int, bool unnormalised, bool pathWinners, bool sumWinner)
{
  return unnormalised ? scalarKernelFor<true>(pathWinners, sumWinner) : scalarKernelFor<false>(pathWinners, sumWinner);
}

}
