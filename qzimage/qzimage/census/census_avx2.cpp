// Inside rows of the census transform, 16 pixels per step (compiled with
// AVX2 enabled; only called when the processor has it).
#include <qzimage/census/census.h>
#include <qzimage/census/censuspixel.h>

#include <immintrin.h>

namespace qzimage
{

void censusInsideRowAvx2(unsigned int* census, const unsigned short* image, long width, long y)
{
  const unsigned short* row = image + y * width;
  unsigned int* out = census + y * width;
  const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));

  long x = 3;
  for (; x + 16 <= width - 3; x += 16)
  {
    // Unsigned comparison through signed comparison of values with the top bit flipped.
    const __m256i c = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x)), flip);
    __m256i hi = _mm256_setzero_si256();
    __m256i lo = _mm256_setzero_si256();
    int k = 0;
    for (int dy = -3; dy <= 3; dy++)
    {
      const int r = censusHalfWidth(dy);
      const unsigned short* n = row + dy * width + x;
      for (int dx = -r; dx <= r; dx++)
      {
        if (dx == 0 && dy == 0)
        {
          continue;
        }
        const __m256i v = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + dx)), flip);
        const __m256i darker = _mm256_cmpgt_epi16(c, v);
        if (k < 16)
        {
          hi = _mm256_or_si256(hi, _mm256_and_si256(darker, _mm256_set1_epi16(static_cast<short>(1u << (15 - k)))));
        }
        else
        {
          lo = _mm256_or_si256(lo, _mm256_and_si256(darker, _mm256_set1_epi16(static_cast<short>(1u << (31 - k)))));
        }
        k++;
      }
    }

    // Interleave within the 128-bit halves, then put the four quarters in order.
    const __m256i a = _mm256_unpacklo_epi16(lo, hi);  // pixels 0-3 | 8-11
    const __m256i b = _mm256_unpackhi_epi16(lo, hi);  // pixels 4-7 | 12-15
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute2x128_si256(a, b, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8), _mm256_permute2x128_si256(a, b, 0x31));
  }

  for (; x <= width - 4; x++)
  {
    const unsigned short* p = row + x;
    out[x] = censusCode([p, width](int dx, int dy) { return static_cast<unsigned int>(p[dy * width + dx]); }, p[0]);
  }
}

}
