// Vector form of the census cost run (compiled with AVX2 enabled; only
// called when the processor has it).
#include <qzstereo/cost/censuscostrun.h>

#include <immintrin.h>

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

void censusCostRowsAvx2(unsigned short* costs, const unsigned int* codes, const unsigned int* candidates, long n,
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
