// AVX-512 form of the run of the unnormalised kernel (compiled with
// AVX-512 F and BW enabled; only called where the processor has them): 32
// entries per vector, and the sums of a pixel held in registers while all
// four of its paths are stepped, over all of its entries (a few counts) or
// block by block. The other kernels, and the pixels at the row's ends, are
// those of the AVX2 form.
#include <qzstereo/sgm/sgmunnormalisedrun.h>

#include <immintrin.h>

// GCC 12 takes the undefined vectors behind some of the AVX-512 intrinsics
// (broadcasts, extractions) for uninitialised values of the caller.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace qzstereo
{

namespace
{

// The vectors of D = 16 * chunks16 entries: chunks of 32 entries, the last
// one of 16 where chunks16 is odd.
template <int chunks16>
struct Layout
{
  static constexpr int D = 16 * chunks16;
  static constexpr int chunks = (chunks16 + 1) / 2;

  static constexpr bool full(int c)
  {
    return chunks16 % 2 == 0 || c + 1 < chunks;
  }

  static constexpr __mmask32 mask(int c)
  {
    return full(c) ? 0xffffffffu : 0xffffu;
  }
};

// Chunk c of the entries at p; the entries past D read as fill.
template <class L>
QZ_KERNEL_INLINE __m512i loadChunk(const unsigned short* p, int c, __m512i fill)
{
  return L::full(c) ? _mm512_loadu_si512(p + 32 * c) : _mm512_mask_loadu_epi16(fill, L::mask(c), p + 32 * c);
}

template <class L>
QZ_KERNEL_INLINE void storeChunk(unsigned short* p, int c, __m512i v)
{
  if (L::full(c))
  {
    _mm512_storeu_si512(p + 32 * c, v);
  }
  else
  {
    _mm512_mask_storeu_epi16(p + 32 * c, L::mask(c), v);
  }
}

// Chunk c by non-temporal stores of its 32-byte halves (sum columns start
// on 32-byte boundaries).
template <class L>
QZ_KERNEL_INLINE void streamChunk(unsigned short* p, int c, __m512i v)
{
  _mm256_stream_si256(reinterpret_cast<__m256i*>(p + 32 * c), _mm512_castsi512_si256(v));
  if (L::full(c))
  {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p + 32 * c + 16), _mm512_extracti64x4_epi64(v, 1));
  }
}

// Running minimum of every lane of the 32-entry chunks (entry d in lane d
// mod 32) and, with winner, the chunk where each lane last met it.
struct Lanes
{
  __m512i minimum;
  __m512i chunk;
};

// Takes chunk c, v, of a vector into the lanes (its entries past D left
// out).
template <class L, bool winner>
QZ_KERNEL_INLINE void trackChunk(Lanes& lanes, __m512i v, int c)
{
  constexpr __mmask32 all = 0xffffffffu;
  if (c == 0)
  {
    // Every lane meets its first entry in chunk 0 (L has two chunks or
    // more).
    lanes.minimum = v;
    lanes.chunk = _mm512_setzero_si512();
    return;
  }
  const __mmask32 valid = L::mask(c);
  const __m512i lower = valid == all ? _mm512_min_epu16(lanes.minimum, v)
                                     : _mm512_mask_min_epu16(lanes.minimum, valid, lanes.minimum, v);
  if (winner)
  {
    const __mmask32 met = _mm512_mask_cmpeq_epu16_mask(valid, v, lower);
    lanes.chunk = _mm512_mask_set1_epi16(lanes.chunk, met, static_cast<short>(c));
  }
  lanes.minimum = lower;
}

// The laneKeys of the 16-entry chunks from the lanes of the 32-entry ones:
// lane i of chunk c stands for lane i mod 16 of the 16-entry chunk 2c + i /
// 16, and of the two lanes that stand for one, the smaller key is that of
// the larger chunk when their minima are equal.
QZ_KERNEL_INLINE __m256i laneKeys(const Lanes& lanes)
{
  const __m512i upper = _mm512_inserti64x4(_mm512_setzero_si512(), _mm256_set1_epi16(1), 1);
  const __m512i chunk = _mm512_or_si512(_mm512_slli_epi16(lanes.chunk, 1), upper);
  const __m512i notRank = _mm512_broadcast_i64x4(notRankOf(_mm256_setzero_si256()));
  const __m512i key = _mm512_andnot_si512(chunk, notRank);
  const __m512i keys =
    _mm512_min_epu32(_mm512_unpacklo_epi16(key, lanes.minimum), _mm512_unpackhi_epi16(key, lanes.minimum));
  return _mm256_min_epu32(_mm512_castsi512_si256(keys), _mm512_extracti64x4_epi64(keys, 1));
}

// The lanes' minima folded onto 16 lanes.
QZ_KERNEL_INLINE __m256i foldMinimum(const Lanes& lanes)
{
  return _mm256_min_epu16(_mm512_castsi512_si256(lanes.minimum), _mm512_extracti64x4_epi64(lanes.minimum, 1));
}

// The left neighbours of the entries of chunk next, whose chunk before is
// centre.
QZ_KERNEL_INLINE __m512i leftNeighbours(__m512i centre, __m512i next)
{
  // Entry i of permutex2var(a, index, b): a[index], or b[index - 32].
  const __m512i leftIndex = _mm512_set_epi16(62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45,
                                             44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31);
  return _mm512_permutex2var_epi16(centre, leftIndex, next);
}

// Chunk centre of the unnormalised step (see stepChunks of the AVX2 form),
// the left neighbours of its entries in left, the chunk after it in next
// (65535 past the vector's end; a last chunk of 16 entries holds 65535 past
// them), p2 holding P2' plus the input's minimum m.
QZ_KERNEL_INLINE __m512i stepChunk(__m512i centre, __m512i left, __m512i next, __m512i p1, __m512i p2, __m512i m,
                                   __m512i costs)
{
  const __m512i rightIndex = _mm512_set_epi16(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                              14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m512i right = _mm512_permutex2var_epi16(centre, rightIndex, next);
  __m512i v = _mm512_min_epu16(centre, p2);
  v = _mm512_min_epu16(v, _mm512_adds_epu16(_mm512_min_epu16(left, right), p1));
  return _mm512_add_epi16(_mm512_sub_epi16(v, m), costs);
}

// One path of a pixel: out = step(in - m, P1, P2') + costs with p2 = P2' +
// m (see stepChunks of the AVX2 form), each chunk also started (first) or
// added to in acc, and tracked in lanes. The neighbours of a chunk's
// entries come from the chunks next to it by permutes: in may have been
// stored by the pixel before (loads across its stores would wait for
// them), and out may be in.
template <class L, bool winner, bool first>
QZ_KERNEL_INLINE void stepPath(const unsigned short* in, unsigned short* out, const unsigned short* costs, __m512i p1,
                               __m512i p2, __m512i m, __m512i (&acc)[L::chunks], Lanes& lanes)
{
  // The missing neighbours of the first and last entries are 65535 (see
  // stepChunks).
  const __m512i last = _mm512_set1_epi16(-1);
  __m512i centre = loadChunk<L>(in, 0, last);
  __m512i left = leftNeighbours(last, centre);
#pragma GCC unroll 16
  for (int c = 0; c < L::chunks; c++)
  {
    const __m512i next = c + 1 < L::chunks ? loadChunk<L>(in, c + 1, last) : last;
    const __m512i v = stepChunk(centre, left, next, p1, p2, m, loadChunk<L>(costs, c, _mm512_setzero_si512()));
    storeChunk<L>(out, c, v);
    acc[c] = first ? v : _mm512_add_epi16(acc[c], v);
    trackChunk<L, winner>(lanes, v, c);
    left = leftNeighbours(centre, next);
    centre = next;
  }
}

// A run of the unnormalised kernel of D = 16 * chunks16 (at least 32), the
// sums completed where the sum's winner is asked for: the paths from the
// row before (diagonal, vertical, anti-diagonal), then the horizontal one,
// each over all chunks, the pixel's sum in registers.
template <int chunks16, bool pathWinners, bool sumWinner>
void runUnnormalised(PixelRun& run)
{
  using L = Layout<chunks16>;
  constexpr int D = L::D;
  constexpr bool accumulate = sumWinner;
  // As in the AVX2 form: the sums that the second pass reads a phase later
  // go to memory without being read first.
  constexpr bool streamSums = !accumulate && pathWinners;
  const __m512i p1 = _mm512_set1_epi16(static_cast<short>(run.P1));
  auto pixel = [&](const UnnormalisedPixel& u, __m256i (&reduced)[4], __m256i& sumKeys) __attribute__((always_inline))
  {
    __m512i acc[L::chunks];
    if (accumulate)
    {
#pragma GCC unroll 16
      for (int c = 0; c < L::chunks; c++)
      {
        acc[c] = loadChunk<L>(u.sum, c, _mm512_setzero_si512());
      }
    }
    // Each input's minimum m goes into p2 = P2' + m.
    auto penalty = [&u](int k, __m512i m) {
      return _mm512_add_epi16(_mm512_set1_epi16(static_cast<short>(u.P2[k])), m);
    };
    // Each path's lanes reduced as soon as it is done: its keys
    // (pathWinners) or its lanes' minima on 16 lanes.
    auto path = [&](int k, __m512i m, auto first) __attribute__((always_inline))
    {
      Lanes lanes;
      stepPath<L, pathWinners, decltype(first)::value>(u.in[k], u.out[k], u.costs, p1, penalty(k, m), m, acc, lanes);
      reduced[k] = pathWinners ? laneKeys(lanes) : foldMinimum(lanes);
    };
    auto minimumOf = [](const unsigned short* in) { return _mm512_set1_epi16(static_cast<short>(in[D])); };
    path(1, minimumOf(u.in[1]), std::integral_constant<bool, !accumulate>());
    path(2, minimumOf(u.in[2]), std::false_type());
    path(3, minimumOf(u.in[3]), std::false_type());
    path(0, _mm512_broadcastw_epi16(_mm256_castsi256_si128(u.horizontalMinimum)), std::false_type());
    Lanes sumLanes;
#pragma GCC unroll 16
    for (int c = 0; c < L::chunks; c++)
    {
      if (streamSums)
      {
        streamChunk<L>(u.sumOut, c, acc[c]);
      }
      else
      {
        storeChunk<L>(u.sumOut, c, acc[c]);
      }
      if (sumWinner)
      {
        trackChunk<L, true>(sumLanes, acc[c], c);
      }
    }
    if (sumWinner)
    {
      sumKeys = laneKeys(sumLanes);
    }
  };
  runUnnormalisedPixels<pathWinners, sumWinner>(run, D, pixel);
  if (streamSums)
  {
    // The streamed sums are ordered before whatever tells the next phase
    // that the run is done.
    _mm_sfence();
  }
}

// The runs of the disparity counts without a layout of their own take the
// chunks of a pixel in blocks, as the AVX2 runs do (see blockChunks): every
// path steps over a block before the next block begins, the block's sums in
// registers; the sizes of the blocks are fixed at compile time, their number
// is not. The vector's last chunk has the lanes of lastMask (half of them
// where D is an odd count of 16 entries).
struct BlockMasks
{
  __mmask32 last;
  bool lastFull;
};

// What a path takes from one block to the next: its lanes and the left
// neighbours of the next block's first chunk, found before the block
// before overwrote the entry before it (out may be in).
struct PathCarry512
{
  Lanes lanes;
  __m512i left;
};

// Chunk i of a block of n chunks: the vector's last where lastBlock.
template <int n, bool lastBlock>
QZ_KERNEL_INLINE __mmask32 blockMask(int i, const BlockMasks& masks)
{
  return lastBlock && i + 1 == n ? masks.last : 0xffffffffu;
}

template <int n, bool lastBlock>
QZ_KERNEL_INLINE __m512i loadBlockChunk(const unsigned short* p, int i, __m512i fill, const BlockMasks& masks)
{
  if (lastBlock && i + 1 == n)
  {
    return _mm512_mask_loadu_epi16(fill, masks.last, p + 32 * i);
  }
  return _mm512_loadu_si512(p + 32 * i);
}

template <int n, bool lastBlock>
QZ_KERNEL_INLINE void storeBlockChunk(unsigned short* p, int i, __m512i v, const BlockMasks& masks)
{
  if (lastBlock && i + 1 == n)
  {
    _mm512_mask_storeu_epi16(p + 32 * i, masks.last, v);
  }
  else
  {
    _mm512_storeu_si512(p + 32 * i, v);
  }
}

// Takes chunk number c, v, of the lanes valid into the lanes (see
// trackChunk); first: chunk 0, which every lane meets.
template <bool winner>
QZ_KERNEL_INLINE void trackBlockChunk(Lanes& lanes, __m512i v, int c, __mmask32 valid, bool first)
{
  if (first)
  {
    lanes.minimum = v;
    lanes.chunk = _mm512_setzero_si512();
    return;
  }
  const __m512i lower = _mm512_mask_min_epu16(lanes.minimum, valid, lanes.minimum, v);
  if (winner)
  {
    const __mmask32 met = _mm512_mask_cmpeq_epu16_mask(valid, v, lower);
    lanes.chunk = _mm512_mask_set1_epi16(lanes.chunk, met, static_cast<short>(c));
  }
  lanes.minimum = lower;
}

// The n chunks from chunk c0 of one path of a pixel (see stepPath), in,
// out and costs at chunk c0, each chunk also started (first) or added to in
// acc; firstBlock and lastBlock: the block begins and ends the vector.
template <int n, bool firstBlock, bool lastBlock, bool winner, bool first>
QZ_KERNEL_INLINE void stepBlock(const unsigned short* in, unsigned short* out, const unsigned short* costs, __m512i p1,
                                __m512i p2, __m512i m, int c0, const BlockMasks& masks, __m512i (&acc)[n],
                                PathCarry512& carry)
{
  const __m512i last = _mm512_set1_epi16(-1);
  __m512i centre = loadBlockChunk<n, lastBlock>(in, 0, last, masks);
  __m512i left = firstBlock ? leftNeighbours(last, centre) : carry.left;
  Lanes lanes = carry.lanes;
#pragma GCC unroll 16
  for (int i = 0; i < n; i++)
  {
    const __m512i next = lastBlock && i + 1 == n ? last : loadBlockChunk<n, lastBlock>(in, i + 1, last, masks);
    const __m512i v =
      stepChunk(centre, left, next, p1, p2, m, loadBlockChunk<n, lastBlock>(costs, i, _mm512_setzero_si512(), masks));
    storeBlockChunk<n, lastBlock>(out, i, v, masks);
    acc[i] = first ? v : _mm512_add_epi16(acc[i], v);
    trackBlockChunk<winner>(lanes, v, c0 + i, blockMask<n, lastBlock>(i, masks), firstBlock && i == 0);
    left = leftNeighbours(centre, next);
    centre = next;
  }
  carry.lanes = lanes;
  carry.left = left;
}

// The block of n chunks from chunk c0 of a pixel: the paths from the row
// before (diagonal, vertical, anti-diagonal), then the horizontal one, the
// block's sums then stored (streamSums: streamed) and tracked.
template <int n, bool firstBlock, bool lastBlock, bool pathWinners, bool sumWinner, bool accumulate, bool streamSums>
QZ_KERNEL_INLINE void pixelBlock(const UnnormalisedPixel& u, const __m512i (&p2)[4], const __m512i (&m)[4],
                                 __m512i p1, int c0, const BlockMasks& masks, PathCarry512 (&carry)[4],
                                 Lanes& sumLanes)
{
  const long o = 32l * c0;
  __m512i acc[n];
  if (accumulate)
  {
#pragma GCC unroll 16
    for (int i = 0; i < n; i++)
    {
      acc[i] = loadBlockChunk<n, lastBlock>(u.sum + o, i, _mm512_setzero_si512(), masks);
    }
  }
  stepBlock<n, firstBlock, lastBlock, pathWinners, !accumulate>(u.in[1] + o, u.out[1] + o, u.costs + o, p1, p2[1],
                                                                m[1], c0, masks, acc, carry[1]);
  stepBlock<n, firstBlock, lastBlock, pathWinners, false>(u.in[2] + o, u.out[2] + o, u.costs + o, p1, p2[2], m[2], c0,
                                                          masks, acc, carry[2]);
  stepBlock<n, firstBlock, lastBlock, pathWinners, false>(u.in[3] + o, u.out[3] + o, u.costs + o, p1, p2[3], m[3], c0,
                                                          masks, acc, carry[3]);
  stepBlock<n, firstBlock, lastBlock, pathWinners, false>(u.in[0] + o, u.out[0] + o, u.costs + o, p1, p2[0], m[0], c0,
                                                          masks, acc, carry[0]);
#pragma GCC unroll 16
  for (int i = 0; i < n; i++)
  {
    unsigned short* const s = u.sumOut + o + 32 * i;
    const bool lastChunk = lastBlock && i + 1 == n;
    if (streamSums)
    {
      // Sum columns start on 32-byte boundaries.
      _mm256_stream_si256(reinterpret_cast<__m256i*>(s), _mm512_castsi512_si256(acc[i]));
      if (!lastChunk || masks.lastFull)
      {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(s + 16), _mm512_extracti64x4_epi64(acc[i], 1));
      }
    }
    else
    {
      storeBlockChunk<n, lastBlock>(u.sumOut + o, i, acc[i], masks);
    }
    if (sumWinner)
    {
      trackBlockChunk<true>(sumLanes, acc[i], c0 + i, blockMask<n, lastBlock>(i, masks), firstBlock && i == 0);
    }
  }
}

// A run of the unnormalised kernel in blocks of blockChunks 32-entry chunks
// but the last, of tail chunks (for at most blockChunks chunks, one block
// of them all), the sums completed where the sum's winner is asked for.
template <int tail, bool pathWinners, bool sumWinner>
void runBlocked(PixelRun& run)
{
  const int D = run.D;
  const int chunks = (D + 31) / 32;
  const int blocks = (chunks - tail) / blockChunks;
  const BlockMasks masks{D % 32 == 0 ? 0xffffffffu : 0xffffu, D % 32 == 0};
  constexpr bool accumulate = sumWinner;
  constexpr bool streamSums = !accumulate && pathWinners;
  const __m512i p1 = _mm512_set1_epi16(static_cast<short>(run.P1));
  auto pixel = [&](const UnnormalisedPixel& u, __m256i (&reduced)[4], __m256i& sumKeys) __attribute__((always_inline))
  {
    // Each input's minimum m goes into p2 = P2' + m.
    const __m512i m[4] = {_mm512_broadcastw_epi16(_mm256_castsi256_si128(u.horizontalMinimum)),
                          _mm512_set1_epi16(static_cast<short>(u.in[1][D])),
                          _mm512_set1_epi16(static_cast<short>(u.in[2][D])),
                          _mm512_set1_epi16(static_cast<short>(u.in[3][D]))};
    __m512i p2[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++)
    {
      p2[k] = _mm512_add_epi16(_mm512_set1_epi16(static_cast<short>(u.P2[k])), m[k]);
    }
    PathCarry512 carry[4];
    Lanes sumLanes;
    bool blocked = false;
    if constexpr (tail <= blockChunks)
    {
      if (blocks > 0)
      {
        pixelBlock<blockChunks, true, false, pathWinners, sumWinner, accumulate, streamSums>(u, p2, m, p1, 0, masks,
                                                                                           carry, sumLanes);
        int c0 = blockChunks;
        for (int b = 1; b < blocks; b++, c0 += blockChunks)
        {
          pixelBlock<blockChunks, false, false, pathWinners, sumWinner, accumulate, streamSums>(u, p2, m, p1, c0, masks,
                                                                                              carry, sumLanes);
        }
        pixelBlock<tail, false, true, pathWinners, sumWinner, accumulate, streamSums>(u, p2, m, p1, c0, masks, carry,
                                                                                    sumLanes);
        blocked = true;
      }
    }
    if (!blocked)
    {
      pixelBlock<tail, true, true, pathWinners, sumWinner, accumulate, streamSums>(u, p2, m, p1, 0, masks, carry,
                                                                                 sumLanes);
    }
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++)
    {
      reduced[k] = pathWinners ? laneKeys(carry[k].lanes) : foldMinimum(carry[k].lanes);
    }
    if (sumWinner)
    {
      sumKeys = laneKeys(sumLanes);
    }
  };
  runUnnormalisedPixels<pathWinners, sumWinner>(run, D, pixel);
  if (streamSums)
  {
    // The streamed sums are ordered before whatever tells the next phase
    // that the run is done.
    _mm_sfence();
  }
}

// The run of the layout of D = 16 * chunks16 (layout) or the blocked run
// of the last block of chunks16 32-entry chunks where the sums are
// completed just where their winner is asked for, else the AVX2 run for any
// D.
template <bool layout, int chunks16, bool pathWinners, bool sumWinner>
void runChunks(PixelRun& run)
{
  if (run.completing != sumWinner)
  {
    genericRunKernelAvx2(true, pathWinners, sumWinner)(run);
  }
  else if (layout)
  {
    runUnnormalised<chunks16, pathWinners, sumWinner>(run);
  }
  else
  {
    runBlocked<chunks16, pathWinners, sumWinner>(run);
  }
}

template <bool layout, int chunks16>
RunKernel runKernelFor(bool pathWinners, bool sumWinner)
{
  if (pathWinners)
  {
    return sumWinner ? runChunks<layout, chunks16, true, true> : runChunks<layout, chunks16, true, false>;
  }
  return sumWinner ? runChunks<layout, chunks16, false, true> : runChunks<layout, chunks16, false, false>;
}

// choose(std::integral_constant<int, tail>) for the last block of `chunks`
// 32-entry chunks (at least one): 1 ... blockChunks chunks, the whole
// vector where it has no more (with 32 registers, a short last block costs
// less than the code of more sizes).
template <class Choose>
auto chooseBlockedTail(int chunks, Choose choose)
{
  return chooseValue<4, 1, 2, 3>((chunks - 1) % blockChunks + 1, choose);
}
static_assert(blockChunks == 4, "chooseBlockedTail covers every last block");

// choose(std::integral_constant<int, chunks16>) for the count of 16-entry
// chunks of D whose run holds all of a pixel's sums in registers (D = 16 *
// chunks16), else for 0 (the runs in blocks): those of the bench camera
// and the Motorcycle pair of more than blockChunks 32-entry chunks, and 256.
template <class Choose>
auto chooseLayout(int D, Choose choose)
{
  return chooseValue<0, 13, 16, 25, 26>(D % 16 == 0 ? D / 16 : 0, choose);
}

}

RunKernel runKernelAvx512(int D, bool unnormalised, bool pathWinners, bool sumWinner)
{
  if (!unnormalised || D < 32 || D % 16 != 0)
  {
    return runKernelAvx2(D, unnormalised, pathWinners, sumWinner);
  }
  return chooseLayout(D, [&](auto chunks) {
    constexpr int chunks16 = decltype(chunks)::value;
    if constexpr (chunks16 > 0)
    {
      return runKernelFor<true, chunks16>(pathWinners, sumWinner);
    }
    return chooseBlockedTail((D + 31) / 32, [&](auto tail) {
      return runKernelFor<false, decltype(tail)::value>(pathWinners, sumWinner);
    });
  });
}

}
