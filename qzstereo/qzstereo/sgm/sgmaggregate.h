// The passes of the CPU semi-global matcher over the rows of an image.
//
// The forward pass walks the rows top to bottom, each left to right, along
// the paths from the left, upper left, above and upper right, and stores the
// sum of their costs (and, with the left image as reference, their winners).
// The backward pass walks bottom to top, right to left, along the four
// opposite paths, completes the sums and selects the disparity of every
// pixel; with the right image as reference it collects the right-image
// disparities of a row and checks the finished left result row against them.
//
// A pass deals bands of shared.bandRows consecutive rows (in pass order) to
// the workers as they become free. A worker runs the rows of its band skewed, in tiles
// of columns, so that the path vectors of a tile stay in its cache; only the
// first row of a band waits for the last row of the band before it.
#pragma once

#include <qzstereo/sgm/sgmshared.h>

namespace qzstereo
{

// Rows per band that the matcher uses.
constexpr long aggregationBandRows = 8;

// The row gradients of the penalty, then every pass of a match, on one of
// the workers (any number of them; each phase waits for the pieces of the
// one before):
// the forward and the backward pass with the left image as reference, then,
// with shared.sides == 2, with the right image.
void aggregateMatch(MatchShared& shared);

// Lets the passes use the AVX2 code where the processor has it (the
// default) or only the plain code; both give the same results.
void setVectorCodeAllowed(bool allowed);

}
