// Filling of single invalid pixels of a match result.
#pragma once

#include <gimage/image.h>

#include <atomic>
#include <memory>

namespace qzstereo
{

// Visits the interior pixels in raster order; an invalid one whose two
// horizontal or two vertical neighbours (or both pairs) are valid and differ
// by at most 2 gets the mean of those neighbours in all three planes. Pixels
// filled earlier count as valid neighbours. The outermost rows and columns
// stay. Returns whether a pixel was filled. A result with pixels but fewer
// than three planes throws gutil::InvalidArgumentException untouched.
bool fillDisparityHoles(gimage::Image<float>& result);

// The same with the interior rows in bands of bandRows rows (the last one
// shorter) on up to `workers` of the worker threads; every band size and
// worker count gives the same result.
bool fillDisparityHoles(gimage::Image<float>& result, long bandRows, int workers);

class HoleBands;

// The same work for workers that a caller has already started: every one of
// them calls work(), which returns when the filling is complete.
class HoleFilling
{
  public:

    // A result with pixels but fewer than three planes throws
    // gutil::InvalidArgumentException untouched.
    HoleFilling(gimage::Image<float>& result, long bandRows);
    ~HoleFilling();

    HoleFilling(const HoleFilling&) = delete;
    HoleFilling& operator=(const HoleFilling&) = delete;

    // False when the worker must give up because *stop became true while it
    // waited for the others (stop may be null).
    bool work(const std::atomic<bool>* stop);

    // work() in two halves: fill() takes part in filling and returns when
    // no band is left to take (all bands are final once every caller has
    // returned); waitForRows() waits until the rows up to lastRow are final.
    bool fill(const std::atomic<bool>* stop);
    bool waitForRows(long lastRow, const std::atomic<bool>* stop);

    // After work: whether a pixel was filled.
    bool anyFilled() const;

    // The number of bands (0 for a result without interior pixels).
    long bandCount() const;

    // Rows per band of a result of `height` rows for `workers` threads.
    static long bandRowsFor(long height, int workers);

  private:

    std::unique_ptr<HoleBands> bands;
};

}
