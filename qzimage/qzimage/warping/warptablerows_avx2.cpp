// Vector rows of the table warping (compiled with AVX2 enabled; only called
// when the processor has it). Every 32-bit lane holds one target pixel: its
// table entry x0 | y0 << 16, its weights w0 ... w3 in bytes 0 ... 3 and its
// 2 x 2 source pixels gathered from the rows y0 and y0 + 1.
#include <qzimage/warping/warptablerows.h>

#include <immintrin.h>

#include <cstring>

namespace qzimage
{

namespace
{

// Pixel offsets y0 * sourceWidth + x0 of eight table entries.
inline __m256i offsets(const unsigned short* xy, __m256i sourceWidth)
{
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xy));
  const __m256i x = _mm256_and_si256(v, _mm256_set1_epi32(0xffff));
  return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 16), sourceWidth), x);
}

inline __m256i loadWeights(const unsigned char* weights)
{
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights));
}

// Eight 8-bit results (w0 p00 + w1 p10 + w2 p01 + w3 p11 + 64) >> 7, one per
// lane. The pixels are taken less 128 as signed bytes, so that the weights
// (up to 128) are the unsigned operand of the byte multiply-add: the sum is
// then exactly the full one less 128 * 128, and every partial sum stays
// within 16 bits. The upper row is read from x0 on and the lower one from
// x0 - 2 on, so that no 4-byte read passes the end of the plane.
inline __m256i values8(const unsigned char* source, long sourceWidth, __m256i width, const unsigned short* xy,
                       const unsigned char* weights)
{
  const __m256i off = offsets(xy, width);
  const __m256i top = _mm256_i32gather_epi32(reinterpret_cast<const int*>(source), off, 1);
  const __m256i bottom = _mm256_i32gather_epi32(reinterpret_cast<const int*>(source + sourceWidth - 2), off, 1);
  const __m256i pixels = _mm256_blend_epi16(top, bottom, 0xaa);
  const __m256i centred = _mm256_xor_si256(pixels, _mm256_set1_epi8(static_cast<char>(0x80)));
  const __m256i pairs = _mm256_maddubs_epi16(loadWeights(weights), centred);
  const __m256i sums = _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
  return _mm256_srli_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(128 * 128 + 64)), 7);
}

// Eight 16-bit results, one per lane. The pixels are taken less 32768 as
// signed 16-bit values for the 16-bit multiply-add, whose sum is then the
// full one less 128 * 32768. Both rows are read from x0 on: two pixels, four
// bytes.
inline __m256i values8(const unsigned short* source, long sourceWidth, __m256i width, const unsigned short* xy,
                       const unsigned char* weights)
{
  const __m256i off = offsets(xy, width);
  const __m256i flip = _mm256_set1_epi32(static_cast<int>(0x80008000u));
  const __m256i top = _mm256_xor_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(source), off, 2), flip);
  const __m256i bottom = _mm256_xor_si256(
    _mm256_i32gather_epi32(reinterpret_cast<const int*>(source + sourceWidth), off, 2), flip);
  // Weights w0, w1 and w2, w3 widened to the 16-bit halves of each lane.
  const __m256i w = loadWeights(weights);
  const __m256i upper = _mm256_shuffle_epi8(
    w, _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1, 0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9,
                        -1, 12, -1, 13, -1));
  const __m256i lower = _mm256_shuffle_epi8(
    w, _mm256_setr_epi8(2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1, 2, -1, 3, -1, 6, -1, 7, -1, 10, -1,
                        11, -1, 14, -1, 15, -1));
  const __m256i sums = _mm256_add_epi32(_mm256_madd_epi16(top, upper), _mm256_madd_epi16(bottom, lower));
  return _mm256_srli_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(128 * 32768 + 64)), 7);
}

}

long warpTableRowAvx2(unsigned char* row, const unsigned short* xy, const unsigned char* weights, long width,
                      const unsigned char* source, long sourceWidth)
{
  const __m256i sw = _mm256_set1_epi32(static_cast<int>(sourceWidth));
  // Lanes of the packed results back in pixel order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  long i = 0;
  for (; i + 32 <= width; i += 32)
  {
    const __m256i v0 = values8(source, sourceWidth, sw, xy + 2 * i, weights + 4 * i);
    const __m256i v1 = values8(source, sourceWidth, sw, xy + 2 * i + 16, weights + 4 * i + 32);
    const __m256i v2 = values8(source, sourceWidth, sw, xy + 2 * i + 32, weights + 4 * i + 64);
    const __m256i v3 = values8(source, sourceWidth, sw, xy + 2 * i + 48, weights + 4 * i + 96);
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(v0, v1), _mm256_packus_epi32(v2, v3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_permutevar8x32_epi32(bytes, order));
  }
  for (; i + 8 <= width; i += 8)
  {
    const __m256i v = values8(source, sourceWidth, sw, xy + 2 * i, weights + 4 * i);
    const __m256i words = _mm256_packus_epi32(v, v);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
    const long long eight = _mm_cvtsi128_si64(_mm256_castsi256_si128(bytes));
    std::memcpy(row + i, &eight, 8);
  }
  return i;
}

long warpTableRowAvx2(unsigned short* row, const unsigned short* xy, const unsigned char* weights, long width,
                      const unsigned short* source, long sourceWidth)
{
  const __m256i sw = _mm256_set1_epi32(static_cast<int>(sourceWidth));
  long i = 0;
  for (; i + 16 <= width; i += 16)
  {
    const __m256i v0 = values8(source, sourceWidth, sw, xy + 2 * i, weights + 4 * i);
    const __m256i v1 = values8(source, sourceWidth, sw, xy + 2 * i + 16, weights + 4 * i + 32);
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(v0, v1), 0xd8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), words);
  }
  for (; i + 8 <= width; i += 8)
  {
    const __m256i v = values8(source, sourceWidth, sw, xy + 2 * i, weights + 4 * i);
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0xd8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm256_castsi256_si128(words));
  }
  return i;
}

}
