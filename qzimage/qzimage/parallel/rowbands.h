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

// Calls step(first, end) for the bands of rows [first, end) that together
// cover the rows 0 ... rows - 1, on the workers of gutil::Thread::runParallel
// (see rowBandCount). All bands have returned when the call returns; the first
// exception that escaped a band is thrown then.
template <class Step>
void forEachRowBand(long rows, long minRows, Step&& step)
{
  const long bands = rowBandCount(rows, minRows);
  if (bands <= 1)
  {
    if (rows > 0)
    {
      step(0L, rows);
    }
    return;
  }

  class Bands : public gutil::ParallelFunction
  {
    public:

      Bands(long r, long b, Step& s) : rows(r), bands(b), step(s)
      { }

      void run(long first, long last, long stride) override
      {
        for (long b = first; b <= last; b += stride)
        {
          step(b * rows / bands, (b + 1) * rows / bands);
        }
      }

    private:

      long rows, bands;
      Step& step;
  };

  Bands f(rows, bands, step);
  gutil::Thread::runParallel(f, 0, bands - 1);
}

}
