// The regions are found by union-find with every link pointing to a smaller
// index, so the root of a region is its first pixel in raster order whatever
// the order of the unions:
//  1. every band of rows joins its pixels to their left and upper
//     neighbours inside the band;
//  2. one worker joins the first row of every band to the row above it;
//  3. every pixel is pointed straight to its root;
//  4. roots are marked by the top bit, the rest of their entry counts pixels;
//  5. every pixel adds itself to its root's count;
//  6. pixels of roots with a count below the minimum are invalidated.
// Each phase starts when every band of the one before is done.
// The entries are read and written through relaxed atomic operations from
// phase 3 on, where workers may read entries of other bands.
#include <qzimage/segmentation/smallregions.h>
#include <qzimage/segmentation/labelforest.h>
#include <qzimage/segmentation/segmentation.h>
#include <qzimage/segmentation/segmentationpixel.h>

#include <gutil/completioncount.h>
#include <gutil/exception.h>
#include <gutil/thread.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>

namespace qzimage
{

namespace
{

constexpr unsigned int rootMark = 0x80000000u;

inline unsigned int loadEntry(const unsigned int* p, unsigned int i)
{
  return __atomic_load_n(p + i, __ATOMIC_RELAXED);
}

inline void storeEntry(unsigned int* p, unsigned int i, unsigned int v)
{
  __atomic_store_n(p + i, v, __ATOMIC_RELAXED);
}

class SmallRegions : public gutil::ParallelFunction
{
  public:

    SmallRegions(gimage::Image<float>& r, float d, unsigned int m, unsigned int* p, long rows)
      : result(r), maxDiff(d), minSize(m), parents(p), width(r.getWidth()), height(r.getHeight()),
        bandRows(rows), bands((height + rows - 1) / rows)
    {
      for (gutil::CompletionCount& phase : done)
      {
        phase.reset(bands);
      }
      edgesJoined.reset(1);
    }

    void run(long first, long last, long step) override
    {
      for (long k = first; k <= last; k += step)
      {
        work();
      }
    }

  private:

    // Bands of a phase go to whichever worker is free; the phase is over
    // when all are done.
    template <class Band>
    void eachBand(int phase, Band band)
    {
      for (long b = next[phase].fetch_add(1); b < bands; b = next[phase].fetch_add(1))
      {
        const unsigned int i0 = static_cast<unsigned int>(b * bandRows * width);
        const unsigned int i1 = static_cast<unsigned int>(std::min(height, (b + 1) * bandRows) * width);
        band(b, i0, i1);
        done[phase].add();
      }
      done[phase].wait();
    }

    void work()
    {
      eachBand(0, [this](long b, unsigned int, unsigned int) { joinBand(b); });
      if (joiner.fetch_add(1) == 0)
      {
        joinBandEdges();
        edgesJoined.add();
      }
      edgesJoined.wait();
      eachBand(1, [this](long, unsigned int i0, unsigned int i1) {
        for (unsigned int i = i0; i < i1; i++)
        {
          unsigned int r = loadEntry(parents, i);
          for (unsigned int n = loadEntry(parents, r); n != r; n = loadEntry(parents, r))
          {
            r = n;
          }
          storeEntry(parents, i, r);
        }
      });
      eachBand(2, [this](long, unsigned int i0, unsigned int i1) {
        for (unsigned int i = i0; i < i1; i++)
        {
          if (loadEntry(parents, i) == i)
          {
            storeEntry(parents, i, rootMark);
          }
        }
      });
      eachBand(3, [this](long, unsigned int i0, unsigned int i1) {
        // Runs of pixels of one region add their count at once.
        unsigned int root = 0, count = 0;
        for (unsigned int i = i0; i < i1; i++)
        {
          const unsigned int v = loadEntry(parents, i);
          const unsigned int r = (v & rootMark) != 0 ? i : v;
          if (r != root && count > 0)
          {
            __atomic_fetch_add(parents + root, count, __ATOMIC_RELAXED);
            count = 0;
          }
          root = r;
          count++;
        }
        if (count > 0)
        {
          __atomic_fetch_add(parents + root, count, __ATOMIC_RELAXED);
        }
      });
      eachBand(4, [this](long, unsigned int i0, unsigned int i1) {
        const float infinity = std::numeric_limits<float>::infinity();
        float* disparity = result[0][0];
        float* confidence = result[1][0];
        float* error = result[2][0];
        for (unsigned int i = i0; i < i1; i++)
        {
          const unsigned int v = loadEntry(parents, i);
          const unsigned int r = (v & rootMark) != 0 ? i : v;
          if ((loadEntry(parents, r) & ~rootMark) < minSize)
          {
            disparity[i] = infinity;
            confidence[i] = 0.0f;
            error[i] = 0.0f;
          }
        }
      });
    }

    bool similar(unsigned int a, unsigned int b) const
    {
      const float* v = result[0][0];
      return isSimilarValue(v[a], v[b], maxDiff);
    }

    // Links inside band b; its first row only to the left.
    void joinBand(long b)
    {
      const long y0 = b * bandRows;
      const long y1 = std::min(height, y0 + bandRows);
      const unsigned int w = static_cast<unsigned int>(width);
      unsigned int* p = parents;
      unsigned int i = static_cast<unsigned int>(y0) * w;
      p[i] = i;
      for (long x = 1; x < width; x++)
      {
        i++;
        p[i] = similar(i, i - 1) ? findLabelRoot(p, i - 1) : i;
      }
      for (long y = y0 + 1; y < y1; y++)
      {
        i = static_cast<unsigned int>(y) * w;
        p[i] = similar(i, i - w) ? findLabelRoot(p, i - w) : i;
        for (long x = 1; x < width; x++)
        {
          i++;
          unsigned int t = similar(i, i - w) ? findLabelRoot(p, i - w) : i;
          if (similar(i, i - 1))
          {
            t = joinLabelRoots(p, i, t, findLabelRoot(p, i - 1));
          }
          p[i] = t;
        }
      }
    }

    void joinBandEdges()
    {
      const unsigned int w = static_cast<unsigned int>(width);
      unsigned int* p = parents;
      for (long b = 1; b < bands; b++)
      {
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
            const unsigned int ra = findLabelRoot(p, i);
            const unsigned int rb = findLabelRoot(p, i - w);
            if (ra < rb)
            {
              p[rb] = ra;
            }
            else if (rb < ra)
            {
              p[ra] = rb;
            }
          }
        }
      }
    }

    gimage::Image<float>& result;
    const float maxDiff;
    const unsigned int minSize;
    unsigned int* parents;
    const long width, height;
    const long bandRows, bands;
    gutil::CompletionCount done[5];
    gutil::CompletionCount edgesJoined;
    std::atomic<int> joiner{0};
    std::atomic<long> next[5] = {{0}, {0}, {0}, {0}, {0}};
};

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
  // The top bit of an entry marks roots: larger images take the plain way.
  if (height > static_cast<long>(rootMark - 1) / width)
  {
    SimpleSegmentation segmentation;
    segmentation.segment(result, maxDiff, 0);
    segmentation.invalidateSmallSegments(result, minSize);
    return;
  }
  parents.resize(static_cast<size_t>(width * height));
  const long threads = gutil::Thread::getMaxThreads();
  const long bandRows = std::max(8l, (height + 4 * threads - 1) / (4 * threads));
  const long bands = (height + bandRows - 1) / bandRows;
  const int workers = gutil::Thread::getWorkerCount(0, bands - 1);
  SmallRegions regions(result, maxDiff, minSize, parents.data(), bandRows);
  gutil::Thread::runParallel(regions, 0, workers - 1);
}

}
