// Vector form of the census cost run (compiled with AVX2 enabled; only
// called when the processor has it).
#include <qzstereo/cost/censuscostrun.h>

#include <immintrin.h>

#include <algorithm>

namespace qzstereo
{

namespace
{

// Bits per 32-bit lane by nibble lookup.
inline __m256i bitCount(__m256i v)
{
  const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,
                                         0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
  const __m256i low = _mm256_set1_epi8(0x0f);
  const __m256i bytes = _mm256_add_epi8(_mm256_shuffle_epi8(table, _mm256_and_si256(v, low)),
                                        _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi32(v, 4), low)));
  const __m256i pairs = _mm256_maddubs_epi16(bytes, _mm256_set1_epi8(1));
  return _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
}

// Eight candidate codes in the order of the run.
inline __m256i loadCodes(const unsigned int* codes, long i, int step)
{
  if (step > 0)
  {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + i));
  }
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes - i - 7));
  return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

}

void censusCostRunAvx2(unsigned short* costs, unsigned int code, const unsigned int* codes, long n, int step)
{
  const __m256i c = _mm256_set1_epi32(static_cast<int>(code));
  long i = 0;
  for (; i + 16 <= n; i += 16)
  {
    const __m256i a = bitCount(_mm256_xor_si256(c, loadCodes(codes, i, step)));
    const __m256i b = bitCount(_mm256_xor_si256(c, loadCodes(codes, i + 8, step)));
    // packus works per 128-bit half: a0-3 b0-3 a4-7 b4-7, put back in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xd8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(costs + i), packed);
  }
  for (; i < n; i++)
  {
    costs[i] = static_cast<unsigned short>(__builtin_popcount(code ^ codes[i * step]));
  }
}

}

namespace qzstereo
{

namespace
{

// Nibble lookup of bits per byte, the same table in both halves.
inline __m256i nibbleBits()
{
  return _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3,
                          4);
}

// Codes split into their low and high nibbles (each in the low half of its
// byte), in the order a pixel reads them.
constexpr long splitCodes = 1024;

struct SplitRow
{
  alignas(32) unsigned int low[splitCodes];
  alignas(32) unsigned int high[splitCodes];
};

// Entries j to j + 7 from codes[j * step].
inline void splitEight(SplitRow& split, const unsigned int* codes, long j, int step)
{
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  __m256i v;
  if (step > 0)
  {
    v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + j));
  }
  else
  {
    v = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes - j - 7)),
                                    _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(split.low + j), _mm256_and_si256(v, nibble));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(split.high + j), _mm256_and_si256(_mm256_srli_epi32(v, 4), nibble));
}

// Entries j = 0 ... n - 1 (n >= 8) from codes[j * step]; the last eight
// are split again where n is not a multiple of eight.
void splitRow(SplitRow& split, const unsigned int* codes, long n, int step)
{
  long j = 0;
  for (; j + 8 <= n; j += 8)
  {
    splitEight(split, codes, j, step);
  }
  if (j < n)
  {
    splitEight(split, codes, n - 8, step);
  }
}

// Bits of (low ^ cl) | (high ^ ch) << 4 per 32-bit lane.
inline __m256i splitBitCount(const unsigned int* low, const unsigned int* high, __m256i cl, __m256i ch)
{
  const __m256i table = nibbleBits();
  const __m256i a = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(low)), cl);
  const __m256i b = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(high)), ch);
  const __m256i bytes = _mm256_add_epi8(_mm256_shuffle_epi8(table, a), _mm256_shuffle_epi8(table, b));
  const __m256i pairs = _mm256_maddubs_epi16(bytes, _mm256_set1_epi8(1));
  return _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
}

// Pixels i = 0 ... n - 1; pixel i's candidates start at split entry
// first + i * order (order +1 or -1).
void splitCostRows(unsigned short* costs, const unsigned int* codes, const SplitRow& split, long first, int order,
                   long n, int count)
{
  for (long i = 0; i < n; i++, costs += count)
  {
    const unsigned int c = codes[i];
    const __m256i cl = _mm256_set1_epi32(static_cast<int>(c & 0x0f0f0f0fu));
    const __m256i ch = _mm256_set1_epi32(static_cast<int>((c >> 4) & 0x0f0f0f0fu));
    const unsigned int* low = split.low + first + i * order;
    const unsigned int* high = split.high + first + i * order;
    for (int k = 0; k < count; k += 16)
    {
      const __m256i a = splitBitCount(low + k, high + k, cl, ch);
      const __m256i b = splitBitCount(low + k + 8, high + k + 8, cl, ch);
      const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xd8);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(costs + k), packed);
    }
  }
}

// One code against count candidates at a time, for runs too long to split.
void directCostRows(unsigned short* costs, const unsigned int* codes, const unsigned int* candidates, long n,
                    int count, int step)
{
  const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  for (long i = 0; i < n; i++, costs += count)
  {
    const __m256i c = _mm256_set1_epi32(static_cast<int>(codes[i]));
    const unsigned int* p = candidates + i;
    for (int k = 0; k < count; k += 16)
    {
      __m256i u, v;
      if (step > 0)
      {
        u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
        v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k + 8));
      }
      else
      {
        u = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - k - 7)), reverse);
        v = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - k - 15)), reverse);
      }
      const __m256i a = bitCount(_mm256_xor_si256(c, u));
      const __m256i b = bitCount(_mm256_xor_si256(c, v));
      const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xd8);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(costs + k), packed);
    }
  }
}

}

// The candidates of neighbouring pixels overlap in all but one code, so the
// nibbles of the candidates of a group of pixels are split once, in the
// order the pixels read them (reversed for step -1), and every pixel then
// only XORs and looks up.
void censusCostRowsAvx2(unsigned short* costs, const unsigned int* codes, const unsigned int* candidates, long n,
                        int count, int step)
{
  const long group = splitCodes - (count - 1);
  if (group < 16)
  {
    directCostRows(costs, codes, candidates, n, count, step);
    return;
  }
  SplitRow split;
  for (long i0 = 0; i0 < n; i0 += group)
  {
    const long m = std::min(group, n - i0);
    const long span = m + count - 1;
    if (step > 0)
    {
      // Entry j is candidates[i0 + j]; pixel i starts at entry i.
      splitRow(split, candidates + i0, span, 1);
      splitCostRows(costs + i0 * count, codes + i0, split, 0, 1, m, count);
    }
    else
    {
      // Entry j is candidates[i0 + m - 1 - j]; pixel i (k = 0 at
      // candidates[i0 + i]) starts at entry m - 1 - i.
      splitRow(split, candidates + i0 + m - 1, span, -1);
      splitCostRows(costs + i0 * count, codes + i0, split, m - 1, -1, m, count);
    }
  }
}

}
