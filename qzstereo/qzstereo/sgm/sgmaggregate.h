// The passes of the CPU semi-global matcher over the rows of an image.
//
// The forward pass walks the rows top to bottom, each left to right, along
// the paths from the left, upper left, above and upper right; the backward
// pass walks bottom to top, right to left, along the four opposite paths.
// With the left image as reference the forward pass stores the sum of its
// paths' costs and their winners, and the backward pass completes the sums
// and selects the disparity of every pixel. With the right image as
// reference (left-right check) the order is the other way round: its
// backward pass stores its sums and its forward pass completes them and
// collects the right-image disparities, against which the finished left
// result rows are checked. Where the right image has sums of its own, its
// backward pass runs beside the left image's forward pass and its forward
// pass beside the left image's backward pass, as independent wavefronts,
// and the rows are checked after both; otherwise its backward pass runs in
// the same bands as the left image's, storing its sums where the left pass
// has just read them, and its forward pass checks each row. The sums are
// the same either way: the two halves meet in one saturating addition.
//
// A pass deals bands of consecutive rows (in pass order) to
// the workers as they become free, the wavefronts of a phase taking turns. A worker runs the rows of its band
// skewed, in tiles of columns, so that the path vectors of a tile stay in
// its cache; only the first row of a band waits for the last row of the band
// before it.
#pragma once

#include <qzstereo/sgm/sgmshared.h>

namespace qzstereo
{

// Bands per worker of a pass on several workers, and the rows a band has at
// least where the image is short. A band follows the band before about two
// of its tiles behind, so every pass fills and drains its workers in a time
// that grows with the rows of a band; but every band adds a link to the
// chain of waits, in which any worker's delay (a wake-up, a processor the
// system takes) holds up every band after it. The count per worker is the
// one that measured fastest between these two costs. On one worker no band
// waits and the bands keep their 8 rows.
constexpr long aggregationBandsPerWorker = 4;
constexpr long aggregationBandRows = 6;
constexpr long singleWorkerBandRows = 8;

// Columns of the diagonal path row of an image width: one row of width + 1
// columns for the even image rows and one for the odd ones, so that a row
// reads the diagonal of the row before while it writes its own.
constexpr long diagonalRowColumns(long width)
{
  return 2 * (width + 1);
}

// Values per column of a path row for D disparities: the D path costs and
// the path's minimum, rounded up to whole 64-byte lines.
constexpr int pathColumnWords(int D)
{
  return (D + 32) / 32 * 32;
}

// Deals the `rows` rows of a pass on `threads` workers as bands (sets rows,
// bands, bandRows and bandStarts of shared): bands of about
// singleWorkerBandRows rows on one worker; on several, a multiple of the
// workers in number, so that every worker gets the same share of every
// pass: aggregationBandsPerWorker each, or fewer where the bands would have
// fewer than about aggregationBandRows rows. Where every worker gets
// aggregationBandsPerWorker bands, a pass has one band more per worker: at
// both ends the bands grow from thin to the height of the others over as
// many bands as there are workers (each end holding the rows of half as
// many bands of that height), so that the workers join the chain and leave
// it sooner, since the wait of a band for the band before grows with the
// rows of that band.
void setAggregationBands(MatchShared& shared, long rows, int threads);

// The row gradients of the penalty, then every pass of a match, on one of
// the workers (any number of them; each phase waits for the pieces of the
// one before).
void aggregateMatch(MatchShared& shared);

// Lets the passes use the vector code where the processor has it (the
// default) or only the plain code; both give the same results.
void setVectorCodeAllowed(bool allowed);

// Lets the vector code take 32-entry vectors where the processor has
// AVX-512 BW (the default) or keeps it to AVX2; both give the same results.
void setAvx512CodeAllowed(bool allowed);

// The vector code that the passes take now: "AVX-512", "AVX2" or "plain".
const char* aggregationVectorForm();

// Lets a match keep its path costs unnormalised where that is exact (the
// default) or makes it normalise them at every step; both give the same
// results.
void setUnnormalisedPathsAllowed(bool allowed);

// How the passes of a match over D evaluated disparities (a multiple of 16)
// with unnormalised paths step them on this processor, as the switches
// above allow: in plain code, in vector code for any count (each path over
// all of its entries in turn, the sums through memory), or in vector code
// with the entries unrolled in blocks fixed at compile time.
enum class AggregationForm
{
  plain,
  vectorAnyCount,
  vectorUnrolled
};

AggregationForm aggregationForm(int D);

}
