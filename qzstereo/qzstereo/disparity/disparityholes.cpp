// The rows are dealt to the workers in bands. A row reads the final values
// of the row above it and the original values of the row below it, so every
// band first runs as if the row above it kept its original values (its
// disparities read, like those of the row below the band, from copies taken
// in a phase before any band starts). Each phase starts when every band of
// the one before is done.
// That guess only matters where an invalid pixel of the band's first row has
// an invalid pixel above it and a valid one below: if the band before filled
// such a pixel above, the band is repaired, in band order, from there: the
// pixels whose left or upper neighbour changed are computed again. The
// repairs run while later bands are still filled: whichever worker has just
// filled a band repairs every band from the first unrepaired one on whose
// band before is final.
#include <qzstereo/disparity/disparityholes.h>
#include <qzstereo/disparity/disparity_check.h>
#include <qzstereo/match/matchresult.h>

#include <gutil/completioncount.h>
#include <gutil/thread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qzstereo
{

namespace
{

// One row of the three planes.
struct PlaneRow
{
  const float* d;
  const float* c;
  const float* e;
};

// The three planes of one pixel; the confidence and error are only read
// when the disparity is valid.
struct PixelRef
{
  const float* d;
  const float* c;
  const float* e;
};

struct FilledPixel
{
  long y, x;
  float d, c, e;
};

PixelRef at(const PlaneRow& row, long x)
{
  return PixelRef{row.d + x, row.c + x, row.e + x};
}

PixelRef at(const FilledPixel& p)
{
  return PixelRef{&p.d, &p.c, &p.e};
}

// The value of an invalid pixel from its left and right, upper and lower
// neighbours into d, c, e; false (and nothing written) when neither pair
// is usable.
inline bool fillPixel(const PixelRef& left, const PixelRef& right, const PixelRef& up, const PixelRef& down, float& d,
                      float& c, float& e)
{
  float sumD = 0, sumC = 0, sumE = 0;
  int n = 0;
  const float l = *left.d;
  const float r = *right.d;
  if (isValidDisparity(l) && isValidDisparity(r) && std::fabs(l - r) <= 2.0f)
  {
    sumD = r + l;
    sumC = *right.c + *left.c;
    sumE = *right.e + *left.e;
    n = 2;
  }
  const float u = *up.d;
  const float b = *down.d;
  if (isValidDisparity(u) && isValidDisparity(b) && std::fabs(u - b) <= 2.0f)
  {
    sumD += b + u;
    sumC += *down.c + *up.c;
    sumE += *down.e + *up.e;
    n += 2;
  }
  if (n == 0)
  {
    return false;
  }
  const float k = static_cast<float>(n);
  d = sumD / k;
  c = sumC / k;
  e = sumE / k;
  return true;
}

PlaneRow rowOf(const gimage::Image<float>& result, long y)
{
  return PlaneRow{result[disparityPlane][y], result[confidencePlane][y], result[errorPlane][y]};
}

// The first column from x on, before end, whose disparity is invalid; end
// when there is none. Most disparities are valid: eight are tested at once.
inline long nextInvalid(const float* d, long x, long end)
{
#if defined(__SSE2__)
  const __m128 limit = _mm_set1_ps(std::numeric_limits<float>::max());
  const __m128 sign = _mm_set1_ps(-0.0f);
  for (; x + 8 <= end; x += 8)
  {
    // |d| <= the largest float: false for infinities and NaN.
    const __m128 a = _mm_cmple_ps(_mm_andnot_ps(sign, _mm_loadu_ps(d + x)), limit);
    const __m128 b = _mm_cmple_ps(_mm_andnot_ps(sign, _mm_loadu_ps(d + x + 4)), limit);
    if (_mm_movemask_ps(_mm_and_ps(a, b)) != 15)
    {
      break;
    }
  }
#endif
  while (x < end && isValidDisparity(d[x]))
  {
    x++;
  }
  return x;
}

// Visits the interior pixels of row y in order, reading the row above from
// up and the row below from down. Filled pixels are appended to filled with
// their values before.
void fillRow(gimage::Image<float>& result, long y, const PlaneRow& up, const PlaneRow& down,
             std::vector<FilledPixel>& filled)
{
  const long width = result.getWidth();
  float* const D = result[disparityPlane][y];
  float* const C = result[confidencePlane][y];
  float* const E = result[errorPlane][y];
  const PlaneRow row = rowOf(result, y);
  const long end = width - 1;
  for (long x = nextInvalid(D, 1, end); x < end; x = nextInvalid(D, x + 1, end))
  {
    const FilledPixel before{y, x, D[x], C[x], E[x]};
    if (fillPixel(at(row, x - 1), at(row, x + 1), at(up, x), at(down, x), D[x], C[x], E[x]))
    {
      filled.push_back(before);
    }
  }
}

bool sameBits(float a, float b)
{
  return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Every worker of the filling runs the phases in turn; one that fails (out
// of memory) releases the others.
class RunFilling : public gutil::ParallelFunction
{
  public:

    explicit RunFilling(HoleFilling& f) : filling(f)
    { }

    void run(long first, long last, long step) override
    {
      for (long k = first; k <= last; k += step)
      {
        try
        {
          filling.work(&failed);
        }
        catch (...)
        {
          failed.store(true);
          throw;
        }
      }
    }

  private:

    HoleFilling& filling;
    std::atomic<bool> failed{false};
};

}

class HoleBands
{
  public:

    HoleBands(gimage::Image<float>& r, long rows) :
      result(r), width(r.getWidth()), height(r.getHeight()), bandRows(rows),
      bands(height >= 3 && width >= 3 ? (height - 2 + rows - 1) / rows : 0),
      copies(new float[static_cast<size_t>(2 * width * bands)]), filled(static_cast<size_t>(bands)),
      guessed(static_cast<size_t>(bands))
    {
      copied.reset(bands);
      bandFilled.reset(new std::atomic<bool>[static_cast<size_t>(bands)]);
      bandRepaired.reset(new gutil::CompletionCount[static_cast<size_t>(bands)]);
      for (long b = 0; b < bands; b++)
      {
        bandFilled[b].store(false, std::memory_order_relaxed);
        bandRepaired[b].reset(1);
      }
    }

    long bandCount() const { return bands; }

    long lastRow() const { return height - 1; }

    bool anyFilled() const { return filledAny; }

    bool fill(const std::atomic<bool>* stop)
    {
      if (bands == 0)
      {
        return true;
      }
      // Original disparities around every band edge: the last row of the
      // band before and the first row of the band after it. Their other
      // planes are read where the disparity is valid, which nobody changes.
      for (long b = next[0].fetch_add(1); b < bands; b = next[0].fetch_add(1))
      {
        const long y0 = firstRow(b);
        for (long k = 0; k < 2 && b > 0; k++)
        {
          const float* source = result[disparityPlane][y0 - 1 + k];
          std::copy(source, source + width, savedRow(b, k));
        }
        copied.add();
      }
      if (!copied.wait(stop))
      {
        return false;
      }
      for (long b = next[1].fetch_add(1); b < bands; b = next[1].fetch_add(1))
      {
        noteGuessedColumns(b);
        runBand(b, b > 0 ? copiedRow(b, 0) : rowOf(result, 0));
        bandFilled[b].store(true);
        repairFilled();
      }
      return true;
    }

    // Waits until the rows up to lastRow are final.
    bool waitForRows(long lastRow, const std::atomic<bool>* stop)
    {
      if (bands == 0)
      {
        return true;
      }
      const long b = std::max(0l, std::min(bands - 1, (lastRow - 1) / bandRows));
      return bandRepaired[b].wait(stop);
    }

  private:

    // Repairs, in band order, the filled bands from the first unrepaired
    // one on, unless another worker does that: it looks again for filled
    // bands after it has stopped (every flag and the claim are
    // sequentially consistent, so one of the two workers sees the other).
    void repairFilled()
    {
      for (;;)
      {
        if (repairing.exchange(true))
        {
          return;
        }
        long b = frontier.load(std::memory_order_relaxed);
        for (; b < bands && bandFilled[b].load(); b++)
        {
          filledCount += static_cast<long>(filled[b].size()) + (b > 0 ? repair(b) : 0);
          if (b + 1 == bands)
          {
            filledAny = filledCount > 0;
          }
          bandRepaired[b].add();
        }
        frontier.store(b, std::memory_order_relaxed);
        repairing.store(false);
        if (b == bands || !bandFilled[b].load())
        {
          return;
        }
      }
    }

    long firstRow(long b) const { return 1 + b * bandRows; }

    long endRow(long b) const { return std::min(height - 1, firstRow(b + 1)); }

    // Copied disparities of row k (0: the row above band b, 1: its first
    // row).
    float* savedRow(long b, long k)
    {
      return copies.get() + (b * 2 + k) * width;
    }

    PlaneRow copiedRow(long b, long k)
    {
      const long y = firstRow(b) - 1 + k;
      return PlaneRow{savedRow(b, k), result[confidencePlane][y], result[errorPlane][y]};
    }

    // The row below row y of band b while it runs: the original one.
    PlaneRow rowBelow(long b, long y)
    {
      return y + 1 == endRow(b) && b + 1 < bands ? copiedRow(b + 1, 1) : rowOf(result, y + 1);
    }

    // Columns of band b's first row whose result may depend on whether the
    // band before fills the pixel above: read before the band changes.
    void noteGuessedColumns(long b)
    {
      if (b == 0)
      {
        return;
      }
      const long y0 = firstRow(b);
      const float* above = savedRow(b, 0);
      const float* row = result[disparityPlane][y0];
      const float* below = rowBelow(b, y0).d;
      for (long x = 1; x + 1 < width; x++)
      {
        if (!isValidDisparity(row[x]) && !isValidDisparity(above[x]) && isValidDisparity(below[x]))
        {
          guessed[b].push_back(x);
        }
      }
    }

    // The band's pixel (x, y) as filled before the repair, or nullptr.
    const FilledPixel* filledBefore(long b, long y, long x) const
    {
      const std::vector<FilledPixel>& list = filled[b];
      const auto p = std::lower_bound(list.begin(), list.end(), std::make_pair(y, x),
                                      [](const FilledPixel& f, const std::pair<long, long>& k) {
                                        return f.y < k.first || (f.y == k.first && f.x < k.second);
                                      });
      return p != list.end() && p->y == y && p->x == x ? &*p : nullptr;
    }

    // Band b after the final row above it, where the guess was wrong:
    // pixels whose left or upper neighbour changed are computed again, in
    // order, from their right and lower neighbours' values before the band
    // ran (the record of filled pixels keeps them). Returns the change of
    // the number of filled pixels.
    long repair(long b)
    {
      const long y0 = firstRow(b);
      const long y1 = endRow(b);
      std::vector<char> changedAbove(static_cast<size_t>(width), 0), changed(static_cast<size_t>(width), 0);
      const float* above = result[disparityPlane][y0 - 1];
      bool any = false;
      for (long x : guessed[b])
      {
        if (isValidDisparity(above[x]))
        {
          changedAbove[x] = 1;
          any = true;
        }
      }
      long delta = 0;
      for (long y = y0; y < y1 && any; y++)
      {
        any = false;
        float* const D = result[disparityPlane][y];
        float* const C = result[confidencePlane][y];
        float* const E = result[errorPlane][y];
        const PlaneRow row = rowOf(result, y);
        const PlaneRow up = rowOf(result, y - 1);
        const PlaneRow down = rowBelow(b, y);
        changed[0] = 0;
        for (long x = 1; x + 1 < width; x++)
        {
          changed[x] = 0;
          if (!changedAbove[x] && !changed[x - 1])
          {
            continue;
          }
          const FilledPixel* self = filledBefore(b, y, x);
          if (self == nullptr && isValidDisparity(D[x]))
          {
            continue;
          }
          const FilledPixel* right = filledBefore(b, y, x + 1);
          const FilledPixel* below = y + 1 < y1 ? filledBefore(b, y + 1, x) : nullptr;
          float d = self != nullptr ? self->d : D[x];
          float c = self != nullptr ? self->c : C[x];
          float e = self != nullptr ? self->e : E[x];
          const bool fills = fillPixel(at(row, x - 1), right != nullptr ? at(*right) : at(row, x + 1), at(up, x),
                                       below != nullptr ? at(*below) : at(down, x), d, c, e);
          delta += (fills ? 1 : 0) - (self != nullptr ? 1 : 0);
          if (!sameBits(d, D[x]) || !sameBits(c, C[x]) || !sameBits(e, E[x]))
          {
            D[x] = d;
            C[x] = c;
            E[x] = e;
            changed[x] = 1;
            any = true;
          }
        }
        changedAbove.swap(changed);
      }
      return delta;
    }

    void runBand(long b, const PlaneRow& above)
    {
      const long y0 = firstRow(b);
      const long y1 = endRow(b);
      for (long y = y0; y < y1; y++)
      {
        fillRow(result, y, y == y0 ? above : rowOf(result, y - 1), rowBelow(b, y), filled[b]);
      }
    }

    gimage::Image<float>& result;
    const long width, height;
    const long bandRows, bands;
    // Written by the first phase before they are read (not cleared).
    std::unique_ptr<float[]> copies;
    std::vector<std::vector<FilledPixel>> filled;
    std::vector<std::vector<long>> guessed;
    gutil::CompletionCount copied;
    std::atomic<long> next[2] = {{0}, {0}};
    // Bands filled, the first band not yet repaired and the claim of the
    // worker that repairs; the count of filled pixels and the result
    // belong to the claiming worker.
    std::unique_ptr<std::atomic<bool>[]> bandFilled;
    std::unique_ptr<gutil::CompletionCount[]> bandRepaired;
    std::atomic<long> frontier{0};
    std::atomic<bool> repairing{false};
    long filledCount = 0;
    bool filledAny = false;
};

HoleFilling::HoleFilling(gimage::Image<float>& result, long bandRows)
{
  requireMatchResult(result, "HoleFilling");
  bands.reset(new HoleBands(result, std::max(1l, bandRows)));
}

HoleFilling::~HoleFilling() = default;

long HoleFilling::bandCount() const
{
  return bands->bandCount();
}

bool HoleFilling::work(const std::atomic<bool>* stop)
{
  return bands->fill(stop) && bands->waitForRows(bands->lastRow(), stop);
}

bool HoleFilling::fill(const std::atomic<bool>* stop)
{
  return bands->fill(stop);
}

bool HoleFilling::waitForRows(long lastRow, const std::atomic<bool>* stop)
{
  return bands->waitForRows(lastRow, stop);
}

bool HoleFilling::anyFilled() const
{
  return bands->anyFilled();
}

long HoleFilling::bandRowsFor(long height, int workers)
{
  // Each worker gets about two bands of at least 16 rows, one worker a
  // single band.
  const long interior = std::max(1l, height - 2);
  return workers <= 1 ? interior : std::max(16l, (interior + 2 * workers - 1) / (2 * workers));
}

bool fillDisparityHoles(gimage::Image<float>& result)
{
  requireMatchResult(result, "fillDisparityHoles()");
  // Waking a worker costs about as much as filling 2 000 pixels, so
  // about sqrt(pixels / 2 000) workers take least time.
  const long pixels = result.getWidth() * result.getHeight();
  const long byWork = static_cast<long>(std::sqrt(static_cast<double>(pixels) / 2000.0));
  const int workers = static_cast<int>(std::max(1l, std::min<long>(gutil::Thread::getMaxThreads(), byWork)));
  return fillDisparityHoles(result, HoleFilling::bandRowsFor(result.getHeight(), workers), workers);
}

bool fillDisparityHoles(gimage::Image<float>& result, long bandRows, int workers)
{
  requireMatchResult(result, "fillDisparityHoles()");
  const long width = result.getWidth();
  const long height = result.getHeight();
  if (height < 3 || width < 3)
  {
    return false;
  }
  HoleFilling filling(result, bandRows);
  const long k = std::max(1l, std::min({static_cast<long>(workers), filling.bandCount(),
                                        static_cast<long>(gutil::Thread::getMaxThreads())}));
  RunFilling run(filling);
  gutil::Thread::runParallel(run, 0, k - 1);
  return filling.anyFilled();
}

}
