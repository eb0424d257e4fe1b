// AVX2 forms of the aggregation's vector operations (compiled with AVX2
// enabled; only called when the processor has it). 16 entries per vector.
#include <qzstereo/sgmvectorops.h>

#include <immintrin.h>

namespace qzstereo
{

namespace
{

// The aligned load needs p on a 32-byte boundary and faults otherwise; the same holds for store
// below.
inline __m256i load(const unsigned short* p)
{
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

inline void store(unsigned short* p, __m256i v)
{
  _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}

// Entry d of the result is entry d - 1 of (previous, current).
inline __m256i leftNeighbours(__m256i previous, __m256i current)
{
  // alignr shifts within each 128-bit half, so the permutation first builds (upper half of
  // previous, lower half of current). Shifting by 14 bytes then brings the last entry of the
  // preceding half to the front of each half.
  return _mm256_alignr_epi8(current, _mm256_permute2x128_si256(previous, current, 0x21), 14);
}

// Entry d of the result is entry d + 1 of (current, next).
inline __m256i rightNeighbours(__m256i current, __m256i next)
{
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(current, next, 0x21), current, 2);
}

inline unsigned short horizontalMinimum(__m256i v)
{
  // The minimum-position instruction exists for 8 entries of 128 bits, so the two halves are
  // folded together first.
  const __m128i m = _mm_min_epu16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return static_cast<unsigned short>(_mm_cvtsi128_si32(_mm_minpos_epu16(m)));
}

// Winner from the lanes' running minima and the chunk numbers where they
// were last met. Each lane holding the minimum forms the key (rank << 12) |
// chunk, rank being its lane number read backwards in 4 bits; the largest
// key wins (chunks stay below 4096 for D <= 65536).
inline int reduceLanes(__m256i laneMin, __m256i laneChunk, unsigned short& minimum)
{
  const unsigned short m = horizontalMinimum(laneMin);
  const __m256i rank = _mm256_setr_epi16(0x0000, 0x8000, 0x4000, 0xc000, 0x2000, 0xa000, 0x6000, 0xe000,
                                         0x1000, 0x9000, 0x5000, 0xd000, 0x3000, 0xb000, 0x7000, 0xf000);
  const __m256i eq = _mm256_cmpeq_epi16(laneMin, _mm256_set1_epi16(static_cast<short>(m)));
  // Lanes without the minimum get key 0, which cannot beat a real key. If the minimum is at lanes
  // 1 and 4 in chunks 2 and 9, the keys are 0x8002 and 0x2009; the first wins and gives 2 * 16 + 1
  // = 33.
  const __m256i key = _mm256_and_si256(eq, _mm256_or_si256(laneChunk, rank));
  const __m128i top = _mm_max_epu16(_mm256_castsi256_si128(key), _mm256_extracti128_si256(key, 1));
  // The instruction finds a minimum, so the keys are complemented before and the result after it
  // to get the largest key.
  const unsigned int best =
    0xffffu & ~static_cast<unsigned int>(_mm_cvtsi128_si32(_mm_minpos_epu16(_mm_xor_si128(top, _mm_set1_epi16(-1)))));
  const unsigned int r = best >> 12;
  const int lane = static_cast<int>(((r & 1) << 3) | ((r & 2) << 1) | ((r & 4) >> 1) | ((r & 8) >> 3));
  minimum = m;
  return static_cast<int>(best & 0xfffu) * 16 + lane;
}

// Computes out[d] = costs[d] + min(in[d], in[d - 1] + P1, in[d + 1] + P1, P2) with saturating
// additions. P2 alone stands for a jump from the best disparity, which presumes that the minimum
// of in has been subtracted, as normalizeSum4Avx2 does. D has to be a multiple of 16, or the last
// entries are left out.
template <bool winner>
inline int stepAdd(unsigned short* out, const unsigned short* in, const unsigned short* costs, int D,
                   unsigned short P1, unsigned short P2, unsigned short& m)
{
  const int chunks = D / 16;
  const __m256i p1 = _mm256_set1_epi16(static_cast<short>(P1));
  const __m256i p2 = _mm256_set1_epi16(static_cast<short>(P2));
  // The border entry is repeated outside the range: in[0] + P1 cannot be less than in[0], so the
  // missing neighbour never changes the minimum. The last chunk does the same with in[D - 1].
  __m256i previous = _mm256_set1_epi16(static_cast<short>(in[0]));
  __m256i current = load(in);
  __m256i laneMin = _mm256_set1_epi16(-1);
  __m256i laneChunk = _mm256_setzero_si256();
  for (int k = 0; k < chunks; k++)
  {
    const __m256i next =
      k + 1 < chunks ? load(in + 16 * (k + 1)) : _mm256_set1_epi16(static_cast<short>(in[D - 1]));
    __m256i v = _mm256_min_epu16(current, p2);
    v = _mm256_min_epu16(v, _mm256_adds_epu16(leftNeighbours(previous, current), p1));
    v = _mm256_min_epu16(v, _mm256_adds_epu16(rightNeighbours(current, next), p1));
    v = _mm256_adds_epu16(v, load(costs + 16 * k));
    store(out + 16 * k, v);
    const __m256i lower = _mm256_min_epu16(laneMin, v);
    if (winner)
    {
      // The comparison also holds on a tie, so a later chunk replaces an earlier one with the same
      // value.
      laneChunk =
        _mm256_blendv_epi8(laneChunk, _mm256_set1_epi16(static_cast<short>(k)), _mm256_cmpeq_epi16(v, lower));
    }
    laneMin = lower;
    // Each input chunk is loaded before the output chunk in front of it is stored and then passed
    // along in registers, so out may be the same row as in.
    previous = current;
    current = next;
  }
  if (winner)
  {
    return reduceLanes(laneMin, laneChunk, m);
  }
  m = horizontalMinimum(laneMin);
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
    // This subtraction wraps, so each minimum must not exceed any entry of its row, whereas the
    // sum below saturates at 65535.
    const __m256i x = _mm256_sub_epi16(load(a + k), va);
    const __m256i y = _mm256_sub_epi16(load(b + k), vb);
    const __m256i z = _mm256_sub_epi16(load(c + k), vc);
    const __m256i w = _mm256_sub_epi16(load(d + k), vd);
    // The reduced paths are written back, so that the next stepAdd over them starts from a minimum
    // of 0.
    store(a + k, x);
    store(b + k, y);
    store(c + k, z);
    store(d + k, w);
    __m256i s = _mm256_adds_epu16(_mm256_adds_epu16(x, y), _mm256_adds_epu16(z, w));
    if (accumulate)
    {
      s = _mm256_adds_epu16(s, load(sum + k));
    }
    store(sum + k, s);
  }
}

// Ties are settled as in stepAdd<true>: with D = 32 and all values equal, every lane records chunk
// 1, lane 15 has the highest rank, and the result is 31.
int findMinimumAvx2(const unsigned short* values, int D, unsigned short& minimum)
{
  __m256i laneMin = _mm256_set1_epi16(-1);
  __m256i laneChunk = _mm256_setzero_si256();
  for (int k = 0; k < D / 16; k++)
  {
    const __m256i v = load(values + 16 * k);
    const __m256i lower = _mm256_min_epu16(laneMin, v);
    laneChunk = _mm256_blendv_epi8(laneChunk, _mm256_set1_epi16(static_cast<short>(k)), _mm256_cmpeq_epi16(v, lower));
    laneMin = lower;
  }
  return reduceLanes(laneMin, laneChunk, minimum);
}

}
