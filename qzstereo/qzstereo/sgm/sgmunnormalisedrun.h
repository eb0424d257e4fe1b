// What the AVX2 and the AVX-512 runs of the unnormalised kernel share (for
// files compiled with AVX2 or more): the reduction of the lanes' minima
// to the winners of the tie rule, the disparity counts with kernels of
// their own, and the loop of a run around its pixel body.
#pragma once

#include <qzstereo/sgm/sgmpixelrun.h>
#include <qzstereo/sgm/sgmvectorops.h>

#include <immintrin.h>

#include <type_traits>

namespace qzstereo
{

// findRunPenalties of 16 columns at once where their neighbours lie in the
// row.
void findRunPenaltiesAvx2(const PixelRun& run, long xa, long n, RunPenalties& r);

// The pixel kernel at position q of a run of the unnormalised form (column
// x, penalties of column x at l, the horizontal input's minimum given),
// for the positions 0 and width - 1 where paths start anew. Returns the
// horizontal path's new minimum. (For any D: the edges are few.)
unsigned short unnormalisedEdgeAvx2(const PixelRun& run, const RunPenalties& pen, long q, long x, long l,
                                    unsigned short horizontalMinimum, bool pathWinners, bool sumWinner);

namespace
{

// The helpers of the kernels stay inside them at every optimisation level.
#if defined(__GNUC__)
#define QZ_KERNEL_INLINE inline __attribute__((always_inline))
#else
#define QZ_KERNEL_INLINE inline
#endif

// Running minimum of every lane (entry d in lane d mod 16) and, with
// winner, the chunk where each lane last met it.
struct LaneMinimum
{
  __m256i minimum;
  __m256i chunk;
};

// ~(chunk | rank << 12) of every lane from its chunk number, rank being its
// lane number read backwards in 4 bits.
QZ_KERNEL_INLINE __m256i notRankOf(__m256i chunk)
{
  const __m256i notRank = _mm256_setr_epi16(-1, 0x7fff, -0x4001, 0x3fff, -0x2001, 0x5fff, -0x6001, 0x1fff, -0x1001,
                                            0x6fff, -0x5001, 0x2fff, -0x3001, 0x4fff, -0x7001, 0x0fff);
  return _mm256_andnot_si256(chunk, notRank);
}

// The 32-bit keys (minimum << 16) | ~(chunk | rank << 12) of the lanes'
// running minima and chunk numbers, each pair of lanes reduced to the
// smaller key (8 keys). The smallest key holds the minimum and, among the
// lanes holding it, the largest rank (chunks stay below 4096).
QZ_KERNEL_INLINE __m256i laneKeys(const LaneMinimum& lanes)
{
  const __m256i key = notRankOf(lanes.chunk);
  return _mm256_min_epu32(_mm256_unpacklo_epi16(key, lanes.minimum), _mm256_unpackhi_epi16(key, lanes.minimum));
}

// The winners of the smallest keys in every 32-bit entry of best.
QZ_KERNEL_INLINE __m128i winnersOfKeys(__m128i best)
{
  // won = ~best & 0xffff: chunk in its 12 low bits, rank above them.
  const __m128i won = _mm_andnot_si128(best, _mm_set1_epi32(0xffff));
  const __m128i laneOfRank = _mm_setr_epi8(0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15);
  const __m128i lane = _mm_shuffle_epi8(laneOfRank, _mm_srli_epi32(won, 12));
  return _mm_or_si128(_mm_and_si128(_mm_slli_epi32(won, 4), _mm_set1_epi32(0xfff0)), lane);
}

// Winners and minima of four paths at once from their laneKeys: winner of
// path k in entry k of winners, its minimum in word 2k + 1 of the returned
// keys.
QZ_KERNEL_INLINE __m128i reduceFourKeys(const __m256i (&keys)[4], __m128i& winners)
{
  // Entries of paths 0 and 1, then 2 and 3, side by side, then all four.
  const __m256i k01 = _mm256_min_epu32(_mm256_unpacklo_epi32(keys[0], keys[1]), _mm256_unpackhi_epi32(keys[0], keys[1]));
  const __m256i k23 = _mm256_min_epu32(_mm256_unpacklo_epi32(keys[2], keys[3]), _mm256_unpackhi_epi32(keys[2], keys[3]));
  const __m256i k0123 = _mm256_min_epu32(_mm256_unpacklo_epi64(k01, k23), _mm256_unpackhi_epi64(k01, k23));
  const __m128i best = _mm_min_epu32(_mm256_castsi256_si128(k0123), _mm256_extracti128_si256(k0123, 1));
  winners = winnersOfKeys(best);
  return best;
}

// The winner and minimum of eight keys of laneKeys.
QZ_KERNEL_INLINE int reduceKeys(__m256i keys, unsigned short& minimum)
{
  __m128i k = _mm_min_epu32(_mm256_castsi256_si128(keys), _mm256_extracti128_si256(keys, 1));
  k = _mm_min_epu32(k, _mm_shuffle_epi32(k, 0x4e));
  k = _mm_min_epu32(k, _mm_shuffle_epi32(k, 0xb1));
  minimum = static_cast<unsigned short>(_mm_extract_epi16(k, 1));
  return _mm_cvtsi128_si32(winnersOfKeys(k));
}

// Minima of four paths at once from their lanes' running minima: that of
// path k in word k of the result.
QZ_KERNEL_INLINE __m128i minimumOfFour(const __m256i (&lanes)[4])
{
  const __m256i m01 = _mm256_min_epu16(_mm256_unpacklo_epi16(lanes[0], lanes[1]), _mm256_unpackhi_epi16(lanes[0], lanes[1]));
  const __m256i m23 = _mm256_min_epu16(_mm256_unpacklo_epi16(lanes[2], lanes[3]), _mm256_unpackhi_epi16(lanes[2], lanes[3]));
  const __m256i m0123 = _mm256_min_epu16(_mm256_unpacklo_epi32(m01, m23), _mm256_unpackhi_epi32(m01, m23));
  const __m128i m = _mm_min_epu16(_mm256_castsi256_si128(m0123), _mm256_extracti128_si256(m0123, 1));
  return _mm_min_epu16(m, _mm_shuffle_epi32(m, 0x4e));
}

// choose(std::integral_constant<int, v>) for the one of the values v equal
// to key, else choose(std::integral_constant<int, otherwise>()): the kernel
// chosen at run time among those instantiated for the values.
template <int otherwise, int... values, class Choose>
auto chooseValue(int key, Choose choose)
{
  decltype(choose(std::integral_constant<int, otherwise>())) chosen{};
  const bool found = ((key == values && (chosen = choose(std::integral_constant<int, values>()), true)) || ...);
  return found ? chosen : choose(std::integral_constant<int, otherwise>());
}

// choose(std::integral_constant<int, chunks>) for the chunk count of D that
// has kernels of the normalised form of its own (D = 16 * chunks), else for
// 0 (any D): 16, 32, 64, 128 and 256, and the counts that the depth path
// gives a camera of focal length 1000 pixels at 1280 x 960 at High and Full
// (208 and 416). (The normalised form only serves matches whose penalties
// are too large for the unnormalised one.)
template <class Choose>
auto chooseChunks(int D, Choose choose)
{
  return chooseValue<0, 1, 2, 4, 8, 13, 16, 26>(D % 16 == 0 ? D / 16 : 0, choose);
}

// The runs of the unnormalised kernel take the chunks of a pixel in
// blocks, all paths stepping over a block before the next one begins. In
// the AVX2 form a count of at most maxFixedChunks chunks, and a few more
// (see chooseUnnormalisedChunks), have blocks fixed at compile time; any
// other has blocks of blockChunks chunks but the last, which has
// tailChunks: the sizes of the blocks are fixed at compile time, their
// number is not. The AVX-512 form takes the same blocks of its 32-entry
// chunks.
constexpr int blockChunks = 4;
constexpr int maxFixedChunks = blockChunks + 2;

// Chunks of the last block of a pixel of more than maxFixedChunks chunks:
// 2 ... blockChunks + 1, so that no block is much smaller than the others
// nor holds more sums than fit in registers beside a path.
constexpr int tailChunks(int chunks)
{
  return (chunks - 2) % blockChunks + 2;
}

// choose(std::integral_constant<int, tail>) for the tailChunks of the
// chunks of D (a multiple of 16 of more than maxFixedChunks chunks).
template <class Choose>
auto chooseTail(int D, Choose choose)
{
  return chooseValue<5, 2, 3, 4>(tailChunks(D / 16), choose);
}
static_assert(blockChunks == 4, "chooseTail covers every tailChunks");

// choose(std::integral_constant<int, chunks>) for the chunk count of D whose
// unnormalised runs have blocks fixed at compile time (D = 16 * chunks),
// else for 0 (the blocks of blockChunks, or the run for any D where D is
// no positive multiple of 16). Beside the counts of at most maxFixedChunks
// chunks, 128 and 256 and the counts that the depth path gives the camera
// of focal length 1000 pixels at 1280 x 960 (112, 208 and 416) and the full
// size of the Motorcycle pair (400).
template <class Choose>
auto chooseUnnormalisedChunks(int D, Choose choose)
{
  return chooseValue<0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 16, 25, 26>(D % 16 == 0 ? D / 16 : 0, choose);
}
static_assert(maxFixedChunks == 6, "chooseUnnormalisedChunks covers every count of at most maxFixedChunks chunks");

// One pixel of a run of the unnormalised kernel: path k steps from in[k]
// with the penalty P2' = P2[k] into out[k] (0 horizontal, 1 diagonal, 2
// vertical, 3 anti-diagonal). The minimum of in[0] is in every word of
// horizontalMinimum; that of the others behind their D costs.
struct UnnormalisedPixel
{
  const unsigned short* in[4];
  unsigned short* out[4];
  unsigned short P2[4];
  __m256i horizontalMinimum;
  const unsigned short* costs;
  const unsigned short* sum;
  unsigned short* sumOut;
};

// Pixels ahead of the one being stepped whose sums a completing run asks
// for.
constexpr long sumPrefetchPixels = 2;

// A run of the unnormalised kernel of D = 16 * chunks, the sums completed
// where the sum's winner is asked for, around pixel(p, reduced, sumKeys):
// the pixel body steps the four paths of p, stores them and the sum
// (accumulating where the sum's winner is asked for), and gives in
// reduced[k] the laneKeys of path k (pathWinners) or its lanes' minima,
// and in sumKeys the laneKeys of the sum (sumWinner). The loop finds the
// path columns from one column offset, reduces the minima of the four paths
// and their winners together and keeps the horizontal path's minimum in a
// register. The pixels at the row's ends take the pixel kernel.
template <bool pathWinners, bool sumWinner, class Pixel>
QZ_KERNEL_INLINE void runUnnormalisedPixels(PixelRun& run, int D, Pixel pixel)
{
  constexpr bool accumulate = sumWinner;
  const long width = run.width;
  const bool forward = run.forward;
  const long step = forward ? 1 : -1;
  const long pathWords = run.pathWords;
  const long pathStep = step * pathWords;
  const long sumStep = step * run.sumWords;
  unsigned short* const horizontal = run.horizontal;
  unsigned short horizontalMinimum = run.horizontalMinimum;
  // The inputs of column x: the diagonal of the row before at the column
  // before, the vertical at x, the anti-diagonal at the column after.
  const unsigned short* const diagonalIn = run.diagonalBefore - pathStep;
  unsigned short* const diagonal = run.diagonal;
  unsigned short* const vertical = run.vertical;
  unsigned short* const antiDiagonal = run.antiDiagonal;
  const unsigned short* const antiDiagonalIn = run.antiDiagonal + pathStep;
  RunPenalties pen;
  for (long q0 = run.begin; q0 < run.end; q0 += runPenaltyColumns)
  {
    const long q1 = q0 + runPenaltyColumns < run.end ? q0 + runPenaltyColumns : run.end;
    const long xa = forward ? q0 : width - q1;
    findRunPenaltiesAvx2(run, xa, q1 - q0, pen);
    if (!forward)
    {
      // The neighbours before and after in pass order, in before and
      // adjacentBefore, and after and adjacentAfter.
      const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pen.after));
      const __m256i adjacentBefore = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pen.adjacentBefore));
      const __m256i adjacentAfter = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pen.adjacentAfter));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(pen.before), after);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(pen.adjacentBefore), adjacentAfter);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(pen.adjacentAfter), adjacentBefore);
    }
    long qa = q0;
    if (qa == 0)
    {
      const long x = forward ? 0 : width - 1;
      horizontalMinimum = unnormalisedEdgeAvx2(run, pen, 0, x, x - xa, horizontalMinimum, pathWinners, sumWinner);
      qa++;
    }
    const long qb = q1 < width ? q1 : width - 1;
    if (qa < qb)
    {
      const long x = forward ? qa : width - 1 - qa;
      long l = x - xa;
      long o = x * pathWords;
      const unsigned short* costs = run.costs + (x - run.costColumn) * D;
      unsigned short* sum = run.sums + x * run.sumWords;
      unsigned short* completed = run.completedSums + (qa - run.begin) * D;
      PixelWinners* w = run.winners + (qa - run.begin);
      __m256i hm = _mm256_set1_epi16(static_cast<short>(horizontalMinimum));
      for (long q = qa; q < qb; q++)
      {
        // The paths from the row before first: the horizontal one waits
        // for the pixel before.
        const UnnormalisedPixel p{{horizontal, diagonalIn + o, vertical + o, antiDiagonalIn + o},
                                  {horizontal, diagonal + o, vertical + o, antiDiagonal + o},
                                  {pen.before[l], pen.adjacentBefore[l], pen.adjacent[l], pen.adjacentAfter[l]},
                                  hm,
                                  costs,
                                  sum,
                                  accumulate ? completed : sum};
        if (accumulate && q + sumPrefetchPixels < qb)
        {
          // The sums that the pixels ahead add to come from memory.
          const char* const ahead = reinterpret_cast<const char*>(sum + sumPrefetchPixels * sumStep);
          for (long byte = 0; byte < 2l * D; byte += 64)
          {
            __builtin_prefetch(ahead + byte);
          }
        }
        __m256i reduced[4];
        __m256i sumKeys;
        pixel(p, reduced, sumKeys);
        // Minimum of path k in word k (pathWinners: 2k + 1) of minima.
        __m128i minima;
        if (pathWinners)
        {
          __m128i winners;
          minima = reduceFourKeys(reduced, winners);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(w->path), winners);
          hm = _mm256_broadcastw_epi16(_mm_srli_epi32(minima, 16));
        }
        else
        {
          minima = minimumOfFour(reduced);
          hm = _mm256_broadcastw_epi16(minima);
        }
        constexpr int word = pathWinners ? 2 : 1;
        constexpr int first = pathWinners ? 1 : 0;
        diagonal[o + D] = static_cast<unsigned short>(_mm_extract_epi16(minima, first + word));
        vertical[o + D] = static_cast<unsigned short>(_mm_extract_epi16(minima, first + 2 * word));
        antiDiagonal[o + D] = static_cast<unsigned short>(_mm_extract_epi16(minima, first + 3 * word));
        if (sumWinner)
        {
          w->sum = reduceKeys(sumKeys, w->sumMinimum);
        }
        l += step;
        o += pathStep;
        costs += step * D;
        sum += sumStep;
        completed += D;
        w++;
      }
      horizontalMinimum = static_cast<unsigned short>(_mm256_extract_epi16(hm, 0));
    }
    if (qb < q1 && qb >= qa)
    {
      const long x = forward ? qb : width - 1 - qb;
      horizontalMinimum = unnormalisedEdgeAvx2(run, pen, qb, x, x - xa, horizontalMinimum, pathWinners, sumWinner);
    }
  }
  run.horizontalMinimum = horizontalMinimum;
}

}

}
