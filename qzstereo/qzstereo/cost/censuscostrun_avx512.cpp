// Census cost rows with the population count of sixteen codes at once
// (compiled with AVX-512 F and VPOPCNTDQ enabled; only called when the
// processor has both).
#include <qzstereo/cost/censuscostrun.h>

#include <immintrin.h>

namespace qzstereo
{

void censusCostRowsAvx512(unsigned short* costs, const unsigned int* codes, const unsigned int* candidates, long n,
                          int count, int step)
{
  // Candidates k ... k + 15 of a pixel lie side by side in memory, in
  // reverse order for step -1.
  const __m512i reverse = _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (long i = 0; i < n; i++, costs += count)
  {
    const __m512i c = _mm512_set1_epi32(static_cast<int>(codes[i]));
    const unsigned int* p = candidates + i;
    for (int k = 0; k < count; k += 16)
    {
      const __m512i v = step > 0 ? _mm512_loadu_si512(p + k)
                                 : _mm512_maskz_permutexvar_epi32(0xffff, reverse, _mm512_loadu_si512(p - k - 15));
      const __m512i bits = _mm512_popcnt_epi32(_mm512_xor_si512(c, v));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(costs + k), _mm512_maskz_cvtepi32_epi16(0xffff, bits));
    }
  }
}

}
