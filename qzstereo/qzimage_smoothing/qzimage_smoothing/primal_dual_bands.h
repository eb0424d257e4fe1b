// The iterations of the CPU primal-dual smoothing on the worker threads.
#pragma once

#include <qzimage_smoothing/primal_dual_rows.h>

#include <gutil/workerbudget.h>

#include <memory>

namespace qzimage_smoothing
{

// Runs dual and primal updates of an image of width x height pixels on the
// worker threads.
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
class PrimalDualBands
{
  public:

    // Takes the bands' memory (std::bad_alloc when it is not there).
    PrimalDualBands(int width, int height);

    // Runs `iterations` updates on im (of the size given, firstRow 0), the
    // first one with the buffers of iteration `count`, on the threads of
    // grant; vector chooses the AVX2 passes.
    void iterate(const PrimalDualImages& im, int count, int iterations, bool vector, const gutil::WorkerGrant& grant);

  private:

    long bands, most, bandFloats;
    std::unique_ptr<float[]> memory;
};

}
