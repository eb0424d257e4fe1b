/*
 * Matches the pixels of an image pair by counting the bits in which their census codes differ.
 * setImages() stores grey copies as either the 8-bit or the 16-bit pair and empties the other, so
 * later methods tell the pixel type by which pair has a width. prepare(), or beginPrepare()
 * followed by prepareShare(), turns that pair into censusLeft and censusRight, and has to come
 * between new images and getCosts() or getCostRow(). Coordinates from the caller are relative to a
 * part, whose offset is added before pixels or codes are read. The GPU methods start from the grey
 * images instead of the codes.
 */
#include <qzstereo/cost/censusmatchingcost.h>
#include <qzstereo/cost/censuscost_gpu.h>
#include <qzstereo/cost/censuscostpixel.h>
#include <qzstereo/cost/censuscostrun.h>

#include <qzimage/census/census.h>
#include <qzimage/gpu/gpu.h>

#include <gutil/exception.h>

#include <algorithm>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qzstereo
{

namespace
{

// Marks a part without a limit. As the largest long it never wins the std::min against an image
// size in getWidth() and getHeight(), but adding to it would overflow, so createDownscaled() tests
// for it before rounding up.
constexpr long noPartLimit = std::numeric_limits<long>::max();

// Two empty images pass, and so does a grey image beside a colour one, since takePair() brings
// each to one plane on its own.
template <class T>
void checkPair(const gimage::Image<T>& left, const gimage::Image<T>& right)
{
  if (left.getWidth() != right.getWidth() || left.getHeight() != right.getHeight())
  {
    throw gutil::InvalidArgumentException(
      "Left image of " + std::to_string(left.getWidth()) + "x" + std::to_string(left.getHeight()) +
      " and right image of " + std::to_string(right.getWidth()) + "x" + std::to_string(right.getHeight()) +
      " differ in size");
  }
  for (const gimage::Image<T>* image : {&left, &right})
  {
    if (image->getDepth() == 2 && image->getWidth() > 0 && image->getHeight() > 0)
    {
      throw gutil::InvalidArgumentException("Images of 2 planes are neither grey nor colour");
    }
  }
}

// Grey images are copied, colour images converted.
template <class T>
void copyGrey(gimage::Image<T>& target, const gimage::Image<T>& source)
{
  // A filled image of 2 planes does not get here, because takePair() runs checkPair() first; what
  // reaches the else branch is grey or empty.
  if (source.getDepth() >= 3 && source.getWidth() > 0 && source.getHeight() > 0)
  {
    gimage::convertToGrey(target, source);
  }
  else
  {
    target.setSize(source.getWidth(), source.getHeight(), 1);
    // The plane is copied as one block, which relies on its rows following each other without
    // gaps. An empty image has no first element whose address could be taken, hence the test of n.
    const long n = source.getWidth() * source.getHeight();
    if (n > 0)
    {
      std::copy(&source[0][0][0], &source[0][0][0] + n, &target[0][0][0]);
    }
  }
}

// target[i] = source[i] for i = 0 ... n - 1, 16 values per step.
void widenRow(unsigned short* target, const unsigned char* source, long n)
{
  long i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16)
  {
    // Interleaving with zero bytes makes each source byte the low byte of a 16-bit value: 0xAB
    // followed by 0x00 reads as 0x00AB. The low unpack yields values i to i + 7, the high one i +
    // 8 to i + 15.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 8), _mm_unpackhi_epi8(v, zero));
  }
#endif
  for (; i < n; i++)
  {
    target[i] = source[i];
  }
}

// target[i] = value for i = 0 ... n - 1, four values per step.
void fillCodes(unsigned int* target, long n, unsigned int value)
{
  long i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
  for (; i + 4 <= n; i += 4)
  {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), v);
  }
#endif
  for (; i < n; i++)
  {
    target[i] = value;
  }
}

// A null pointer to a stream gives the null handle, which in CUDA stands for the default stream.
CUstream_st* streamOf(CUstream_st** stream)
{
  return stream != nullptr ? *stream : nullptr;
}

// Describes whichever image has pixels, the 8-bit one first. The result only points into that
// image's memory, so the image must neither be resized nor destroyed while it is in use.
CostImage costImage(const gimage::Image<unsigned char>& image8, const gimage::Image<unsigned short>& image16)
{
  if (image8.getWidth() > 0 && image8.getHeight() > 0)
  {
    return CostImage{&image8[0][0][0], nullptr, image8.getWidth(), image8.getHeight()};
  }
  if (image16.getWidth() > 0 && image16.getHeight() > 0)
  {
    return CostImage{nullptr, &image16[0][0][0], image16.getWidth(), image16.getHeight()};
  }
  throw gutil::InvalidArgumentException("The cost object has no images");
}

}

CensusMatchingCost::CensusMatchingCost() :
  offsetX(0), offsetY(0), partWidth(noPartLimit), partHeight(noPartLimit)
{ }

CensusMatchingCost::~CensusMatchingCost() = default;

// Takes the pair into 'keep' and empties the other pair. Codes of the same
// size keep their memory for the next prepare(); others are emptied.
template <class T, class U>
void CensusMatchingCost::takePair(gimage::Image<T>& keepLeft, gimage::Image<T>& keepRight,
                                  gimage::Image<U>& dropLeft, gimage::Image<U>& dropRight,
                                  const gimage::Image<T>& left, const gimage::Image<T>& right)
{
  // The check comes before any change, so a rejected pair leaves the object as it was. The job
  // goes next, since it was built on the images and codes that are changed below.
  checkPair(left, right);
  job.reset();
  dropLeft.setSize(0, 0, 0);
  dropRight.setSize(0, 0, 0);
  // Codes that are kept still hold the values of the previous pair until they are prepared again.
  if (censusLeft.getWidth() != left.getWidth() || censusLeft.getHeight() != left.getHeight())
  {
    censusLeft.setSize(0, 0, 0);
    censusRight.setSize(0, 0, 0);
  }
  copyGrey(keepLeft, left);
  copyGrey(keepRight, right);
  // A new pair resets the part to the whole image.
  offsetX = 0;
  offsetY = 0;
  partWidth = left.getWidth();
  partHeight = left.getHeight();
}

void CensusMatchingCost::setImages(const gimage::Image<unsigned char>& left, const gimage::Image<unsigned char>& right)
{
  takePair(left8, right8, left16, right16, left, right);
}

void CensusMatchingCost::setImages(const gimage::Image<unsigned short>& left,
                                   const gimage::Image<unsigned short>& right)
{
  takePair(left16, right16, left8, right8, left, right);
}

// At most one of the two pairs has pixels, so the larger width is that of the pair in use, or 0
// before any images are set.
long CensusMatchingCost::imageWidth() const
{
  return std::max(left8.getWidth(), left16.getWidth());
}

long CensusMatchingCost::imageHeight() const
{
  return std::max(left8.getHeight(), left16.getHeight());
}

// The part is cut at the right image edge: a part 50 wide at offset 80 of an image 100 wide gives
// 20.
long CensusMatchingCost::getWidth() const
{
  return std::min(partWidth, imageWidth() - offsetX);
}

long CensusMatchingCost::getHeight() const
{
  return std::min(partHeight, imageHeight() - offsetY);
}

// The caller owns the returned object. It holds scaled images but no codes yet, so it needs its
// own prepare() before costs are read.
MatchingCost* CensusMatchingCost::createDownscaled(int factor) const
{
  CensusMatchingCost* cost = new CensusMatchingCost();
  try
  {
    if (left8.getWidth() < 1)
    {
      gimage::Image<unsigned short> left, right;
      gimage::downscaleImage(right, right16, factor);
      gimage::downscaleImage(left, left16, factor);
      cost->setImages(left, right);
    }
    else
    {
      gimage::Image<unsigned char> left, right;
      gimage::downscaleImage(right, right8, factor);
      gimage::downscaleImage(left, left8, factor);
      cost->setImages(left, right);
    }

    // This has to follow setImages(), which sets the part of the new object to its whole image.
    if (offsetX != 0 || offsetY != 0 || partWidth != noPartLimit || partHeight != noPartLimit)
    {
      const long f = std::max(1, factor);
      // Offsets round down and sizes round up: with factor 2, offset 5 becomes 2 and width 101
      // becomes (101 + 1) / 2 = 51. getWidth() and getHeight() still cut the part at the edge of
      // the smaller image.
      cost->offsetX = std::max(0L, offsetX / f);
      cost->offsetY = std::max(0L, offsetY / f);
      cost->partWidth = std::max(0L, partWidth == noPartLimit ? noPartLimit : (partWidth + f - 1) / f);
      cost->partHeight = std::max(0L, partHeight == noPartLimit ? noPartLimit : (partHeight + f - 1) / f);
    }
  }
  catch (...)
  {
    delete cost;
    throw;
  }
  return cost;
}

void CensusMatchingCost::prepare()
{
  if (left8.getWidth() > 0)
  {
    qzimage::censusTransform(censusLeft, left8, censusRight, right8);
  }
  else
  {
    qzimage::censusTransform(censusLeft, left16, censusRight, right16);
  }
}

// Sets up the same transform as prepare() but leaves the work to prepareShare(). Returns the
// number of rows of the job, 0 when there is nothing to do.
long CensusMatchingCost::beginPrepare()
{
  if (left8.getWidth() > 0)
  {
    job.reset(new qzimage::CensusJob(censusLeft, left8, &censusRight, &right8));
  }
  else
  {
    job.reset(new qzimage::CensusJob(censusLeft, left16, &censusRight, &right16));
  }
  // An empty pair has nothing to share.
  if (job->rows() == 0)
  {
    job.reset();
    return 0;
  }
  return job->rows();
}

// Returns 0 without a job, that is before beginPrepare(), after it met an empty pair, or after new
// images were set.
long CensusMatchingCost::prepareShare()
{
  return job ? job->run() : 0;
}

// Inverse for the two sides: x = 100 on side 0 with d = 7 gives 93, and 93 on side 1 gives 100
// again. The result is not clamped, so it may lie outside the image.
int CensusMatchingCost::getMatchingX(int side, long x, int d) const
{
  return side != 0 ? static_cast<int>(x + d) : static_cast<int>(x - d);
}

namespace
{

// Costs of code c against its candidates in row (w codes) for the
// disparities m ... m + count - 1; side 0 looks left, side 1 right.
inline void censusCosts(int side, unsigned short* costs, unsigned int c, const unsigned int* row, long w, long xr,
                        int count, int m)
{
  // k0 ... k1 are the disparity steps whose candidate column lies inside the row. On side 0 step k
  // reads column xr - m - k: for xr = 5, m = 0, w = 100 and count = 16 that leaves k = 0 ... 5.
  long k0, k1;
  if (side == 0)
  {
    k1 = std::min<long>(count - 1, xr - m);
    k0 = std::max<long>(0, xr - m - w + 1);
  }
  else
  {
    k0 = std::max<long>(0, -(xr + m));
    k1 = std::min<long>(count - 1, w - 1 - xr - m);
  }

  // No candidate lies inside, so all of them are beyond the same end and take the cost of that
  // end's code.
  if (k1 < k0)
  {
    const bool leftOfImage = side == 0 ? xr - m < 1 : xr + m < w;
    const unsigned short v = static_cast<unsigned short>(censusDistance(c, row[leftOfImage ? 0 : w - 1]));
    std::fill(costs, costs + count, v);
    return;
  }

  if (side == 0)
  {
    censusCostRun(costs + k0, c, row + (xr - m - k0), k1 - k0 + 1, -1);
  }
  else
  {
    censusCostRun(costs + k0, c, row + (xr + m + k0), k1 - k0 + 1, 1);
  }
  // Steps outside the row repeat the cost of the nearest one inside; in the example above,
  // costs[6] to costs[15] become costs[5]. That equals comparing with a row whose end codes are
  // repeated, which is what getCostRow() does with its window.
  std::fill(costs, costs + k0, costs[k0]);
  std::fill(costs + k1 + 1, costs + count, costs[k1]);
}

}

// Writes count costs, costs[k] belonging to disparity m + k. Candidates may leave the image, but
// the pixel itself is not checked and must lie inside it.
void CensusMatchingCost::getCosts(int side, unsigned short* costs, long x, long y, int count, int m) const
{
  if (count <= 0)
  {
    return;
  }
  const long xr = x + offsetX;
  const long yr = y + offsetY;
  const gimage::Image<unsigned int>& reference = side == 0 ? censusLeft : censusRight;
  const gimage::Image<unsigned int>& other = side == 0 ? censusRight : censusLeft;
  censusCosts(side, costs, reference[0][yr][xr], other[0][yr], other.getWidth(), xr, count, m);
}

// Writes the costs pixel after pixel, those of x from costs + (x - x0) * count on, with the same
// values as getCosts() whichever path below is taken.
void CensusMatchingCost::getCostRow(int side, unsigned short* costs, long x0, long x1, long y, int count,
                                    int m) const
{
  if (count <= 0 || x1 <= x0)
  {
    return;
  }
  const long yr = y + offsetY;
  const gimage::Image<unsigned int>& reference = side == 0 ? censusLeft : censusRight;
  const gimage::Image<unsigned int>& other = side == 0 ? censusRight : censusLeft;
  const unsigned int* codes = reference[0][yr];
  const unsigned int* row = other[0][yr];
  const long w = other.getWidth();
  // With AVX2 every pixel takes one vector run (count a multiple of 16):
  // candidates beyond the other row repeat its first or last code, so a
  // range that reaches beyond it reads a copy of the window it needs with
  // the row's ends repeated.
  static const bool avx2 = qzimage::hasAvx2();
  if (avx2 && count % 16 == 0)
  {
    // Sixteen candidates per population count where the processor has it,
    // else 32 per step through nibble tables.
    static const auto costRows = hasAvx512Popcount() ? censusCostRowsAvx512 : censusCostRowsAvx2;
    const long n = x1 - x0;
    const long xr0 = x0 + offsetX;
    // Candidate columns c0 ... c0 + span - 1 of the whole range.
    const long c0 = side == 0 ? xr0 - m - (count - 1) : xr0 + m;
    // Neighbouring pixels share all but one candidate, so n pixels need only n + count - 1
    // columns. On side 0, xr0 = 20, m = 0, n = 8 and count = 32 give c0 = -11 and span = 39, the
    // columns -11 ... 27.
    const long span = n + count - 1;
    const int step = side == 0 ? -1 : 1;
    // The next run of this row, after the runs of the other rows in between,
    // lies next to this one (right of it in a forward pass, left in a
    // backward one): its codes are fetched into the cache meanwhile.
    const long lastColumn = reference.getWidth() - 1;
    __builtin_prefetch(codes + std::min(lastColumn, xr0 + n + 15));
    __builtin_prefetch(codes + std::max(0l, xr0 - 16));
    __builtin_prefetch(row + std::max(0l, std::min(w - 1, c0 + span + 15)));
    __builtin_prefetch(row + std::max(0l, std::min(w - 1, c0 - 16)));
    // All columns exist, so the row is read in place without a copy.
    if (c0 >= 0 && c0 + span <= w)
    {
      costRows(costs, codes + xr0, row + (side == 0 ? xr0 - m : xr0 + m), n, count, step);
      return;
    }
    constexpr long windowCodes = 1024;
    if (span <= windowCodes)
    {
      // Entry j is column c0 + j clamped into the row.
      unsigned int window[windowCodes];
      // Entries left of the row, then those inside it; the rest lie to its right. In the example
      // above with w = 100, before = 11 and inside = 28, so window[31] is column 20, the first
      // candidate of pixel 0. The clamps also cover a range wholly beyond one end, where inside is
      // 0.
      const long before = std::min(span, std::max(0l, -c0));
      const long inside = std::max(0l, std::min(span, w - c0) - before);
      fillCodes(window, before, row[0]);
      if (inside > 0)
      {
        std::copy(row + c0 + before, row + c0 + before + inside, window + before);
      }
      fillCodes(window + before + inside, span - before - inside, row[w - 1]);
      // Pixel i's first candidate (k = 0) is window[count - 1 + i] on the
      // left side and window[i] on the right.
      costRows(costs, codes + xr0, window + (side == 0 ? count - 1 : 0), n, count, step);
      return;
    }
  }
  // Pixel by pixel for the remaining cases: no AVX2, a count that is not a multiple of 16, or a
  // range that crosses the row's ends and is too long for the window.
  for (long x = x0; x < x1; x++, costs += count)
  {
    const long xr = x + offsetX;
    censusCosts(side, costs, codes[xr], row, w, xr, count, m);
  }
}

// Values keep the scale of their source: an 8-bit 200 is returned as 200, not stretched to 16
// bits.
unsigned short CensusMatchingCost::getIntensity(int side, long x, long y) const
{
  const gimage::Image<unsigned short>& image16 = side == 0 ? left16 : right16;
  const gimage::Image<unsigned char>& image8 = side == 0 ? left8 : right8;
  if (image16.getWidth() > 0)
  {
    return image16[0][y + offsetY][x + offsetX];
  }
  return image8[0][y + offsetY][x + offsetX];
}

// row[0] receives the pixel at x0, and x1 itself is excluded.
void CensusMatchingCost::getIntensityRow(int side, unsigned short* row, long x0, long x1, long y) const
{
  const gimage::Image<unsigned short>& image16 = side == 0 ? left16 : right16;
  const gimage::Image<unsigned char>& image8 = side == 0 ? left8 : right8;
  if (x1 <= x0)
  {
    return;
  }
  if (image16.getWidth() > 0)
  {
    const unsigned short* source = image16[0][y + offsetY] + offsetX;
    std::copy(source + x0, source + x1, row);
  }
  else
  {
    widenRow(row, image8[0][y + offsetY] + offsetX + x0, x1 - x0);
  }
}

void CensusMatchingCost::computeCostGPU(int side, unsigned int* cost, long x, long y, long width, long height,
                                        int words, int minDisparity, unsigned int* scratch,
                                        unsigned long scratchWords, CUstream_st** stream)
{
  if (!qzimage::checkGPU())
  {
    qzimage::throwNoGPU();
  }

  // The 8-bit pair is the source when it exists; otherwise the 16-bit one.
  const bool use8 = left8.getWidth() > 0;
  const gimage::Image<unsigned short> none;
  const gimage::Image<unsigned char> none8;
  const CostImage left = use8 ? costImage(left8, none) : costImage(none8, left16);
  const CostImage right = use8 ? costImage(right8, none) : costImage(none8, right16);
  computeCensusCostGPU(side, cost, left, right, x + offsetX, y + offsetY, width, height, words, minDisparity, scratch,
                       scratchWords, streamOf(stream));
}

void CensusMatchingCost::copyImageGPU(int side, unsigned char* target, long x, long y, long width, long height,
                                      CUstream_st** stream)
{
  if (!qzimage::checkGPU())
  {
    qzimage::throwNoGPU();
  }
  // Both pairs can be passed as they are, because takePair() leaves pixels in only one; without
  // images costImage() throws.
  const CostImage image = side == 0 ? costImage(left8, left16) : costImage(right8, right16);
  copyCensusImageGPU(target, image, x + offsetX, y + offsetY, width, height, streamOf(stream));
}

}
