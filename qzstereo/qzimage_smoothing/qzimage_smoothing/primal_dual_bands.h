// The iterations of the CPU primal-dual smoothing on the worker threads.
#pragma once

#include <qzimage_smoothing/primal_dual_rows.h>

namespace qzimage_smoothing
{

// Runs `iterations` dual and primal updates on im (whose update passes work
// on the whole image, firstRow 0), the first one with the buffers of
// iteration `count`; vector chooses the AVX2 passes.
//
// The rows are split into one band per worker. To meet the other workers
// only every few iterations instead of twice in each one, a band takes a
// block of k iterations at a time: it copies its rows and k rows on either
// side into memory of its own, runs the k iterations there on a region that
// loses a row at each side (not at the image's borders) with every update
// (the rows next to it lack a neighbour's new value), and then, once all
// bands have computed, writes its own rows back. Every pixel is computed by
// the same pixel rules from the same values as in a pass over the whole
// image, so the result is the same for any number of bands.
void iteratePrimalDual(const PrimalDualImages& im, int count, int iterations, bool vector);

}
