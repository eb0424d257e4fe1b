// The two passes of the CPU semi-global matcher over the rows of an image.
//
// The forward pass walks the rows top to bottom, each left to right, along
// the paths from the left, upper left, above and upper right, and stores the
// sum of their costs (and, with the left image as reference, their winners).
// The backward pass walks bottom to top, right to left, along the four
// opposite paths, completes the sums and selects the disparity of every
// pixel; with the right image as reference it collects the right-image
// disparities of a row and checks the finished left result row against them.
#pragma once

#include <qzstereo/sgm/sgmshared.h>

namespace qzstereo
{

// Forward pass over rows first, first + step, ... <= last (step > 0).
void aggregateForwardRows(MatchShared& shared, long first, long last, long step);

// Backward pass over the items first, first + step, ... <= last (step > 0):
// item k is row height - 1 - k.
void aggregateBackwardRows(MatchShared& shared, long first, long last, long step);

// Lets the passes use the AVX2 code where the processor has it (the
// default) or only the plain code; both give the same results.
void setVectorCodeAllowed(bool allowed);

}
