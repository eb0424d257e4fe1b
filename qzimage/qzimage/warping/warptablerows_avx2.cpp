// Vector rows of the table warping (compiled with AVX2 enabled; only called
// when the processor has it). Every 32-bit lane holds one target pixel: its
// table entry x0 | y0 << 16, its weights w0 ... w3 in bytes 0 ... 3 and its
// 2 x 2 source pixels. Where four neighbouring target pixels share y0 and
// their x0 lie within 7 columns (the common case of a rectification), the
// pixels are shuffled out of one 8- or 16-byte load per source row;
// otherwise they are gathered.
#include <qzimage/warping/warptablerows.h>

#include <immintrin.h>

#include <cstring>

namespace qzimage
{

namespace
{

// The table entries of eight target pixels, taken once for all planes.
struct Chunk
{
  __m256i weights;
  // Gathers: pixel offsets y0 * sourceWidth + x0.
  __m256i offsets;
  // Loads: offsets of the upper-left pixels of the pixels 0 and 4, and per
  // pixel its column less that of the first pixel of its half, in every
  // byte.
  bool loads;
  long first;
  long second;
  __m256i columns;
};

inline Chunk chunkOf(const unsigned short* xy, const unsigned char* weights, long sourceWidth, __m256i width)
{
  Chunk c;
  c.weights = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights));
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xy));
  // x0 and y0 less those of the first pixel of the half, in 16 bits each:
  // at most 6 as an unsigned 32-bit value when the row is the same and the
  // column at most 6 to the right.
  const __m256i d = _mm256_sub_epi16(v, _mm256_shuffle_epi32(v, 0));
  const __m256i flip = _mm256_set1_epi32(static_cast<int>(0x80000000u));
  const __m256i far =
    _mm256_cmpgt_epi32(_mm256_xor_si256(d, flip), _mm256_set1_epi32(static_cast<int>(0x80000006u)));
  c.loads = xy[0] + 8 <= sourceWidth && xy[8] + 8 <= sourceWidth && _mm256_testz_si256(far, far);
  if (c.loads)
  {
    c.first = xy[1] * sourceWidth + xy[0];
    c.second = xy[9] * sourceWidth + xy[8];
    c.columns = _mm256_shuffle_epi8(
      d, _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12,
                          12, 12, 12));
  }
  else
  {
    const __m256i x = _mm256_and_si256(v, _mm256_set1_epi32(0xffff));
    c.offsets = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 16), width), x);
  }
  return c;
}

inline __m128i load8(const unsigned char* p)
{
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// The pixels p00, p10, p01, p11 in the bytes of each lane. Loads take the 8
// bytes from x0 of the first pixel of a half in both rows. Gathers read 4
// bytes of the upper row from x0 on and of the lower one from x0 - 2 on, so
// that no read passes the end of the plane.
inline __m256i corners(const unsigned char* source, long sourceWidth, const Chunk& c)
{
  if (c.loads)
  {
    const unsigned char* a = source + c.first;
    const unsigned char* b = source + c.second;
    const __m128i lo = _mm_unpacklo_epi64(load8(a), load8(a + sourceWidth));
    const __m128i hi = _mm_unpacklo_epi64(load8(b), load8(b + sourceWidth));
    const __m256i index = _mm256_add_epi8(c.columns, _mm256_set1_epi32(0x09080100));
    return _mm256_shuffle_epi8(_mm256_set_m128i(hi, lo), index);
  }
  const __m256i top = _mm256_i32gather_epi32(reinterpret_cast<const int*>(source), c.offsets, 1);
  const __m256i bottom =
    _mm256_i32gather_epi32(reinterpret_cast<const int*>(source + sourceWidth - 2), c.offsets, 1);
  return _mm256_blend_epi16(top, bottom, 0xaa);
}

// Eight 8-bit results (w0 p00 + w1 p10 + w2 p01 + w3 p11 + 64) >> 7, one per
// lane. The pixels are taken less 128 as signed bytes, so that the weights
// (up to 128) are the unsigned operand of the byte multiply-add: the sum is
// then exactly the full one less 128 * 128, and every partial sum stays
// within 16 bits.
inline __m256i values(const unsigned char* source, long sourceWidth, const Chunk& c)
{
  const __m256i centred = _mm256_xor_si256(corners(source, sourceWidth, c), _mm256_set1_epi8(static_cast<char>(0x80)));
  const __m256i pairs = _mm256_maddubs_epi16(c.weights, centred);
  const __m256i sums = _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
  return _mm256_srli_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(128 * 128 + 64)), 7);
}

// The pixels p00, p10 (upper) and p01, p11 (lower) in the 16-bit halves of
// each lane. Loads take 16 bytes from x0 of the first pixel of a half, per
// row; gathers 4 bytes from x0 on, per row.
inline void corners(const unsigned short* source, long sourceWidth, const Chunk& c, __m256i& upper, __m256i& lower)
{
  if (c.loads)
  {
    const __m128i* a = reinterpret_cast<const __m128i*>(source + c.first);
    const __m128i* b = reinterpret_cast<const __m128i*>(source + c.second);
    const __m128i* a1 = reinterpret_cast<const __m128i*>(source + c.first + sourceWidth);
    const __m128i* b1 = reinterpret_cast<const __m128i*>(source + c.second + sourceWidth);
    const __m256i index = _mm256_add_epi8(_mm256_add_epi8(c.columns, c.columns), _mm256_set1_epi32(0x03020100));
    upper = _mm256_shuffle_epi8(_mm256_set_m128i(_mm_loadu_si128(b), _mm_loadu_si128(a)), index);
    lower = _mm256_shuffle_epi8(_mm256_set_m128i(_mm_loadu_si128(b1), _mm_loadu_si128(a1)), index);
    return;
  }
  upper = _mm256_i32gather_epi32(reinterpret_cast<const int*>(source), c.offsets, 2);
  lower = _mm256_i32gather_epi32(reinterpret_cast<const int*>(source + sourceWidth), c.offsets, 2);
}

// Eight 16-bit results, one per lane. The pixels are taken less 32768 as
// signed 16-bit values for the 16-bit multiply-add, whose sum is then the
// full one less 128 * 32768.
inline __m256i values(const unsigned short* source, long sourceWidth, const Chunk& c)
{
  __m256i upper;
  __m256i lower;
  corners(source, sourceWidth, c, upper, lower);
  const __m256i flip = _mm256_set1_epi32(static_cast<int>(0x80008000u));
  // Weights w0, w1 and w2, w3 widened to the 16-bit halves of each lane.
  const __m256i w0 = _mm256_shuffle_epi8(
    c.weights, _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1, 0, -1, 1, -1, 4, -1, 5, -1,
                                8, -1, 9, -1, 12, -1, 13, -1));
  const __m256i w1 = _mm256_shuffle_epi8(
    c.weights, _mm256_setr_epi8(2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1, 2, -1, 3, -1, 6, -1, 7,
                                -1, 10, -1, 11, -1, 14, -1, 15, -1));
  const __m256i sums = _mm256_add_epi32(_mm256_madd_epi16(_mm256_xor_si256(upper, flip), w0),
                                        _mm256_madd_epi16(_mm256_xor_si256(lower, flip), w1));
  return _mm256_srli_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(128 * 32768 + 64)), 7);
}

// Results of four chunks as 32 bytes in pixel order.
inline void store32(unsigned char* row, __m256i v0, __m256i v1, __m256i v2, __m256i v3)
{
  const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(v0, v1), _mm256_packus_epi32(v2, v3));
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), _mm256_permutevar8x32_epi32(bytes, order));
}

inline void store8(unsigned char* row, __m256i v)
{
  const __m256i words = _mm256_packus_epi32(v, v);
  const __m256i bytes = _mm256_packus_epi16(words, words);
  const int lo = _mm256_extract_epi32(bytes, 0);
  const int hi = _mm256_extract_epi32(bytes, 4);
  std::memcpy(row, &lo, 4);
  std::memcpy(row + 4, &hi, 4);
}

// Results of two chunks as 16 words in pixel order.
inline void store16(unsigned short* row, __m256i v0, __m256i v1)
{
  const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(v0, v1), 0xd8);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), words);
}

inline void store8(unsigned short* row, __m256i v)
{
  const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0xd8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm256_castsi256_si128(words));
}

}

long warpTableRowsAvx2(unsigned char* const* rows, const unsigned char* const* sources, int depth,
                       const unsigned short* xy, const unsigned char* weights, long width, long sourceWidth)
{
  const __m256i sw = _mm256_set1_epi32(static_cast<int>(sourceWidth));
  long i = 0;
  for (; i + 32 <= width; i += 32)
  {
    Chunk c[4];
    for (int j = 0; j < 4; j++)
    {
      c[j] = chunkOf(xy + 2 * i + 16 * j, weights + 4 * i + 32 * j, sourceWidth, sw);
    }
    for (int d = 0; d < depth; d++)
    {
      const unsigned char* s = sources[d];
      store32(rows[d] + i, values(s, sourceWidth, c[0]), values(s, sourceWidth, c[1]),
              values(s, sourceWidth, c[2]), values(s, sourceWidth, c[3]));
    }
  }
  for (; i + 8 <= width; i += 8)
  {
    const Chunk c = chunkOf(xy + 2 * i, weights + 4 * i, sourceWidth, sw);
    for (int d = 0; d < depth; d++)
    {
      store8(rows[d] + i, values(sources[d], sourceWidth, c));
    }
  }
  return i;
}

long warpTableRowsAvx2(unsigned short* const* rows, const unsigned short* const* sources, int depth,
                       const unsigned short* xy, const unsigned char* weights, long width, long sourceWidth)
{
  const __m256i sw = _mm256_set1_epi32(static_cast<int>(sourceWidth));
  long i = 0;
  for (; i + 16 <= width; i += 16)
  {
    const Chunk c0 = chunkOf(xy + 2 * i, weights + 4 * i, sourceWidth, sw);
    const Chunk c1 = chunkOf(xy + 2 * i + 16, weights + 4 * i + 32, sourceWidth, sw);
    for (int d = 0; d < depth; d++)
    {
      const unsigned short* s = sources[d];
      store16(rows[d] + i, values(s, sourceWidth, c0), values(s, sourceWidth, c1));
    }
  }
  for (; i + 8 <= width; i += 8)
  {
    const Chunk c = chunkOf(xy + 2 * i, weights + 4 * i, sourceWidth, sw);
    for (int d = 0; d < depth; d++)
    {
      store8(rows[d] + i, values(sources[d], sourceWidth, c));
    }
  }
  return i;
}

}
