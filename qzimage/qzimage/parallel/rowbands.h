// Contiguous bands of an image's rows for the worker threads.
#pragma once

#include <gutil/thread.h>

#include <algorithm>

namespace qzimage
{

// Rows a band needs for its work to outweigh handing it to a worker, for
// passes of a few operations per pixel: about 2048 pixels.
inline long minBandRows(long width)
{
  return std::max(1L, 2048L / std::max(1L, width));
}

// Number of bands forEachRowBand splits rows into: one per worker, each of at
// least minRows rows (unless the image has fewer).
inline long rowBandCount(long rows, long minRows)
{
  if (rows <= 0)
  {
    return 0;
  }
  const long most = (rows + std::max(1L, minRows) - 1) / std::max(1L, minRows);
  return std::max(1, gutil::Thread::getWorkerCount(0, most - 1));
}

// First row of band b of the bands of rows (band b has the rows up to the
// first row of band b + 1).
inline long bandFirstRow(long b, long rows, long bands)
{
  return b * rows / bands;
}

// Calls step(b) for the bands b = 0 ... bands - 1 on the workers of
// gutil::Thread::runParallel (a single band runs in the calling thread, more
// run on the workers while the caller waits), those of grant when one is
// given. All have returned when the call returns; the first exception that
// escaped a band is thrown then.
template <class Step>
void forEachBand(long bands, Step&& step, const gutil::WorkerGrant* grant = nullptr)
{
  if (bands <= 1)
  {
    if (bands == 1)
    {
      step(0L);
    }
    return;
  }

  class Bands : public gutil::ParallelFunction
  {
    public:

      explicit Bands(Step& s) : step(s)
      { }

      void run(long first, long last, long stride) override
      {
        for (long b = first; b <= last; b += stride)
        {
          step(b);
        }
      }

    private:

      Step& step;
  };

  Bands f(step);
  gutil::Thread::runParallel(f, 0, bands - 1, grant);
}

// Calls step(first, end) for the bands of rows [first, end) that together
// cover the rows 0 ... rows - 1 (see rowBandCount), as forEachBand.
template <class Step>
void forEachRowBand(long rows, long minRows, Step&& step, const gutil::WorkerGrant* grant = nullptr)
{
  const long bands = rowBandCount(rows, minRows);
  forEachBand(
    bands, [&](long b) { step(bandFirstRow(b, rows, bands), bandFirstRow(b + 1, rows, bands)); }, grant);
}

}
