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

// Candidates of a group of pixels as eight nibble planes, in the order a
// pixel reads them: byte j of plane q is nibble q of entry j. A pixel looks
// up 32 candidates of one nibble at once in the bits table of its own
// nibble.
constexpr long planeCodes = 512;

struct NibblePlanes
{
  // Room behind the entries for the reads of a last half step of 32.
  alignas(32) unsigned char plane[8][planeCodes + 64];
};

// bits[b]: for a code byte b, the number of bits of (b & 15) XOR i in entry
// i and of (b >> 4) XOR i in entry 16 + i, for nibbles i: the lookup tables
// of both nibbles of b side by side, found by one index.
struct ByteBits
{
  alignas(32) unsigned char bits[256][32];

  constexpr ByteBits() : bits()
  {
    for (int b = 0; b < 256; b++)
    {
      for (int i = 0; i < 16; i++)
      {
        const int x = (b & 15) ^ i;
        const int y = (b >> 4) ^ i;
        bits[b][i] = static_cast<unsigned char>((x & 1) + ((x >> 1) & 1) + ((x >> 2) & 1) + ((x >> 3) & 1));
        bits[b][16 + i] = static_cast<unsigned char>((y & 1) + ((y >> 1) & 1) + ((y >> 2) & 1) + ((y >> 3) & 1));
      }
    }
  }
};

constexpr ByteBits byteBits;

// Entries at ... at + 31 of the planes, entry at + e from first[e * step].
template <int step>
inline void planeChunk(NibblePlanes& planes, long at, const unsigned int* first)
{
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  // Gathers byte b of the four codes of a half into 32-bit lane b, the codes
  // in entry order (in memory order backwards for step -1).
  const __m256i gather = step > 0 ? _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8,
                                                     12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15)
                                  : _mm256_setr_epi8(12, 8, 4, 0, 13, 9, 5, 1, 14, 10, 6, 2, 15, 11, 7, 3, 12, 8, 4,
                                                     0, 13, 9, 5, 1, 14, 10, 6, 2, 15, 11, 7, 3);
  // Vector r holds the entries 4r ... 4r + 3 in its low half and 16 + 4r ...
  // 19 + 4r in its high half, so that the transposition below leaves the
  // entries of every plane in order.
  __m256i low[4], high[4];
#pragma GCC unroll 4
  for (int r = 0; r < 4; r++)
  {
    const long e0 = 4 * r;
    const long e1 = 16 + 4 * r;
    const unsigned int* p0 = step > 0 ? first + e0 : first - e0 - 3;
    const unsigned int* p1 = step > 0 ? first + e1 : first - e1 - 3;
    const __m256i v = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1)), 1);
    low[r] = _mm256_shuffle_epi8(_mm256_and_si256(v, nibble), gather);
    high[r] = _mm256_shuffle_epi8(_mm256_and_si256(_mm256_srli_epi32(v, 4), nibble), gather);
  }
#pragma GCC unroll 2
  for (int h = 0; h < 2; h++)
  {
    const __m256i* x = h == 0 ? low : high;
    const __m256i t0 = _mm256_unpacklo_epi32(x[0], x[1]);
    const __m256i t1 = _mm256_unpackhi_epi32(x[0], x[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(x[2], x[3]);
    const __m256i t3 = _mm256_unpackhi_epi32(x[2], x[3]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes.plane[0 + h] + at), _mm256_unpacklo_epi64(t0, t2));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes.plane[2 + h] + at), _mm256_unpackhi_epi64(t0, t2));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes.plane[4 + h] + at), _mm256_unpacklo_epi64(t1, t3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes.plane[6 + h] + at), _mm256_unpackhi_epi64(t1, t3));
  }
}

// Entries j = 0 ... n - 1 (n <= planeCodes) from codes[j * step]; when zero
// is set, the 32 bytes behind them are cleared.
template <int step>
void buildPlanes(NibblePlanes& planes, const unsigned int* codes, long n, bool zero)
{
  long j = 0;
  for (; j + 32 <= n; j += 32)
  {
    planeChunk<step>(planes, j, codes + j * step);
  }
  if (j < n && n >= 32)
  {
    // The last entries again with the 32 before them.
    planeChunk<step>(planes, n - 32, codes + (n - 32) * step);
  }
  else if (j < n)
  {
    unsigned int rest[32] = {};
    for (long e = 0; e < n - j; e++)
    {
      rest[e] = codes[(j + e) * step];
    }
    planeChunk<1>(planes, j, rest);
  }
  if (zero)
  {
    for (int q = 0; q < 8; q++)
    {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes.plane[q] + n), _mm256_setzero_si256());
    }
  }
}

// Bits of the 32 entries from p on (p in plane 0) against the pixel whose
// nibble tables are table[0 ... 7], one byte each.
inline __m256i planeBits(const __m256i* table, const unsigned char* p)
{
  constexpr long next = planeCodes + 64;
  const auto bits = [&](int q) {
    return _mm256_shuffle_epi8(table[q], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + q * next)));
  };
  const __m256i a = _mm256_add_epi8(_mm256_add_epi8(bits(0), bits(1)), _mm256_add_epi8(bits(2), bits(3)));
  const __m256i b = _mm256_add_epi8(_mm256_add_epi8(bits(4), bits(5)), _mm256_add_epi8(bits(6), bits(7)));
  return _mm256_add_epi8(a, b);
}

// Pixels i = 0 ... n - 1; pixel i's candidates start at entry first + i *
// order (order +1 or -1). Runs of halves * 16 candidates take their steps
// unrolled; halves 0 takes count from the argument.
template <int halves>
void planeCostRows(unsigned short* costs, const unsigned int* codes, const NibblePlanes& planes, long first,
                   int order, long n, int count)
{
  const int total = halves > 0 ? 16 * halves : count;
  static_assert(sizeof(planes.plane[0]) == planeCodes + 64, "planes follow each other");
  static_assert(sizeof(byteBits.bits[0]) == 32, "tables of 32 bytes");
  const unsigned char* bits = byteBits.bits[0];
  // offsets[b][j]: where the tables of byte b of code i0 + j begin in bits.
  alignas(32) unsigned int offsets[4][8];
  for (long i0 = 0; i0 < n; i0 += 8)
  {
    const long e = std::min(8L, n - i0);
    if (e == 8)
    {
      const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + i0));
      const __m256i byte = _mm256_set1_epi32(255 * 32);
      _mm256_store_si256(reinterpret_cast<__m256i*>(offsets[0]), _mm256_and_si256(_mm256_slli_epi32(c, 5), byte));
      _mm256_store_si256(reinterpret_cast<__m256i*>(offsets[1]), _mm256_and_si256(_mm256_srli_epi32(c, 3), byte));
      _mm256_store_si256(reinterpret_cast<__m256i*>(offsets[2]), _mm256_and_si256(_mm256_srli_epi32(c, 11), byte));
      _mm256_store_si256(reinterpret_cast<__m256i*>(offsets[3]), _mm256_slli_epi32(_mm256_srli_epi32(c, 24), 5));
    }
    else
    {
      for (long j = 0; j < e; j++)
      {
        for (int b = 0; b < 4; b++)
        {
          offsets[b][j] = ((codes[i0 + j] >> (8 * b)) & 255) * 32;
        }
      }
    }
    for (long j = 0; j < e; j++, costs += total)
    {
      __m256i table[8];
#pragma GCC unroll 4
      for (int b = 0; b < 4; b++)
      {
        const unsigned char* t = bits + offsets[b][j];
        table[2 * b] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
        table[2 * b + 1] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t + 16)));
      }
      const unsigned char* p = planes.plane[0] + first + (i0 + j) * order;
#pragma GCC unroll 8
      for (int k = 0; k < total; k += 32)
      {
        const __m256i sum = planeBits(table, p + k);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(costs + k),
                            _mm256_cvtepu8_epi16(_mm256_castsi256_si128(sum)));
        // total is a multiple of 16.
        if (k + 16 < total)
        {
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(costs + k + 16),
                              _mm256_cvtepu8_epi16(_mm256_extracti128_si256(sum, 1)));
        }
      }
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
// candidates of a group of pixels are laid out once in the order the pixels
// read them (reversed for step -1), and every pixel then only looks up: in
// nibble planes, 32 candidates per step, from 32 candidates per pixel on,
// else split into low and high nibbles, 8 per step.
void censusCostRowsAvx2(unsigned short* costs, const unsigned int* codes, const unsigned int* candidates, long n,
                        int count, int step)
{
  const bool inPlanes = count >= 32;
  const long group = (inPlanes ? planeCodes : splitCodes) - (count - 1);
  if (group < 16)
  {
    directCostRows(costs, codes, candidates, n, count, step);
    return;
  }
  for (long i0 = 0; i0 < n; i0 += group)
  {
    const long m = std::min(group, n - i0);
    const long span = m + count - 1;
    // Entry j is candidates[i0 + j] and pixel i starts at entry i, or for
    // step -1 entry j is candidates[i0 + m - 1 - j] and pixel i (k = 0 at
    // candidates[i0 + i]) starts at entry m - 1 - i.
    const unsigned int* entries = step > 0 ? candidates + i0 : candidates + i0 + m - 1;
    const long first = step > 0 ? 0 : m - 1;
    if (inPlanes)
    {
      NibblePlanes planes;
      // Only a last half step of 16 reads behind the entries (into the half
      // it does not store).
      const bool zero = count % 32 != 0;
      if (step > 0)
      {
        buildPlanes<1>(planes, entries, span, zero);
      }
      else
      {
        buildPlanes<-1>(planes, entries, span, zero);
      }
      unsigned short* rows = costs + i0 * count;
      switch (count)
      {
        case 32: planeCostRows<2>(rows, codes + i0, planes, first, step, m, count); break;
        case 48: planeCostRows<3>(rows, codes + i0, planes, first, step, m, count); break;
        case 64: planeCostRows<4>(rows, codes + i0, planes, first, step, m, count); break;
        case 96: planeCostRows<6>(rows, codes + i0, planes, first, step, m, count); break;
        case 128: planeCostRows<8>(rows, codes + i0, planes, first, step, m, count); break;
        case 256: planeCostRows<16>(rows, codes + i0, planes, first, step, m, count); break;
        default: planeCostRows<0>(rows, codes + i0, planes, first, step, m, count); break;
      }
    }
    else
    {
      SplitRow split;
      splitRow(split, entries, span, step);
      splitCostRows(costs + i0 * count, codes + i0, split, first, step, m, count);
    }
  }
}

}
