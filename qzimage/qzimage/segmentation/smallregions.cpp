// The regions are found by union-find with every link pointing to a smaller
// index, so the root of a region is its first pixel in raster order whatever
// the order of the unions. Four phases, each starting when every band of
// the one before is done:
//  1. every band of rows joins its pixels to their left and upper
//     neighbours inside the band; of two neighbouring bands the one that
//     finishes second joins the first row of the lower band to the row
//     above it, by atomic links that may run beside those of other edges;
//  2. every pixel is pointed straight to its root;
//  3. every pixel adds itself to its root's count: a root's entry becomes
//     the top bit and its count;
//  4. pixels of roots with a count below the minimum are invalidated.
// The entries are read and written through atomic operations wherever
// workers may touch entries of other bands: in the edge joins and from
// phase 2 on.
#include <qzimage/segmentation/smallregions.h>
#include <qzimage/segmentation/labelforest.h>
#include <qzimage/segmentation/segmentation.h>
#include <qzimage/segmentation/segmentationpixel.h>

#include <gutil/exception.h>
#include <gutil/thread.h>

#include <algorithm>
#include <limits>
#include <string>

namespace qzimage
{

namespace
{

constexpr unsigned int rootMark = 0x80000000u;

inline unsigned int loadEntry(const unsigned int* p, unsigned int i)
{
  return __atomic_load_n(p + i, __ATOMIC_ACQUIRE);
}

// Root of i while other workers may link roots.
inline unsigned int sharedRoot(const unsigned int* p, unsigned int i)
{
  for (unsigned int n = loadEntry(p, i); n != i; n = loadEntry(p, i))
  {
    i = n;
  }
  return i;
}

// Joins the sets of a and b while other workers may join other pairs: the
// larger root is linked to the smaller one only while it is still a root.
void uniteShared(unsigned int* p, unsigned int a, unsigned int b)
{
  for (;;)
  {
    a = sharedRoot(p, a);
    b = sharedRoot(p, b);
    if (a == b)
    {
      return;
    }
    unsigned int high = std::max(a, b);
    const unsigned int low = std::min(a, b);
    if (__atomic_compare_exchange_n(p + high, &high, low, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
    {
      return;
    }
  }
}

// Adds count pixels to root r (its entry r until the first count).
inline void addToRoot(unsigned int* p, unsigned int r, unsigned int count)
{
  unsigned int v = loadEntry(p, r);
  if ((v & rootMark) == 0 &&
      __atomic_compare_exchange_n(p + r, &v, rootMark | count, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
  {
    return;
  }
  __atomic_fetch_add(p + r, count, __ATOMIC_RELAXED);
}

// Counts of the regions of one band, added to their roots when they leave
// this small table or at the end of the band, so that the roots of large
// regions are not changed by every worker at every run of pixels.
class RootCounts
{
  public:

    explicit RootCounts(unsigned int* p) : parents(p)
    {
      std::fill(roots, roots + size, empty);
    }

    ~RootCounts()
    {
      for (int k = 0; k < size; k++)
      {
        if (roots[k] != empty)
        {
          addToRoot(parents, roots[k], counts[k]);
        }
      }
    }

    void add(unsigned int root, unsigned int count)
    {
      const int k = static_cast<int>((root * 2654435761u) >> 26);
      if (roots[k] == root)
      {
        counts[k] += count;
        return;
      }
      if (roots[k] != empty)
      {
        addToRoot(parents, roots[k], counts[k]);
      }
      roots[k] = root;
      counts[k] = count;
    }

  private:

    static constexpr int size = 64;
    static constexpr unsigned int empty = 0xffffffffu;
    unsigned int* parents;
    unsigned int roots[size];
    unsigned int counts[size];
};

class RunRemoval : public gutil::ParallelFunction
{
  public:

    explicit RunRemoval(SmallRegionRemoval& r) : removal(r)
    { }

    void run(long first, long last, long step) override
    {
      for (long k = first; k <= last; k += step)
      {
        removal.work(nullptr);
      }
    }

  private:

    SmallRegionRemoval& removal;
};

}

long SmallRegionRemoval::bandRowsFor(long height, int workers)
{
  const long threads = std::max(1, workers);
  return std::max(8l, (height + 4 * threads - 1) / (4 * threads));
}

SmallRegionRemoval::SmallRegionRemoval(gimage::Image<float>& r, float d, unsigned int m,
                                       std::vector<unsigned int>& p, int workers)
  : result(r), maxDiff(d), minSize(m), parents(nullptr), width(r.getWidth()), height(r.getHeight())
{
  // The top bit of an entry marks roots: larger images take the plain way.
  if (width <= 0 || height <= 0 || height > static_cast<long>(rootMark - 1) / width)
  {
    return;
  }
  p.resize(static_cast<size_t>(width * height));
  parents = p.data();
  bandRows = bandRowsFor(height, workers);
  bands = (height + bandRows - 1) / bandRows;
  edgeBands.reset(new std::atomic<int>[static_cast<size_t>(bands)]);
  for (long b = 0; b < bands; b++)
  {
    edgeBands[b].store(0, std::memory_order_relaxed);
  }
  for (gutil::CompletionCount& phase : done)
  {
    phase.reset(bands);
  }
}

bool SmallRegionRemoval::runPhase(int k, void (SmallRegionRemoval::*step)(long), const std::atomic<bool>* stop)
{
  for (long b = next[k].fetch_add(1); b < bands; b = next[k].fetch_add(1))
  {
    (this->*step)(b);
    done[k].add();
  }
  return done[k].wait(stop);
}

bool SmallRegionRemoval::work(const std::atomic<bool>* stop, RowsReady* ready)
{
  if (bands == 0)
  {
    if (!alone.exchange(true))
    {
      if (ready != nullptr && !ready->waitForRows(height - 1))
      {
        return false;
      }
      SimpleSegmentation segmentation;
      segmentation.segment(result, maxDiff, 0);
      segmentation.invalidateSmallSegments(result, minSize);
    }
    return true;
  }
  for (long b = next[0].fetch_add(1); b < bands; b = next[0].fetch_add(1))
  {
    if (ready != nullptr && !ready->waitForRows(std::min(height, (b + 1) * bandRows) - 1))
    {
      return false;
    }
    labelBand(b);
    finishLabels(b);
    done[0].add();
  }
  if (!done[0].wait(stop))
  {
    return false;
  }
  if (!runPhase(1, &SmallRegionRemoval::flattenBand, stop) || !runPhase(2, &SmallRegionRemoval::countBand, stop))
  {
    return false;
  }
  for (long b = next[3].fetch_add(1); b < bands; b = next[3].fetch_add(1))
  {
    invalidateBand(b);
  }
  return true;
}

inline bool SmallRegionRemoval::similar(unsigned int a, unsigned int b) const
{
  const float* v = result[0][0];
  return isSimilarValue(v[a], v[b], maxDiff);
}

// Links inside band b; its first row only to the left. The label of the
// left neighbour is a root when the next pixel is visited (it is the root
// its pixel was given), so it is carried instead of looked up.
void SmallRegionRemoval::labelBand(long b)
{
  const long y0 = b * bandRows;
  const long y1 = std::min(height, y0 + bandRows);
  const unsigned int w = static_cast<unsigned int>(width);
  unsigned int* p = parents;
  unsigned int i = static_cast<unsigned int>(y0) * w;
  unsigned int left = i;
  p[i] = i;
  for (long x = 1; x < width; x++)
  {
    i++;
    left = similar(i, i - 1) ? left : i;
    p[i] = left;
  }
  for (long y = y0 + 1; y < y1; y++)
  {
    i = static_cast<unsigned int>(y) * w;
    // Whether the left neighbour of i is joined to the pixel above it.
    bool leftUp = similar(i, i - w);
    left = leftUp ? findLabelRoot(p, i - w) : i;
    p[i] = left;
    for (long x = 1; x < width; x++)
    {
      i++;
      const bool up = similar(i, i - w);
      unsigned int t;
      if (similar(i, i - 1))
      {
        t = left;
        // The upper neighbour belongs with the left one already when the
        // pixel above the left one is joined to both.
        if (up && !(leftUp && similar(i - w, i - w - 1)))
        {
          t = joinLabelRoots(p, i, findLabelRoot(p, i - w), t);
        }
      }
      else
      {
        t = up ? findLabelRoot(p, i - w) : i;
      }
      p[i] = t;
      left = t;
      leftUp = up;
    }
  }
}

// Band b has its labels: the edges to the bands beside it whose labels are
// there already are joined. An edge join reads only entries of bands with
// labels (links lead from there to such bands only).
void SmallRegionRemoval::finishLabels(long b)
{
  if (b > 0 && edgeBands[b].fetch_add(1, std::memory_order_acq_rel) == 1)
  {
    joinEdge(b);
  }
  if (b + 1 < bands && edgeBands[b + 1].fetch_add(1, std::memory_order_acq_rel) == 1)
  {
    joinEdge(b + 1);
  }
}

// Joins the first row of band b to the row above it.
void SmallRegionRemoval::joinEdge(long b)
{
  const unsigned int w = static_cast<unsigned int>(width);
  const unsigned int i0 = static_cast<unsigned int>(b * bandRows) * w;
  // Whether the pixel left of i is joined to the one above it.
  bool leftJoined = false;
  for (unsigned int i = i0; i < i0 + w; i++)
  {
    const bool vertical = similar(i, i - w);
    // Both rows joined their pixels to their left neighbours, so i
    // already belongs with i - w through the pair on the left.
    const bool known = vertical && leftJoined && similar(i, i - 1) && similar(i - w, i - w - 1);
    leftJoined = vertical;
    if (vertical && !known)
    {
      uniteShared(parents, i, i - w);
    }
  }
}

void SmallRegionRemoval::flattenBand(long b)
{
  const unsigned int i0 = static_cast<unsigned int>(b * bandRows * width);
  const unsigned int i1 = static_cast<unsigned int>(std::min(height, (b + 1) * bandRows) * width);
  unsigned int* p = parents;
  // Neighbours mostly point to the same entry: its root is looked up once.
  unsigned int last = i0, root = i0;
  for (unsigned int i = i0; i < i1; i++)
  {
    const unsigned int v = __atomic_load_n(p + i, __ATOMIC_RELAXED);
    if (v != i)
    {
      if (v != last)
      {
        last = v;
        root = sharedRoot(p, v);
      }
      __atomic_store_n(p + i, root, __ATOMIC_RELAXED);
    }
  }
}

// A pixel is a root when its entry is its index or, once counted, has the
// top bit; any other entry is its root.
void SmallRegionRemoval::countBand(long b)
{
  const unsigned int i0 = static_cast<unsigned int>(b * bandRows * width);
  const unsigned int i1 = static_cast<unsigned int>(std::min(height, (b + 1) * bandRows) * width);
  unsigned int* p = parents;
  RootCounts counts(p);
  // Runs of pixels of one region add their count at once.
  unsigned int root = 0, count = 0;
  for (unsigned int i = i0; i < i1; i++)
  {
    const unsigned int v = __atomic_load_n(p + i, __ATOMIC_RELAXED);
    const unsigned int r = v == i || (v & rootMark) != 0 ? i : v;
    if (r != root && count > 0)
    {
      counts.add(root, count);
      count = 0;
    }
    root = r;
    count++;
  }
  if (count > 0)
  {
    counts.add(root, count);
  }
}

void SmallRegionRemoval::invalidateBand(long b)
{
  const unsigned int i0 = static_cast<unsigned int>(b * bandRows * width);
  const unsigned int i1 = static_cast<unsigned int>(std::min(height, (b + 1) * bandRows) * width);
  const unsigned int* p = parents;
  const float infinity = std::numeric_limits<float>::infinity();
  float* disparity = result[0][0];
  float* confidence = result[1][0];
  float* error = result[2][0];
  for (unsigned int i = i0; i < i1; i++)
  {
    const unsigned int v = __atomic_load_n(p + i, __ATOMIC_RELAXED);
    const unsigned int r = (v & rootMark) != 0 ? i : v;
    if ((__atomic_load_n(p + r, __ATOMIC_RELAXED) & ~rootMark) < minSize)
    {
      disparity[i] = infinity;
      confidence[i] = 0.0f;
      error[i] = 0.0f;
    }
  }
}

void invalidateSmallRegions(gimage::Image<float>& result, float maxDiff, unsigned int minSize,
                            std::vector<unsigned int>& parents)
{
  const long width = result.getWidth();
  const long height = result.getHeight();
  if (width <= 0 || height <= 0)
  {
    return;
  }
  if (result.getDepth() < 3)
  {
    throw gutil::InvalidArgumentException("Match result of " + std::to_string(result.getDepth()) +
                                          " planes has no confidence and error planes");
  }
  SmallRegionRemoval removal(result, maxDiff, minSize, parents, gutil::Thread::getMaxThreads());
  RunRemoval run(removal);
  gutil::Thread::runParallel(run, 0, std::max(1l, removal.bandCount()) - 1);
}

}
