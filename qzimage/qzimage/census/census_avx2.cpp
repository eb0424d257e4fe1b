// Inside rows of the census transform, 16 pixels per step of a 16-bit image
// and 32 of an 8-bit one, and border pixels from a copy of their
// neighbourhood (compiled with AVX2 enabled; only called when the processor
// has it).
#include <qzimage/census/census.h>
#include <qzimage/census/censuspixel.h>

#include <immintrin.h>

#include <algorithm>

namespace qzimage
{

namespace
{

// Neighbour offsets in the order of the bits 31 down to 0.
struct Neighbours
{
  int dx[32], dy[32];

  constexpr Neighbours() : dx(), dy()
  {
    int k = 0;
    for (int y = -3; y <= 3; y++)
    {
      const int r = censusHalfWidth(y);
      for (int x = -r; x <= r; x++)
      {
        if (x != 0 || y != 0)
        {
          dx[k] = x;
          dy[k] = y;
          k++;
        }
      }
    }
  }
};

constexpr Neighbours neighbours;

// Codes of the 16 pixels from p: each neighbour shifts its bit in at the
// bottom (code = 2 * code + bit; the comparison gives -1 for a set bit).
inline void codes16(unsigned int* out, const unsigned short* p, long width)
{
  // Unsigned comparison through signed comparison of values with the top bit flipped.
  const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
  const __m256i c = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), flip);
  __m256i hi = _mm256_setzero_si256();
  __m256i lo = _mm256_setzero_si256();
#pragma GCC unroll 32
  for (int k = 0; k < 32; k++)
  {
    const unsigned short* n = p + neighbours.dy[k] * width + neighbours.dx[k];
    const __m256i v = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(n)), flip);
    const __m256i darker = _mm256_cmpgt_epi16(c, v);
    if (k < 16)
    {
      hi = _mm256_sub_epi16(_mm256_add_epi16(hi, hi), darker);
    }
    else
    {
      lo = _mm256_sub_epi16(_mm256_add_epi16(lo, lo), darker);
    }
  }
  // Interleave within the 128-bit halves, then put the four quarters in order.
  const __m256i a = _mm256_unpacklo_epi16(lo, hi);  // pixels 0-3 | 8-11
  const __m256i b = _mm256_unpackhi_epi16(lo, hi);  // pixels 4-7 | 12-15
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(a, b, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_permute2x128_si256(a, b, 0x31));
}

// Codes of the 32 pixels of an 8-bit image from p: the bits gather in four
// bytes per pixel, eight neighbours each.
inline void codes32(unsigned int* out, const unsigned char* p, long width)
{
  const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i c = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), flip);
  __m256i bits[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                     _mm256_setzero_si256()};
#pragma GCC unroll 32
  for (int k = 0; k < 32; k++)
  {
    const unsigned char* n = p + neighbours.dy[k] * width + neighbours.dx[k];
    const __m256i v = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(n)), flip);
    const __m256i darker = _mm256_cmpgt_epi8(c, v);
    bits[k / 8] = _mm256_sub_epi8(_mm256_add_epi8(bits[k / 8], bits[k / 8]), darker);
  }
  // bits[0] holds the code bits 31 ... 24, bits[3] the bits 7 ... 0.
  const __m256i low = _mm256_unpacklo_epi8(bits[3], bits[2]);    // pixels 0-7 | 16-23
  const __m256i high = _mm256_unpacklo_epi8(bits[1], bits[0]);
  const __m256i low2 = _mm256_unpackhi_epi8(bits[3], bits[2]);   // pixels 8-15 | 24-31
  const __m256i high2 = _mm256_unpackhi_epi8(bits[1], bits[0]);
  const __m256i a = _mm256_unpacklo_epi16(low, high);            // pixels 0-3 | 16-19
  const __m256i b = _mm256_unpackhi_epi16(low, high);            // pixels 4-7 | 20-23
  const __m256i e = _mm256_unpacklo_epi16(low2, high2);          // pixels 8-11 | 24-27
  const __m256i f = _mm256_unpackhi_epi16(low2, high2);          // pixels 12-15 | 28-31
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(a, b, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_permute2x128_si256(e, f, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_permute2x128_si256(a, b, 0x31));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 24), _mm256_permute2x128_si256(e, f, 0x31));
}

template <class T>
void paddedCodes(unsigned int* census, const T* image, long width, long height, long y, long x0)
{
  // The window of the 16 pixels with their neighbours, 65535 outside.
  constexpr long columns = 16 + 6;
  unsigned short window[7][columns];
  // Window column c is image column x0 - 3 + c: columns c0 ... c1 - 1 lie
  // in the image.
  const long c0 = std::min(columns, std::max(0l, 3 - x0));
  const long c1 = std::max(c0, std::min(columns, width - x0 + 3));
  for (long r = 0; r < 7; r++)
  {
    const long v = y - 3 + r;
    unsigned short* w = window[r];
    if (v < 0 || v >= height)
    {
      std::fill(w, w + columns, static_cast<unsigned short>(65535));
      continue;
    }
    const long start = v * width + x0 - 3;
    std::fill(w, w + c0, static_cast<unsigned short>(65535));
    for (long c = c0; c < c1; c++)
    {
      w[c] = image[start + c];
    }
    std::fill(w + c1, w + columns, static_cast<unsigned short>(65535));
  }
  unsigned int codes[16];
  codes16(codes, &window[3][3], columns);
  for (long j = 0; j < 16; j++)
  {
    if (x0 + j >= 0 && x0 + j < width)
    {
      census[y * width + x0 + j] = codes[j];
    }
  }
}

// Codes of the columns 3 ... width - 4 of row y, Step at a time; the last
// columns with the last Step of the row (some codes twice).
template <long Step, class T>
void insideRow(unsigned int* census, const T* image, long width, long y, void (*codes)(unsigned int*, const T*, long))
{
  const T* row = image + y * width;
  unsigned int* out = census + y * width;
  const long last = width - 4;
  if (last - 3 + 1 < Step)
  {
    censusInsideRowScalar(census, image, width, y);
    return;
  }
  long x = 3;
  for (; x + Step - 1 <= last; x += Step)
  {
    codes(out + x, row + x, width);
  }
  if (x <= last)
  {
    codes(out + last - Step + 1, row + last - Step + 1, width);
  }
}

}

void censusPaddedCodesAvx2(unsigned int* census, const unsigned short* image, long width, long height, long y,
                           long x0)
{
  paddedCodes(census, image, width, height, y, x0);
}

void censusPaddedCodesAvx2(unsigned int* census, const unsigned char* image, long width, long height, long y,
                           long x0)
{
  paddedCodes(census, image, width, height, y, x0);
}

void censusInsideRowAvx2(unsigned int* census, const unsigned short* image, long width, long y)
{
  insideRow<16>(census, image, width, y, codes16);
}

void censusInsideRowAvx2(unsigned int* census, const unsigned char* image, long width, long y)
{
  insideRow<32>(census, image, width, y, codes32);
}

}
