// AVX2 forms of the aggregation's vector operations (compiled with AVX2
// enabled; only called when the processor has it). 16 entries per vector.
#include <qzstereo/sgm/sgmunnormalisedrun.h>

#include <immintrin.h>

#include <type_traits>
#include <utility>

namespace qzstereo
{

namespace
{

QZ_KERNEL_INLINE __m256i load(const unsigned short* p)
{
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

QZ_KERNEL_INLINE void store(unsigned short* p, __m256i v)
{
  _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}

QZ_KERNEL_INLINE unsigned short horizontalMinimum(__m256i v)
{
  const __m128i m = _mm_min_epu16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return static_cast<unsigned short>(_mm_cvtsi128_si32(_mm_minpos_epu16(m)));
}

// Takes chunk v, whose chunk number is in every entry of index.
QZ_KERNEL_INLINE void trackMinimum(LaneMinimum& lanes, __m256i v, __m256i index)
{
  const __m256i lower = _mm256_min_epu16(lanes.minimum, v);
  lanes.chunk = _mm256_blendv_epi8(lanes.chunk, index, _mm256_cmpeq_epi16(v, lower));
  lanes.minimum = lower;
}

// The end of a pixel's sum: a sum held in registers (a fixed count of
// chunks) is stored to sumOut, where a sum of any other D already is; with
// sumWinner its lane minima are tracked on the way.
template <int fixedChunks, bool sumWinner>
QZ_KERNEL_INLINE LaneMinimum finishSum(unsigned short* sumOut, const __m256i* acc, int chunks)
{
  LaneMinimum sumLanes{_mm256_set1_epi16(-1), _mm256_setzero_si256()};
#pragma GCC unroll 16
  for (int k = 0; k < chunks; k++)
  {
    if (fixedChunks > 0)
    {
      store(sumOut + 16 * k, acc[k]);
    }
    if (sumWinner)
    {
      trackMinimum(sumLanes, acc[k], _mm256_set1_epi16(static_cast<short>(k)));
    }
  }
  return sumLanes;
}

// step(in, P1, P2) + costs over the given number of 16-entry chunks; chunk k
// of the result goes to sink(k, vector).
// The neighbours of chunk k come from the 128-bit halves next to it: cross
// holds (high half of chunk k - 1, low half of chunk k), and the entry
// before the first and after the last is that entry itself. A minimum of
// two neighbours plus P1 equals the smaller of the two sums, as the
// saturating addition is monotonic.
//
// With unalignedLoads the neighbours of the inner chunks are loaded from
// one entry before and after them instead (all of them before chunk k of
// the result is stored, as out may be in): fewer shuffles, for inputs that
// were not stored just before (a load across two recent stores waits for
// them).
template <bool winner, int fixedChunks, bool unnormalised = false, bool unalignedLoads = false, class Sink>
QZ_KERNEL_INLINE LaneMinimum stepChunks(const unsigned short* in, const unsigned short* costs, int runtimeChunks, __m256i p1,
                              __m256i p2, Sink sink, __m256i inMinimum = _mm256_setzero_si256())
{
  const int chunks = fixedChunks > 0 ? fixedChunks : runtimeChunks;
  // The missing neighbours of the first and last entries are taken as
  // 65535: min(e, min(65535, f) + P1) = min(e, f + P1) = min(e, min(e, f) +
  // P1), as e + P1 >= e.
  const __m256i last = _mm256_set1_epi16(-1);
  __m256i current = load(in);
  __m256i cross = _mm256_permute2x128_si256(last, current, 0x21);
  __m256i left = _mm256_alignr_epi8(current, cross, 14);
  LaneMinimum lanes{_mm256_set1_epi16(-1), _mm256_setzero_si256()};
  __m256i index = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi16(1);
#pragma GCC unroll 16
  for (int k = 0; k < chunks; k++)
  {
    const __m256i next = k + 1 < chunks ? load(in + 16 * (k + 1)) : last;
    __m256i nextCross, right, nextLeft;
    if (unalignedLoads && k + 1 < chunks)
    {
      right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 16 * k + 1));
      nextLeft = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 16 * k + 15));
      nextCross = cross;
    }
    else
    {
      nextCross = _mm256_permute2x128_si256(current, next, 0x21);
      right = _mm256_alignr_epi8(nextCross, current, 2);
      nextLeft = _mm256_alignr_epi8(next, nextCross, 14);
    }
    __m256i v = _mm256_min_epu16(current, p2);
    v = _mm256_min_epu16(v, _mm256_adds_epu16(_mm256_min_epu16(left, right), p1));
    if (unnormalised)
    {
      // p2 holds P2' + the input's minimum: the step of the unnormalised
      // input, less that minimum, is the step of the normalised one.
      v = _mm256_add_epi16(_mm256_sub_epi16(v, inMinimum), load(costs + 16 * k));
    }
    else
    {
      v = _mm256_adds_epu16(v, load(costs + 16 * k));
    }
    sink(k, v);
    if (k == 0)
    {
      // Every lane meets its first entry in chunk 0.
      lanes.minimum = v;
      index = one;
    }
    else if (winner)
    {
      trackMinimum(lanes, v, index);
      index = _mm256_add_epi16(index, one);
    }
    else
    {
      lanes.minimum = _mm256_min_epu16(lanes.minimum, v);
    }
    cross = nextCross;
    current = next;
    left = nextLeft;
  }
  return lanes;
}

// Sink of stepChunks that stores the chunks into a vector.
struct StoreTo
{
  unsigned short* out;
  QZ_KERNEL_INLINE void operator()(int k, __m256i v) const
  {
    store(out + 16 * k, v);
  }
};

// One chunk of four path vectors: each is reduced by its minimum (in every
// entry of its m), then sum = their sum (accumulate: sum += their sum), all
// saturating; the new sum goes to sumOut (which may be sum) and is returned.
QZ_KERNEL_INLINE __m256i normalizeSumChunk(unsigned short* sumOut, const unsigned short* sum, unsigned short* a, __m256i ma,
                                 unsigned short* b, __m256i mb, unsigned short* c, __m256i mc, unsigned short* d,
                                 __m256i md, bool accumulate)
{
  const __m256i x = _mm256_sub_epi16(load(a), ma);
  const __m256i y = _mm256_sub_epi16(load(b), mb);
  const __m256i z = _mm256_sub_epi16(load(c), mc);
  const __m256i w = _mm256_sub_epi16(load(d), md);
  store(a, x);
  store(b, y);
  store(c, z);
  store(d, w);
  __m256i s = _mm256_adds_epu16(_mm256_adds_epu16(x, y), _mm256_adds_epu16(z, w));
  if (accumulate)
  {
    s = _mm256_adds_epu16(s, load(sum));
  }
  store(sumOut, s);
  return s;
}

template <bool winner>
inline int stepAdd(unsigned short* out, const unsigned short* in, const unsigned short* costs, int D,
                   unsigned short P1, unsigned short P2, unsigned short& m)
{
  const LaneMinimum lanes =
    stepChunks<winner, 0>(in, costs, D / 16, _mm256_set1_epi16(static_cast<short>(P1)),
                          _mm256_set1_epi16(static_cast<short>(P2)), StoreTo{out});
  if (winner)
  {
    return reduceKeys(laneKeys(lanes), m);
  }
  m = horizontalMinimum(lanes.minimum);
  return 0;
}

}

int stepAddAvx2(unsigned short* out, const unsigned short* in, const unsigned short* costs, int D,
                unsigned short P1, unsigned short P2, unsigned short& m)
{
  return stepAdd<true>(out, in, costs, D, P1, P2, m);
}

void stepAddMinimumAvx2(unsigned short* out, const unsigned short* in, const unsigned short* costs, int D,
                        unsigned short P1, unsigned short P2, unsigned short& m)
{
  stepAdd<false>(out, in, costs, D, P1, P2, m);
}

void normalizeSum4Avx2(unsigned short* sum, unsigned short* a, unsigned short ma, unsigned short* b,
                       unsigned short mb, unsigned short* c, unsigned short mc, unsigned short* d,
                       unsigned short md, int D, bool accumulate)
{
  const __m256i va = _mm256_set1_epi16(static_cast<short>(ma));
  const __m256i vb = _mm256_set1_epi16(static_cast<short>(mb));
  const __m256i vc = _mm256_set1_epi16(static_cast<short>(mc));
  const __m256i vd = _mm256_set1_epi16(static_cast<short>(md));
  for (int k = 0; k < D; k += 16)
  {
    normalizeSumChunk(sum + k, sum + k, a + k, va, b + k, vb, c + k, vc, d + k, vd, accumulate);
  }
}

int findMinimumAvx2(const unsigned short* values, int D, unsigned short& minimum)
{
  LaneMinimum lanes{_mm256_set1_epi16(-1), _mm256_setzero_si256()};
  for (int k = 0; k < D / 16; k++)
  {
    trackMinimum(lanes, load(values + 16 * k), _mm256_set1_epi16(static_cast<short>(k)));
  }
  return reduceKeys(laneKeys(lanes), minimum);
}

namespace
{

// aggregatePixelAvx2 for D = 16 * fixedChunks (0: any D): each path is
// stored as it is stepped, then all are normalised and summed in a second
// sweep.
template <int fixedChunks, bool pathWinners, bool sumWinner>
QZ_KERNEL_INLINE void aggregatePixelChunks(const PixelPaths& p, PixelWinners& w)
{
  // Local copies: the stores below could otherwise alias the record.
  const int chunks = fixedChunks > 0 ? fixedChunks : p.D / 16;
  const int D = 16 * chunks;
  const unsigned short* costs = p.costs;
  const unsigned short* const sum = p.sum;
  unsigned short* const sumOut = p.sumOut;
  const bool accumulate = p.accumulate;
  unsigned short* const out0 = p.out[0];
  unsigned short* const out1 = p.out[1];
  unsigned short* const out2 = p.out[2];
  unsigned short* const out3 = p.out[3];
  const __m256i p1 = _mm256_set1_epi16(static_cast<short>(p.P1));
  unsigned short minimum[4];
  int winners[4] = {0, 0, 0, 0};
#pragma GCC unroll 4
  for (int k = 0; k < 4; k++)
  {
    const __m256i p2 = _mm256_set1_epi16(static_cast<short>(p.P2[k]));
    // The diagonal, vertical and anti-diagonal inputs come from the row
    // before.
    const StoreTo sink{p.out[k]};
    if (pathWinners)
    {
      const LaneMinimum lanes = k >= 1 ? stepChunks<true, fixedChunks, false, true>(p.in[k], costs, chunks, p1, p2, sink)
                                       : stepChunks<true, fixedChunks>(p.in[k], costs, chunks, p1, p2, sink);
      winners[k] = reduceKeys(laneKeys(lanes), minimum[k]);
    }
    else
    {
      minimum[k] = horizontalMinimum(k >= 1 ? stepChunks<false, fixedChunks, false, true>(p.in[k], costs, chunks, p1, p2, sink).minimum
                                            : stepChunks<false, fixedChunks>(p.in[k], costs, chunks, p1, p2, sink).minimum);
    }
  }
  const __m256i m0 = _mm256_set1_epi16(static_cast<short>(minimum[0]));
  const __m256i m1 = _mm256_set1_epi16(static_cast<short>(minimum[1]));
  const __m256i m2 = _mm256_set1_epi16(static_cast<short>(minimum[2]));
  const __m256i m3 = _mm256_set1_epi16(static_cast<short>(minimum[3]));

  LaneMinimum sumLanes{_mm256_set1_epi16(-1), _mm256_setzero_si256()};
  __m256i index = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi16(1);
#pragma GCC unroll 16
  for (int k = 0; k < D; k += 16)
  {
    const __m256i s = normalizeSumChunk(sumOut + k, sum + k, out0 + k, m0, out1 + k, m1, out2 + k, m2, out3 + k, m3, accumulate);
    if (sumWinner)
    {
      trackMinimum(sumLanes, s, index);
      index = _mm256_add_epi16(index, one);
    }
  }
  for (int k = 0; k < 4; k++)
  {
    w.path[k] = winners[k];
  }
  if (sumWinner)
  {
    w.sum = reduceKeys(laneKeys(sumLanes), w.sumMinimum);
  }
}

// Sink of stepChunks that stores the chunks and starts (first) or adds to
// the sum of the paths, acc: registers for a fixed count of chunks, else
// the sum's output vector.
template <bool first>
struct StoreAndSum
{
  unsigned short* out;
  __m256i* acc;
  QZ_KERNEL_INLINE void operator()(int k, __m256i v) const
  {
    store(out + 16 * k, v);
    acc[k] = first ? v : _mm256_add_epi16(acc[k], v);
  }
};

// Path k of an unnormalised pixel: p2 holds P2' plus the input's minimum.
template <int fixedChunks, bool pathWinners, class Sink>
QZ_KERNEL_INLINE void unnormalisedPath(const PixelPaths& p, int k, int chunks, __m256i p1, Sink sink, PixelWinners& w)
{
  const __m256i p2 = _mm256_set1_epi16(static_cast<short>(p.P2[k] + p.inMinimum[k]));
  const __m256i m = _mm256_set1_epi16(static_cast<short>(p.inMinimum[k]));
  // The diagonal, vertical and anti-diagonal inputs come from the row
  // before; the horizontal one was stored by the pixel before.
  if (k >= 1)
  {
    if (pathWinners)
    {
      const LaneMinimum lanes = stepChunks<true, fixedChunks, true, true>(p.in[k], p.costs, chunks, p1, p2, sink, m);
      w.path[k] = reduceKeys(laneKeys(lanes), w.pathMinimum[k]);
    }
    else
    {
      w.pathMinimum[k] = horizontalMinimum(
        stepChunks<false, fixedChunks, true, true>(p.in[k], p.costs, chunks, p1, p2, sink, m).minimum);
    }
    return;
  }
  if (pathWinners)
  {
    const LaneMinimum lanes = stepChunks<true, fixedChunks, true>(p.in[k], p.costs, chunks, p1, p2, sink, m);
    w.path[k] = reduceKeys(laneKeys(lanes), w.pathMinimum[k]);
  }
  else
  {
    w.pathMinimum[k] =
      horizontalMinimum(stepChunks<false, fixedChunks, true>(p.in[k], p.costs, chunks, p1, p2, sink, m).minimum);
  }
}

// aggregatePixelUnsaturatedAvx2 for D = 16 * fixedChunks (0: any D): one
// sweep per path, the paths summed as they go.
template <int fixedChunks, bool pathWinners, bool sumWinner>
QZ_KERNEL_INLINE void unsaturatedChunks(const PixelPaths& p, PixelWinners& w)
{
  const int chunks = fixedChunks > 0 ? fixedChunks : p.D / 16;
  unsigned short* const sumOut = p.sumOut;
  __m256i local[fixedChunks > 0 ? fixedChunks : 1];
  __m256i* const acc = fixedChunks > 0 ? local : reinterpret_cast<__m256i*>(sumOut);
  const __m256i p1 = _mm256_set1_epi16(static_cast<short>(p.P1));
  // The sum to accumulate is read before the first path: sumOut may be it.
  if (p.accumulate)
  {
#pragma GCC unroll 16
    for (int k = 0; k < chunks; k++)
    {
      acc[k] = load(p.sum + 16 * k);
    }
    unnormalisedPath<fixedChunks, pathWinners>(p, 0, chunks, p1, StoreAndSum<false>{p.out[0], acc}, w);
  }
  else
  {
    unnormalisedPath<fixedChunks, pathWinners>(p, 0, chunks, p1, StoreAndSum<true>{p.out[0], acc}, w);
  }
  unnormalisedPath<fixedChunks, pathWinners>(p, 1, chunks, p1, StoreAndSum<false>{p.out[1], acc}, w);
  unnormalisedPath<fixedChunks, pathWinners>(p, 2, chunks, p1, StoreAndSum<false>{p.out[2], acc}, w);
  unnormalisedPath<fixedChunks, pathWinners>(p, 3, chunks, p1, StoreAndSum<false>{p.out[3], acc}, w);
  const LaneMinimum sumLanes = finishSum<fixedChunks, sumWinner>(sumOut, acc, chunks);
  if (sumWinner)
  {
    w.sum = reduceKeys(laneKeys(sumLanes), w.sumMinimum);
  }
}

// The unnormalised kernel for any D for the winners asked for.
PixelKernel unsaturatedKernelFor(bool pathWinners, bool sumWinner)
{
  if (pathWinners)
  {
    return sumWinner ? unsaturatedChunks<0, true, true> : unsaturatedChunks<0, true, false>;
  }
  return sumWinner ? unsaturatedChunks<0, false, true> : unsaturatedChunks<0, false, false>;
}

// The normalised kernel of D = 16 * fixedChunks for the winners asked for.
template <int fixedChunks>
PixelKernel kernelFor(bool pathWinners, bool sumWinner)
{
  if (pathWinners)
  {
    return sumWinner ? aggregatePixelChunks<fixedChunks, true, true> : aggregatePixelChunks<fixedChunks, true, false>;
  }
  return sumWinner ? aggregatePixelChunks<fixedChunks, false, true> : aggregatePixelChunks<fixedChunks, false, false>;
}

}

namespace
{

// scaledP2 / max(d, 1) of the 16 differences d (in single precision, exact
// for 16-bit values: the quotient is off by less than 1 / d).
QZ_KERNEL_INLINE __m256i dividePenalty(__m256 scaledP2, __m256i d)
{
  d = _mm256_max_epu16(d, _mm256_set1_epi16(1));
  const __m256 low = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(d)));
  const __m256 high = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(d, 1)));
  const __m256i ql = _mm256_cvttps_epi32(_mm256_div_ps(scaledP2, low));
  const __m256i qh = _mm256_cvttps_epi32(_mm256_div_ps(scaledP2, high));
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(ql, qh), 0xd8);
}

QZ_KERNEL_INLINE __m256i absoluteDifference(__m256i a, __m256i b)
{
  return _mm256_sub_epi16(_mm256_max_epu16(a, b), _mm256_min_epu16(a, b));
}

QZ_KERNEL_INLINE __m256i loadUnaligned(const unsigned short* p)
{
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

QZ_KERNEL_INLINE void storeUnaligned(unsigned short* p, __m256i v)
{
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

}

void findRunPenaltiesAvx2(const PixelRun& run, long xa, long n, RunPenalties& r)
{
  if (xa < 1 || xa + 17 > run.width)
  {
    findRunPenalties(run, xa, n, r);
    return;
  }
  const __m256 scaledP2 = _mm256_set1_ps(static_cast<float>(run.scaledP2));
  const unsigned short* const c = run.current + xa;
  const unsigned short* const a = run.adjacent + xa;
  const __m256i i0 = loadUnaligned(c);
  // The row's neighbour before the pixel in pass order.
  if (run.forward)
  {
    storeUnaligned(r.before, dividePenalty(scaledP2, absoluteDifference(i0, loadUnaligned(c - 1))));
  }
  else
  {
    storeUnaligned(r.after, dividePenalty(scaledP2, absoluteDifference(i0, loadUnaligned(c + 1))));
  }
  storeUnaligned(r.adjacentBefore, dividePenalty(scaledP2, absoluteDifference(i0, loadUnaligned(a - 1))));
  storeUnaligned(r.adjacent, dividePenalty(scaledP2, absoluteDifference(i0, loadUnaligned(a))));
  storeUnaligned(r.adjacentAfter, dividePenalty(scaledP2, absoluteDifference(i0, loadUnaligned(a + 1))));
}

namespace
{

// unnormalisedEdgeAvx2 for the winners asked for.
template <bool pathWinners, bool sumWinner>
__attribute__((noinline)) unsigned short unnormalisedEdge(const PixelRun& run, const RunPenalties& pen, long q,
                                                          long x, long l, unsigned short horizontalMinimum)
{
  const int D = run.D;
  const long step = run.forward ? 1 : -1;
  const long pathWords = run.pathWords;
  const long o = x * pathWords;
  PixelPaths p;
  p.D = D;
  p.P1 = run.P1;
  p.accumulate = run.completing;
  p.costs = run.costs + (x - run.costColumn) * D;
  p.out[0] = run.horizontal;
  p.out[1] = run.diagonal + o;
  p.out[2] = run.vertical + o;
  p.out[3] = run.antiDiagonal + o;
  const bool before = q > 0;
  const bool after = q + 1 < run.width;
  p.in[0] = before ? run.horizontal : run.zero;
  p.in[1] = before ? run.diagonalBefore + o - step * pathWords : run.zero;
  p.in[2] = p.out[2];
  p.in[3] = after ? run.antiDiagonal + o + step * pathWords : run.zero;
  p.P2[0] = before ? pen.before[l] : 0;
  p.P2[1] = before ? pen.adjacentBefore[l] : 0;
  p.P2[2] = pen.adjacent[l];
  p.P2[3] = after ? pen.adjacentAfter[l] : 0;
  p.inMinimum[0] = before ? horizontalMinimum : 0;
  p.inMinimum[1] = before ? p.in[1][D] : 0;
  p.inMinimum[2] = p.in[2][D];
  p.inMinimum[3] = after ? p.in[3][D] : 0;
  unsigned short* const sum = run.sums + x * run.sumWords;
  p.sum = sum;
  p.sumOut = run.completing ? run.completedSums + (q - run.begin) * D : sum;
  PixelWinners& w = run.winners[q - run.begin];
  unsaturatedChunks<0, pathWinners, sumWinner>(p, w);
  p.out[1][D] = w.pathMinimum[1];
  p.out[2][D] = w.pathMinimum[2];
  p.out[3][D] = w.pathMinimum[3];
  return w.pathMinimum[0];
}

}

unsigned short unnormalisedEdgeAvx2(const PixelRun& run, const RunPenalties& pen, long q, long x, long l,
                                    unsigned short horizontalMinimum, bool pathWinners, bool sumWinner)
{
  if (pathWinners)
  {
    return sumWinner ? unnormalisedEdge<true, true>(run, pen, q, x, l, horizontalMinimum)
                     : unnormalisedEdge<true, false>(run, pen, q, x, l, horizontalMinimum);
  }
  return sumWinner ? unnormalisedEdge<false, true>(run, pen, q, x, l, horizontalMinimum)
                   : unnormalisedEdge<false, false>(run, pen, q, x, l, horizontalMinimum);
}

namespace
{

// The inputs of one path of a pixel of the unnormalised run: in, out,
// the penalty p2 = P2' + the input's minimum m.
struct PathStep
{
  const unsigned short* in;
  unsigned short* out;
  __m256i p2;
  __m256i m;
};

// The paths of pixel u of D entries: each input's minimum m goes into p2 =
// P2' + m.
QZ_KERNEL_INLINE void pathsOf(const UnnormalisedPixel& u, int D, PathStep (&path)[4])
{
  auto pathOf = [&u](int k, __m256i m) {
    return PathStep{u.in[k], u.out[k], _mm256_add_epi16(_mm256_set1_epi16(static_cast<short>(u.P2[k])), m), m};
  };
  auto minimumOf = [D](const unsigned short* in) { return _mm256_set1_epi16(static_cast<short>(in[D])); };
  path[0] = pathOf(0, u.horizontalMinimum);
  path[1] = pathOf(1, minimumOf(u.in[1]));
  path[2] = pathOf(2, minimumOf(u.in[2]));
  path[3] = pathOf(3, minimumOf(u.in[3]));
}

// The blocked pixel: every path steps over a block of chunks before the
// next block begins, so that the block's sums stay in registers beside the
// path being stepped.

// What a path takes from one block to the next: its lanes' running minima
// (and the chunks where they were met) and, for a path whose output
// overwrites its input, the left neighbours of the next block's first
// chunk, read before the block before overwrote them.
struct PathCarry
{
  LaneMinimum lanes;
  __m256i left;
};

// v as it is, in a register: the sums of a block are added to path by
// path, where the compiler would otherwise regroup the additions and hold
// the vectors of every path of the block until its end, out of registers.
QZ_KERNEL_INLINE __m256i inRegister(__m256i v)
{
  asm("" : "+x"(v));
  return v;
}

// Sink of stepBlock: chunk i of the block is stored, entry i of the
// block's sums started (first) or added to.
template <bool first>
struct BlockStoreAndSum
{
  unsigned short* out;
  __m256i* acc;
  QZ_KERNEL_INLINE void operator()(int i, __m256i v) const
  {
    store(out + 16 * i, v);
    acc[i] = first ? v : inRegister(_mm256_add_epi16(acc[i], v));
  }
};

// The chunk number of chunk i of a block whose first chunk has the number
// in every entry of base (firstBlock: 0), in every entry.
template <bool firstBlock>
QZ_KERNEL_INLINE __m256i chunkNumber(__m256i base, int i)
{
  const __m256i number = _mm256_set1_epi16(static_cast<short>(i));
  return firstBlock ? number : _mm256_add_epi16(base, number);
}

// The n chunks of a block of the unnormalised step of stepChunks (p2
// holding P2' plus the input's minimum), in and costs at the block's first
// chunk; chunk i goes to sink(i, vector). firstBlock: the block begins the
// vector; lastBlock: it ends it. The neighbours come as in stepChunks: from
// unaligned loads (unalignedLoads) or the halves of the chunks next to
// them. inPlace: out is in, whose entry before the block the block before
// has overwritten.
template <bool winner, int n, bool firstBlock, bool lastBlock, bool unalignedLoads, bool inPlace, class Sink>
QZ_KERNEL_INLINE void stepBlock(const unsigned short* in, const unsigned short* costs, __m256i base, __m256i p1,
                                __m256i p2, __m256i inMinimum, PathCarry& carry, Sink sink)
{
  const __m256i last = _mm256_set1_epi16(-1);
  // Whether chunk i is the vector's last.
  auto isLast = [](int i) { return lastBlock && i + 1 == n; };
  // The input chunk i and the left neighbours of its entries; with
  // unaligned loads the input chunks are only loaded where they are used
  // (the last one also gives its right neighbours).
  __m256i current = unalignedLoads && !isLast(0) ? _mm256_setzero_si256() : load(in);
  __m256i left;
  if constexpr (firstBlock)
  {
    const __m256i first = load(in);
    left = _mm256_alignr_epi8(first, _mm256_permute2x128_si256(last, first, 0x21), 14);
  }
  else if constexpr (inPlace)
  {
    left = carry.left;
  }
  else
  {
    left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in - 1));
  }
  LaneMinimum lanes = carry.lanes;
#pragma GCC unroll 16
  for (int i = 0; i < n; i++)
  {
    __m256i centre, right, nextLeft;
    if (unalignedLoads && !isLast(i))
    {
      // The left neighbours of chunk i + 1 before chunk i is stored (out
      // may be in).
      centre = load(in + 16 * i);
      right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 16 * i + 1));
      nextLeft = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 16 * i + 15));
      if (isLast(i + 1))
      {
        current = load(in + 16 * (i + 1));
      }
    }
    else
    {
      const __m256i next = !isLast(i) ? load(in + 16 * (i + 1)) : last;
      const __m256i nextCross = _mm256_permute2x128_si256(current, next, 0x21);
      centre = current;
      right = _mm256_alignr_epi8(nextCross, current, 2);
      nextLeft = _mm256_alignr_epi8(next, nextCross, 14);
      current = next;
    }
    __m256i v = _mm256_min_epu16(centre, p2);
    v = _mm256_min_epu16(v, _mm256_adds_epu16(_mm256_min_epu16(left, right), p1));
    v = _mm256_add_epi16(_mm256_sub_epi16(v, inMinimum), load(costs + 16 * i));
    sink(i, v);
    if (firstBlock && i == 0)
    {
      // Every lane meets its first entry in chunk 0.
      lanes.minimum = v;
      lanes.chunk = _mm256_setzero_si256();
    }
    else if (winner)
    {
      trackMinimum(lanes, v, chunkNumber<firstBlock>(base, i));
    }
    else
    {
      lanes.minimum = _mm256_min_epu16(lanes.minimum, v);
    }
    left = nextLeft;
  }
  carry.lanes = lanes;
  if (inPlace)
  {
    carry.left = left;
  }
}

// The block of n chunks from chunk k0 of a pixel of the unnormalised run
// (see blockedPixel); k0 is an int or, for blocks fixed at compile time, a
// std::integral_constant.
template <int n, bool firstBlock, bool lastBlock, bool pathWinners, bool sumWinner, bool accumulate, bool streamSums,
          class K0>
QZ_KERNEL_INLINE void pixelBlock(const PathStep (&path)[4], const unsigned short* costs, __m256i p1,
                                 const unsigned short* sum, unsigned short* sumOut, K0 k0, PathCarry (&carry)[4],
                                 LaneMinimum& sumLanes)
{
  const long o = 16l * static_cast<int>(k0);
  const __m256i base = _mm256_set1_epi16(static_cast<short>(static_cast<int>(k0)));
  __m256i acc[n];
  if (accumulate)
  {
#pragma GCC unroll 16
    for (int i = 0; i < n; i++)
    {
      acc[i] = load(sum + o + 16 * i);
    }
  }
  stepBlock<pathWinners, n, firstBlock, lastBlock, true, false>(path[1].in + o, costs + o, base, p1, path[1].p2,
                                                                path[1].m, carry[1],
                                                                BlockStoreAndSum<!accumulate>{path[1].out + o, acc});
  stepBlock<pathWinners, n, firstBlock, lastBlock, true, true>(path[2].in + o, costs + o, base, p1, path[2].p2,
                                                               path[2].m, carry[2],
                                                               BlockStoreAndSum<false>{path[2].out + o, acc});
  stepBlock<pathWinners, n, firstBlock, lastBlock, true, false>(path[3].in + o, costs + o, base, p1, path[3].p2,
                                                                path[3].m, carry[3],
                                                                BlockStoreAndSum<false>{path[3].out + o, acc});
  stepBlock<pathWinners, n, firstBlock, lastBlock, false, true>(path[0].in + o, costs + o, base, p1, path[0].p2,
                                                                path[0].m, carry[0],
                                                                BlockStoreAndSum<false>{path[0].out + o, acc});
#pragma GCC unroll 16
  for (int i = 0; i < n; i++)
  {
    if (streamSums)
    {
      _mm256_stream_si256(reinterpret_cast<__m256i*>(sumOut + o + 16 * i), acc[i]);
    }
    else
    {
      store(sumOut + o + 16 * i, acc[i]);
    }
    if (sumWinner)
    {
      trackMinimum(sumLanes, acc[i], chunkNumber<firstBlock>(base, i));
    }
  }
}

// One pixel of the unnormalised run in blocks: the paths from the row
// before (diagonal, vertical, anti-diagonal), then the horizontal one,
// block by block; the block's sums (plus sum where accumulating) go to
// sumOut (streamSums: by non-temporal stores, which the caller fences).
// Returns the lanes of the four paths in carry and those of the sum
// (sumWinner) in sumLanes. The blocks are those of blockChunks: blocks
// (at least one) full blocks and a last one of tail chunks.
template <int tail, bool pathWinners, bool sumWinner, bool accumulate, bool streamSums>
QZ_KERNEL_INLINE void blockedPixel(const PathStep (&path)[4], const unsigned short* costs, __m256i p1,
                                   const unsigned short* sum, unsigned short* sumOut, int blocks,
                                   PathCarry (&carry)[4], LaneMinimum& sumLanes)
{
  pixelBlock<blockChunks, true, false, pathWinners, sumWinner, accumulate, streamSums>(
    path, costs, p1, sum, sumOut, std::integral_constant<int, 0>(), carry, sumLanes);
  int k0 = blockChunks;
  for (int b = 1; b < blocks; b++, k0 += blockChunks)
  {
    pixelBlock<blockChunks, false, false, pathWinners, sumWinner, accumulate, streamSums>(path, costs, p1, sum, sumOut,
                                                                                        k0, carry, sumLanes);
  }
  pixelBlock<tail, false, true, pathWinners, sumWinner, accumulate, streamSums>(path, costs, p1, sum, sumOut, k0,
                                                                              carry, sumLanes);
}

// The blocked pixel of a count of chunks fixed at compile time: blocks of
// nearly equal size, at most maxFixedBlockChunks each.
constexpr int maxFixedBlockChunks = 6;

constexpr int fixedBlockCount(int chunks)
{
  return (chunks + maxFixedBlockChunks - 1) / maxFixedBlockChunks;
}

// First chunk of block b of a pixel (the chunk count for b =
// fixedBlockCount).
constexpr int fixedBlockBegin(int chunks, int b)
{
  return b * chunks / fixedBlockCount(chunks);
}

template <int chunks, bool pathWinners, bool sumWinner, bool accumulate, bool streamSums, int... b>
QZ_KERNEL_INLINE void fixedPixel(const PathStep (&path)[4], const unsigned short* costs, __m256i p1,
                                 const unsigned short* sum, unsigned short* sumOut, PathCarry (&carry)[4],
                                 LaneMinimum& sumLanes, std::integer_sequence<int, b...>)
{
  (pixelBlock<fixedBlockBegin(chunks, b + 1) - fixedBlockBegin(chunks, b), b == 0, b + 1 == fixedBlockCount(chunks),
              pathWinners, sumWinner, accumulate, streamSums>(
     path, costs, p1, sum, sumOut, std::integral_constant<int, fixedBlockBegin(chunks, b)>(), carry, sumLanes),
   ...);
}

// A run of the unnormalised kernel in blocks, of D = 16 * fixedChunks or
// (fixedChunks 0) of any D whose tailChunks are tail, the sums completed
// where the sum's winner is asked for, with the pixel's steps inlined into
// the loop.
template <int fixedChunks, int tail, bool pathWinners, bool sumWinner>
void runBlocked(PixelRun& run)
{
  const int D = fixedChunks > 0 ? 16 * fixedChunks : run.D;
  [[maybe_unused]] const int blocks = fixedChunks > 0 ? 0 : (D / 16 - tail) / blockChunks;
  constexpr bool accumulate = sumWinner;
  // The first pass of the left image writes the sums that its second pass
  // reads back a phase later, to lines that have long left the caches: they
  // go to memory without being read first. (The right image's first pass
  // writes where the left image's second pass has just read.)
  constexpr bool streamSums = !accumulate && pathWinners;
  const __m256i p1 = _mm256_set1_epi16(static_cast<short>(run.P1));
  auto pixel = [&](const UnnormalisedPixel& u, __m256i (&reduced)[4], __m256i& sumKeys) __attribute__((always_inline))
  {
    PathStep path[4];
    pathsOf(u, D, path);
    // Each path's lanes reduced to one vector: its keys (pathWinners) or
    // its lanes' minima.
    auto reduce = [](const LaneMinimum& lanes) { return pathWinners ? laneKeys(lanes) : lanes.minimum; };
    LaneMinimum sumLanes{_mm256_set1_epi16(-1), _mm256_setzero_si256()};
    PathCarry carry[4];
    if constexpr (fixedChunks > 0)
    {
      fixedPixel<fixedChunks, pathWinners, sumWinner, accumulate, streamSums>(
        path, u.costs, p1, u.sum, u.sumOut, carry, sumLanes,
        std::make_integer_sequence<int, fixedBlockCount(fixedChunks)>());
    }
    else
    {
      blockedPixel<tail, pathWinners, sumWinner, accumulate, streamSums>(path, u.costs, p1, u.sum, u.sumOut, blocks,
                                                                        carry, sumLanes);
    }
    reduced[0] = reduce(carry[0].lanes);
    reduced[1] = reduce(carry[1].lanes);
    reduced[2] = reduce(carry[2].lanes);
    reduced[3] = reduce(carry[3].lanes);
    if (sumWinner)
    {
      sumKeys = laneKeys(sumLanes);
    }
  };
  runUnnormalisedPixels<pathWinners, sumWinner>(run, D, pixel);
  if (streamSums)
  {
    // The streamed sums are ordered before whatever tells the next phase
    // that the run is done.
    _mm_sfence();
  }
}

// A run of the unnormalised kernel for any D, each path over all chunks
// in turn, the sum in its output.
template <bool pathWinners, bool sumWinner>
void runUnnormalised(PixelRun& run)
{
  const int chunks = run.D / 16;
  const int D = 16 * chunks;
  constexpr bool accumulate = sumWinner;
  const __m256i p1 = _mm256_set1_epi16(static_cast<short>(run.P1));
  auto pixel = [&](const UnnormalisedPixel& u, __m256i (&reduced)[4], __m256i& sumKeys) __attribute__((always_inline))
  {
    PathStep path[4];
    pathsOf(u, D, path);
    auto reduce = [](const LaneMinimum& lanes) { return pathWinners ? laneKeys(lanes) : lanes.minimum; };
    __m256i* const acc = reinterpret_cast<__m256i*>(u.sumOut);
    if (accumulate)
    {
      for (int k = 0; k < chunks; k++)
      {
        acc[k] = load(u.sum + 16 * k);
      }
    }
    reduced[1] = reduce(stepChunks<pathWinners, 0, true, true>(path[1].in, u.costs, chunks, p1, path[1].p2,
                                                               StoreAndSum<!accumulate>{path[1].out, acc},
                                                               path[1].m));
    for (int k = 2; k < 4; k++)
    {
      reduced[k] = reduce(stepChunks<pathWinners, 0, true, true>(path[k].in, u.costs, chunks, p1, path[k].p2,
                                                                 StoreAndSum<false>{path[k].out, acc}, path[k].m));
    }
    reduced[0] = reduce(stepChunks<pathWinners, 0, true>(path[0].in, u.costs, chunks, p1, path[0].p2,
                                                         StoreAndSum<false>{path[0].out, acc}, path[0].m));
    const LaneMinimum sumLanes = finishSum<0, sumWinner>(u.sumOut, acc, chunks);
    if (sumWinner)
    {
      sumKeys = laneKeys(sumLanes);
    }
  };
  runUnnormalisedPixels<pathWinners, sumWinner>(run, D, pixel);
}

// A run of pixels of the unnormalised form for any D, with sums completed
// or not whatever the winners asked for.
template <bool pathWinners, bool sumWinner>
void runAnyUnnormalised(PixelRun& run)
{
  runPixels<true>(run, [](const PixelPaths& p, PixelWinners& w) {
    unsaturatedChunks<0, pathWinners, sumWinner>(p, w);
  }, findRunPenaltiesAvx2);
}

// A run of pixels of the unnormalised form: in blocks (see runBlocked) or,
// with fixedChunks and tail 0, each path over all chunks in turn, for any
// D. The sums are completed where their winner is asked for.
template <int fixedChunks, int tail, bool pathWinners, bool sumWinner>
void runUnnormalisedChunks(PixelRun& run)
{
  if (run.completing != sumWinner)
  {
    runAnyUnnormalised<pathWinners, sumWinner>(run);
  }
  else if constexpr (fixedChunks > 0 || tail > 0)
  {
    runBlocked<fixedChunks, tail, pathWinners, sumWinner>(run);
  }
  else
  {
    runUnnormalised<pathWinners, sumWinner>(run);
  }
}

// A run of pixels of the normalised form with the kernel of D = 16 *
// fixedChunks inlined.
template <int fixedChunks, bool pathWinners, bool sumWinner>
void runNormalisedChunks(PixelRun& run)
{
  runPixels<false>(run, [](const PixelPaths& p, PixelWinners& w) {
    aggregatePixelChunks<fixedChunks, pathWinners, sumWinner>(p, w);
  }, findRunPenaltiesAvx2);
}

// run<pathWinners, sumWinner> of the winners asked for.
template <template <bool, bool> class Run>
RunKernel forWinners(bool pathWinners, bool sumWinner)
{
  if (pathWinners)
  {
    return sumWinner ? Run<true, true>::run : Run<true, false>::run;
  }
  return sumWinner ? Run<false, true>::run : Run<false, false>::run;
}

template <int fixedChunks, int tail>
struct UnnormalisedRun
{
  template <bool pathWinners, bool sumWinner>
  struct Of
  {
    static constexpr RunKernel run = runUnnormalisedChunks<fixedChunks, tail, pathWinners, sumWinner>;
  };
};

template <int fixedChunks>
struct NormalisedRun
{
  template <bool pathWinners, bool sumWinner>
  struct Of
  {
    static constexpr RunKernel run = runNormalisedChunks<fixedChunks, pathWinners, sumWinner>;
  };
};

template <int fixedChunks>
RunKernel runKernelFor(bool unnormalised, bool pathWinners, bool sumWinner)
{
  return unnormalised ? forWinners<UnnormalisedRun<fixedChunks, 0>::template Of>(pathWinners, sumWinner)
                      : forWinners<NormalisedRun<fixedChunks>::template Of>(pathWinners, sumWinner);
}

}

RunKernel runKernelAvx2(int D, bool unnormalised, bool pathWinners, bool sumWinner)
{
  if (unnormalised)
  {
    // The counts with blocks of their own, else blocks of blockChunks.
    return chooseUnnormalisedChunks(D, [&](auto chunks) {
      constexpr int fixedChunks = decltype(chunks)::value;
      if constexpr (fixedChunks > 0)
      {
        return forWinners<UnnormalisedRun<fixedChunks, 0>::template Of>(pathWinners, sumWinner);
      }
      if (D % 16 != 0 || D / 16 <= maxFixedChunks)
      {
        return forWinners<UnnormalisedRun<0, 0>::template Of>(pathWinners, sumWinner);
      }
      return chooseTail(D, [&](auto tail) {
        return forWinners<UnnormalisedRun<0, decltype(tail)::value>::template Of>(pathWinners, sumWinner);
      });
    });
  }
  return chooseChunks(D, [&](auto chunks) {
    return forWinners<NormalisedRun<decltype(chunks)::value>::template Of>(pathWinners, sumWinner);
  });
}

RunKernel genericRunKernelAvx2(bool unnormalised, bool pathWinners, bool sumWinner)
{
  return runKernelFor<0>(unnormalised, pathWinners, sumWinner);
}

PixelKernel pixelKernelAvx2(int D, bool unnormalised, bool pathWinners, bool sumWinner)
{
  // The runs of the unnormalised form have kernels of their own; the pixel
  // kernel serves the pixels at the row's ends, for any D.
  if (unnormalised)
  {
    return unsaturatedKernelFor(pathWinners, sumWinner);
  }
  return chooseChunks(D, [&](auto chunks) { return kernelFor<decltype(chunks)::value>(pathWinners, sumWinner); });
}

void aggregatePixelUnsaturatedAvx2(const PixelPaths& p, bool pathWinners, bool sumWinner, PixelWinners& w)
{
  pixelKernelAvx2(p.D, true, pathWinners, sumWinner)(p, w);
}

void aggregatePixelAvx2(const PixelPaths& p, bool pathWinners, bool sumWinner, PixelWinners& w)
{
  pixelKernelAvx2(p.D, false, pathWinners, sumWinner)(p, w);
}

}
