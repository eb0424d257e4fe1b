#include <qzstereo/disparity/disparity_borders.h>
#include <qzstereo/disparity/disparity_check.h>
#include <qzstereo/disparity/disparity_labels.h>
#include <qzstereo/match/matchresult.h>

#include <qzimage/parallel/rowbands.h>

#include <gutil/barrier.h>
#include <gutil/thread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace qzstereo
{

namespace
{

// Region validity: confidences scaled by the share of valid disparities of
// the pixel's intensity region.
template <class T>
void scaleConfidenceByRegion(gimage::Image<float>& result, const gimage::Image<T>& image, double maxDiff)
{
  gimage::Image<unsigned int> labels;
  std::vector<unsigned int> sizes;
  labelSimilarIntensity(labels, image, 0, -1, maxDiff);
  resolveLabels(labels, sizes);

  const long w = result.getWidth();
  const long h = result.getHeight();
  std::vector<unsigned int> valid(sizes.size(), 0);

  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      const unsigned int k = labels[0][y][x];
      if (k != excludedLabel && isValidDisparity(result[disparityPlane][y][x]))
      {
        valid[k]++;
      }
    }
  }

  // Every pixel on its own: rows in bands on the worker threads.
  qzimage::forEachRowBand(h, qzimage::minBandRows(w), [&](long first, long end)
  {
    for (long y = first; y < end; y++)
    {
      for (long x = 0; x < w; x++)
      {
        const unsigned int k = labels[0][y][x];
        if (k == excludedLabel || !isValidDisparity(result[disparityPlane][y][x]))
        {
          continue;
        }

        const float c = static_cast<float>(valid[k]) * result[confidencePlane][y][x] / static_cast<float>(sizes[k]);
        if (c < 0.5f)
        {
          invalidateMatch(result, x, y);
        }
        else
        {
          result[confidencePlane][y][x] = c;
        }
      }
    }
  });
}

struct Update
{
  int x, y;
  float disparity, confidence, error;
};

// Border relaxation: workers own interleaved rows; in every pass they first
// look at the disparities left by the previous pass and then, after all
// have looked, write the changes of their own rows. A failing worker aborts
// the barrier (gutil::Thread::runParallel), which ends the others.
template <class T>
class SmoothDisparityBorders : public gutil::ParallelFunction
{
  public:

    SmoothDisparityBorders(gimage::Image<float>& r, const gimage::Image<T>& i, int threads) :
      result(r), image(i), width(r.getWidth()), height(r.getHeight()),
      visited(new std::atomic<unsigned char>[static_cast<size_t>(width * height)]),
      rowsToLook(new std::atomic<unsigned char>[static_cast<size_t>(height)]), barrier(std::max(threads, 1))
    {
      for (int d = 0; d < 256; d++)
      {
        weight[d] = static_cast<unsigned char>(static_cast<int>(255.0 * std::exp(-0.25 * d)));
      }

      for (long i = 0; i < width * height; i++)
      {
        visited[i].store(0, std::memory_order_relaxed);
      }
      for (long y = 0; y < height; y++)
      {
        rowsToLook[y].store(1, std::memory_order_relaxed);
      }
    }

    void run(long first, long last, long step) override
    {
      std::vector<Update> updates;
      updates.reserve(1000);

      for (int pass = 0; pass < passes; pass++)
      {
        updates.clear();
        for (long y = first; y <= last; y += step)
        {
          look(y, updates);
        }
        barrier.wait();

        apply(updates);
        barrier.wait();
      }
    }

    gutil::Barrier& getBarrier() { return barrier; }

  private:

    static constexpr int passes = 8;
    static constexpr int half = 11 / 2;  // window of 11 x 11 pixels
    static constexpr float tolerance = 1.0f;

    bool differs(float n, float d) const
    {
      return n < d - tolerance || n > d + tolerance;
    }

    static bool within(float u, float v)
    {
      return u >= v - tolerance && u <= v + tolerance;
    }

    // Neighbours of the pixel (x, y) inside the image's border whose
    // disparities differ from d.
    int countDiffering(long x, long y, float d) const
    {
      const float* above = result[disparityPlane][y - 1] + x;
      const float* row = result[disparityPlane][y] + x;
      const float* below = result[disparityPlane][y + 1] + x;
#if defined(__SSE2__)
      const __m128 first = _mm_setr_ps(above[-1], above[0], above[1], row[-1]);
      const __m128 second = _mm_setr_ps(row[1], below[-1], below[0], below[1]);
      const __m128 low = _mm_set1_ps(d - tolerance);
      const __m128 high = _mm_set1_ps(d + tolerance);
      const int bits = _mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(first, low), _mm_cmpgt_ps(first, high))) |
                       _mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(second, low), _mm_cmpgt_ps(second, high))) << 4;
      // The bits set among eight, without a call where the processor's
      // population count is not enabled.
      const int pairs = bits - ((bits >> 1) & 0x55);
      const int quads = (pairs & 0x33) + ((pairs >> 2) & 0x33);
      return (quads + (quads >> 4)) & 0x0f;
#else
      const float around[8] = {above[-1], above[0], above[1], row[-1], row[1], below[-1], below[0], below[1]};
      int n = 0;
      for (const float v : around)
      {
        n += differs(v, d) ? 1 : 0;
      }
      return n;
#endif
    }

    // The disparity that at least four differing neighbours agree on.
    bool findCandidate(long x, long y, float& candidate) const
    {
      const float d = result[disparityPlane][y][x];
      // Most pixels have fewer than four differing neighbours: inside the
      // border they are counted first, without a branch per neighbour.
      if (x > 0 && x + 1 < width && y > 0 && y + 1 < height && countDiffering(x, y, d) < 4)
      {
        return false;
      }

      float values[8];
      int n = 0;

      for (long k = y - 1; k <= y + 1; k++)
      {
        for (long i = x - 1; i <= x + 1; i++)
        {
          if ((k == y && i == x) || k < 0 || k >= height || i < 0 || i >= width)
          {
            continue;
          }

          const float v = result[disparityPlane][k][i];
          if (differs(v, d))
          {
            values[n++] = v;
          }
        }
      }

      if (n < 4)
      {
        return false;
      }

      int best = 0;
      for (int j = 0; j < n; j++)
      {
        int count = 0;
        for (int u = 0; u < n; u++)
        {
          if (within(values[u], values[j]))
          {
            count++;
          }
        }

        if (count > best)
        {
          best = count;
          candidate = values[j];
        }
      }

      return best >= 4;
    }

    // Intensity-weighted support of v and of the pixel's own disparity d.
    void getSupport(long x, long y, float v, float d, long& supportV, long& supportD) const
    {
      const int c = image[0][y][x];
      const long y0 = std::max(y - half, 0L), y1 = std::min(y + half, height - 1);
      const long x0 = std::max(x - half, 0L), x1 = std::min(x + half, width - 1);

      supportV = 0;
      supportD = 0;
      for (long k = y0; k <= y1; k++)
      {
        const float* row = result[disparityPlane][k];
        const T* intensity = image[0][k];
        for (long i = x0; i <= x1; i++)
        {
          const int delta = std::abs(static_cast<int>(intensity[i]) - c);
          const int wgt = delta < 256 ? weight[delta] : 0;
          if (within(row[i], v))
          {
            supportV += wgt;
          }
          if (within(row[i], d))
          {
            supportD += wgt;
          }
        }
      }
    }

    void look(long y, std::vector<Update>& updates)
    {
      // A row whose flags are all set since it was last looked at has
      // nothing to look at.
      if (rowsToLook[y].load(std::memory_order_relaxed) == 0)
      {
        return;
      }
      rowsToLook[y].store(0, std::memory_order_relaxed);
      std::atomic<unsigned char>* seen = visited.get() + y * width;

      for (long x = 0; x < width; x++)
      {
        if (seen[x].load(std::memory_order_relaxed) != 0)
        {
          continue;
        }

        float v = 0;
        if (findCandidate(x, y, v))
        {
          long supportV = 0, supportD = 0;
          getSupport(x, y, v, result[disparityPlane][y][x], supportV, supportD);
          if (supportV > supportD)
          {
            if (isValidDisparity(v))
            {
              updates.push_back({static_cast<int>(x), static_cast<int>(y), v, 0.5f, 1.0f});
            }
            else
            {
              updates.push_back({static_cast<int>(x), static_cast<int>(y),
                                 std::numeric_limits<float>::infinity(), 0.0f, 0.0f});
            }
          }
        }

        seen[x].store(1, std::memory_order_relaxed);
      }
    }

    void apply(const std::vector<Update>& updates)
    {
      for (const Update& u : updates)
      {
        result[disparityPlane][u.y][u.x] = u.disparity;
        result[confidencePlane][u.y][u.x] = u.confidence;
        result[errorPlane][u.y][u.x] = u.error;

        const long ux = u.x, uy = u.y;
        const long y0 = std::max(uy - half, 0L), y1 = std::min(uy + half, height - 1);
        const long x0 = std::max(ux - half, 0L), x1 = std::min(ux + half, width - 1);
        for (long k = y0; k <= y1; k++)
        {
          for (long i = x0; i <= x1; i++)
          {
            visited[k * width + i].store(0, std::memory_order_relaxed);
          }
          rowsToLook[k].store(1, std::memory_order_relaxed);
        }
      }
    }

    gimage::Image<float>& result;
    const gimage::Image<T>& image;
    const long width, height;
    unsigned char weight[256];
    // Flags of pixels looked at since the last change near them; several
    // workers may clear one flag in the same phase.
    std::unique_ptr<std::atomic<unsigned char>[]> visited;
    // Per row: set while a flag of the row may be clear. The row's worker
    // clears it when it looks at the row; apply sets it where it clears
    // flags.
    std::unique_ptr<std::atomic<unsigned char>[]> rowsToLook;
    gutil::Barrier barrier;
};

template <class T>
void smoothBorders(gimage::Image<float>& result, const gimage::Image<T>& image, double maxDiff)
{
  requireMatchResult(result, "smoothDisparityBorders()");
  requireGuideImage(result, image, "smoothDisparityBorders()");

  const long h = result.getHeight();
  if (result.getWidth() == 0 || h == 0)
  {
    return;
  }

  scaleConfidenceByRegion(result, image, maxDiff);

  SmoothDisparityBorders<T> relax(result, image, gutil::Thread::getWorkerCount(0, h - 1));
  gutil::Thread::runParallel(relax, 0, h - 1, relax.getBarrier());
}

}

void smoothDisparityBorders(gimage::Image<float>& result, const gimage::Image<unsigned char>& image,
                            double maxDiff)
{
  smoothBorders(result, image, maxDiff);
}

void smoothDisparityBorders(gimage::Image<float>& result, const gimage::Image<unsigned short>& image,
                            double maxDiff)
{
  smoothBorders(result, image, maxDiff);
}

}
