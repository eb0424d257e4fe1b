// Row procedures of the two aggregation passes. Every path keeps its cost
// vector normalised (minimum 0); a step from the predecessor q to p is
// step(L(q), P1, P2') + C(p), then the minimum is subtracted. Paths that
// begin at p start from the zero vector.
//
// Rows of a pass are dealt to the workers interleaved; row y waits for the
// row before it (in pass order) once before each of its columns, and that
// row posts once after each of its columns but the first and once at its
// end, so column x of row y starts only when the row before has passed
// column x + 1 (forward; mirrored backward). A post publishes the row's
// count of posts; a wait needs one post more than the one before it.
#include <qzstereo/sgm/sgmaggregate.h>
#include <qzstereo/sgm/sgmselect.h>
#include <qzstereo/sgm/sgmvector.h>
#include <qzstereo/sgm/sgmvectorops.h>

#include <qzimage/census/census.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace qzstereo
{

namespace
{

std::atomic<bool> vectorCodeAllowed{true};

inline void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The vector operations of one instruction set.
template <int (*stepAddOp)(unsigned short*, const unsigned short*, const unsigned short*, int, unsigned short,
                           unsigned short, unsigned short&),
          void (*stepAddMinimumOp)(unsigned short*, const unsigned short*, const unsigned short*, int, unsigned short,
                                   unsigned short, unsigned short&),
          void (*normalizeSum4Op)(unsigned short*, unsigned short*, unsigned short, unsigned short*, unsigned short,
                                  unsigned short*, unsigned short, unsigned short*, unsigned short, int, bool),
          int (*findMinimumOp)(const unsigned short*, int, unsigned short&),
          void (*aggregatePixelOp)(const PixelPaths&, bool, bool, PixelWinners&)>
struct VectorOps
{
  static constexpr auto aggregatePixel = aggregatePixelOp;
  static constexpr auto stepAdd = stepAddOp;
  static constexpr auto stepAddMinimum = stepAddMinimumOp;
  static constexpr auto normalizeSum4 = normalizeSum4Op;
  static constexpr auto findMinimum = findMinimumOp;
};

using ScalarOps =
  VectorOps<stepAddScalar, stepAddMinimumScalar, normalizeSum4Scalar, findMinimum, aggregatePixelScalar>;
using Avx2Ops = VectorOps<stepAddAvx2, stepAddMinimumAvx2, normalizeSum4Avx2, findMinimumAvx2, aggregatePixelAvx2>;

// Thrown inside a worker that sees another worker's failure.
struct PassAborted
{ };

// Count of posts that satisfies every wait of any pass.
constexpr long allPosted = 1l << 60;

// A row publishes its count after every postBatch posts and after its
// last, and the row after it stays at least rowLag posts behind: both only
// make a row wait longer than it must, and they keep the two threads from
// handing the count's cache line back and forth at every column.
constexpr long postBatch = 16;
constexpr long rowLag = 16;

// Longest sleep of a waiting row before it reads the count again (a wake-up
// can cross the announcement of the sleep).
constexpr std::chrono::microseconds longestSleep(200);

// Sets the count of a row and wakes its waiting row if that sleeps.
void publish(RowProgress& row, long posts)
{
  row.posts.store(posts, std::memory_order_release);
  if (row.sleeping.load(std::memory_order_relaxed))
  {
    std::lock_guard<std::mutex> guard(row.lock);
    row.wake.notify_one();
  }
}

// After a failure: lets every row that may wait for one of the remaining
// rows k, k + step, ... <= last of a worker run to its end.
void releaseRows(MatchShared& shared, long k, long last, long step, bool forward)
{
  if (shared.rowProgress == nullptr)
  {
    return;
  }
  const long height = shared.cost->getHeight();
  for (; k <= last; k += step)
  {
    const long y = forward ? k : height - 1 - k;
    publish(shared.rowProgress[y], allPosted);
  }
}

template <class Ops>
class RowPass
{
  public:

    explicit RowPass(MatchShared& s)
      : shared(s), cost(*s.cost), D(s.words), width(s.cost->getWidth()), height(s.cost->getHeight()),
        side(s.side), minDisparity(s.minDisparity), P1(s.P1),
        scaledP2(static_cast<unsigned short>(static_cast<int>(s.P2 * s.meanGradient))), diag(*s.diagonalPathRow),
        vert(*s.verticalPathRow), anti(*s.antiDiagonalPathRow), sums(*s.costSumRows)
    {
      scratch.resize(5, D);
      zero = scratch.column(0);
      saved[0] = scratch.column(1);
      saved[1] = scratch.column(2);
      horizontal = scratch.column(3);
      costs = scratch.column(4);
      for (int d = 0; d < D; d++)
      {
        zero[d] = 0;
      }
      current.resize(width);
      adjacent.resize(width);
      for (int diff = 0; diff < 256; diff++)
      {
        penaltyTable[diff] = adaptP2(0, static_cast<unsigned short>(diff), scaledP2);
      }
    }

    // Rows first, first + step, ... <= last in the forward pass, or the
    // items of the backward pass (row height - 1 - item).
    void run(long first, long last, long step, bool forward)
    {
      // Passes of a match: forward and backward with the left image as
      // reference, then the same with the right image.
      passBase = (2 * side + (forward ? 0 : 1)) * (width + 2);
      long k = first;
      try
      {
        for (; k <= last; k += step)
        {
          if (shared.abort.load(std::memory_order_relaxed))
          {
            throw PassAborted();
          }
          startRow();
          if (forward)
          {
            k == 0 ? forwardFirstRow() : forwardRow(k);
          }
          else
          {
            const long y = height - 1 - k;
            k == 0 ? backwardFirstRow(y) : backwardRow(y);
          }
        }
      }
      catch (const PassAborted&)
      {
        release(k, last, step, forward);
        return;
      }
      catch (...)
      {
        shared.abort.store(true);
        release(k, last, step, forward);
        throw;
      }
    }

  private:

    void release(long k, long last, long step, bool forward)
    {
      releaseRows(shared, k, last, step, forward);
    }

    // Before every column of a row after the first: the row before must
    // have made one more post. It is usually a few columns ahead, so its
    // count is read without a lock, and the thread only sleeps when a spin
    // has not seen the count it needs.
    void wait(long row)
    {
      if (shared.rowProgress != nullptr)
      {
        const long need = passBase + std::min(++waited + rowLag, width);
        if (known < need)
        {
          waitFor(shared.rowProgress[row], need);
        }
        if (shared.abort.load(std::memory_order_relaxed))
        {
          throw PassAborted();
        }
      }
    }

    __attribute__((noinline)) void waitFor(RowProgress& r, long need)
    {
      known = r.posts.load(std::memory_order_acquire);
      for (int i = 0; i < 1024 && known < need; i++)
      {
        spinPause();
        known = r.posts.load(std::memory_order_acquire);
      }
      if (known < need)
      {
        std::unique_lock<std::mutex> guard(r.lock);
        r.sleeping.store(true, std::memory_order_seq_cst);
        while ((known = r.posts.load(std::memory_order_seq_cst)) < need)
        {
          r.wake.wait_for(guard, longestSleep);
        }
        r.sleeping.store(false, std::memory_order_relaxed);
      }
    }

    void post(long row)
    {
      if (shared.rowProgress != nullptr)
      {
        ++posted;
        if (posted % postBatch == 0 || posted >= width)
        {
          publish(shared.rowProgress[row], passBase + posted);
        }
      }
    }

    // Resets the counts of posts and waits at the start of a row.
    void startRow()
    {
      posted = 0;
      waited = 0;
      known = 0;
    }

    void loadIntensities(std::vector<unsigned short>& row, long y)
    {
      for (long x = 0; x < width; x++)
      {
        row[x] = cost.getIntensity(side, x, y);
      }
    }

    unsigned short penalty(unsigned short a, unsigned short b) const
    {
      const int diff = a > b ? a - b : b - a;
      return diff < 256 ? penaltyTable[diff] : adaptP2(a, b, scaledP2);
    }

    // One path step into out; the winner is only needed with the left image
    // as reference.
    int extend(unsigned short* out, const unsigned short* in, const unsigned short* c, int d, unsigned short p1,
               unsigned short p2, unsigned short& m) const
    {
      if (side == 0)
      {
        return Ops::stepAdd(out, in, c, d, p1, p2, m);
      }
      Ops::stepAddMinimum(out, in, c, d, p1, p2, m);
      return 0;
    }

    void storeWinners(long x, long y, int h, int d, int v, int a)
    {
      if (side == 0)
      {
        gimage::Image<unsigned short>& w = *shared.pathWinners;
        w[0][y][x] = static_cast<unsigned short>(h);
        w[1][y][x] = static_cast<unsigned short>(d);
        w[2][y][x] = static_cast<unsigned short>(v);
        w[3][y][x] = static_cast<unsigned short>(a);
      }
    }

    // Disparity of (x, y) from its eight-path sum (side 0), or the winner of
    // the right image's pixel (side 1).
    void select(long x, long y, int h, int d, int v, int a)
    {
      unsigned short m;
      const int i = Ops::findMinimum(sums[y].column(x), D, m);
      select(x, y, h, d, v, a, i, m);
    }

    // The same with the winner i and minimum m of the sum already known.
    void select(long x, long y, int h, int d, int v, int a, int i, unsigned short m)
    {
      const unsigned short* S = sums[y].column(x);
      if (side == 0)
      {
        const gimage::Image<unsigned short>& w = *shared.pathWinners;
        const unsigned short winners[8] = {w[0][y][x], w[1][y][x], w[2][y][x], w[3][y][x],
                                           static_cast<unsigned short>(h), static_cast<unsigned short>(d),
                                           static_cast<unsigned short>(v), static_cast<unsigned short>(a)};
        gimage::Image<float>& result = *shared.result;
        const float s = getSubPixelDisparity(S, i, m, D);
        result[0][y][x] = static_cast<float>(minDisparity) + s;
        result[1][y][x] = getConfidence(static_cast<int>(s + 0.5f), winners);
        result[2][y][x] = 0.5f;
      }
      else
      {
        rightRow[0][0][x] = static_cast<float>(minDisparity + i);
      }
    }

    void endBackwardRow(long y)
    {
      if (side == 1)
      {
        checkLeftRightRow(cost, *shared.result, y, rightRow, minDisparity + D);
      }
    }

    // First row of a pass: the horizontal path runs along the row, every
    // other path starts at each pixel.
    void firstRowPixel(long x, long y, long from, bool accumulate, int& wh, int& wd)
    {
      cost.getCosts(side, costs, x, y, D, minDisparity);
      unsigned short mh, md;
      if (from >= 0)
      {
        wh = extend(horizontal, horizontal, costs, D, P1, penalty(current[from], current[x]), mh);
      }
      else
      {
        wh = extend(horizontal, zero, costs, D, P1, 0, mh);
      }
      unsigned short* g = diag.column(x);
      wd = extend(g, zero, costs, D, P1, 0, md);
      // The vertical and anti-diagonal paths equal the diagonal one here.
      unsigned short* v = vert.column(x);
      unsigned short* a = anti.column(x);
      for (int k = 0; k < D; k++)
      {
        v[k] = g[k];
        a[k] = g[k];
      }
      Ops::normalizeSum4(sums[y].column(x), horizontal, mh, g, md, v, md, a, md, D, accumulate);
    }

    void forwardFirstRow()
    {
      loadIntensities(current, 0);
      currentRow = 0;
      for (long x = 0; x < width; x++)
      {
        int wh, wd;
        firstRowPixel(x, 0, x - 1, false, wh, wd);
        storeWinners(x, 0, wh, wd, wd, wd);
        if (x > 0)
        {
          post(0);
        }
      }
      post(0);
    }

    void backwardFirstRow(long y)
    {
      prepareRightRow();
      loadIntensities(current, y);
      currentRow = y;
      for (long x = width - 1; x >= 0; x--)
      {
        int wh, wd;
        firstRowPixel(x, y, x + 1 < width ? x + 1 : -1, true, wh, wd);
        if (x + 1 < width)
        {
          post(y);
        }
        select(x, y, wh, wd, wd, wd);
      }
      post(y);
      endBackwardRow(y);
    }

    // The parts of a pixel's record that stay the same along a row.
    PixelPaths pixelPaths(bool accumulate) const
    {
      PixelPaths p;
      p.costs = costs;
      p.D = D;
      p.P1 = P1;
      p.accumulate = accumulate;
      return p;
    }

    void forwardRow(long y)
    {
      loadRows(y, y - 1);
      PixelPaths p = pixelPaths(false);
      PixelWinners w;
      for (long x = 0; x < width; x++)
      {
        const unsigned short i0 = current[x];
        wait(y - 1);
        unsigned short* g = diag.column(x);
        p.save = saved[x & 1];
        cost.getCosts(side, costs, x, y, D, minDisparity);
        p.out[0] = horizontal;
        p.out[1] = g;
        if (x == 0)
        {
          p.in[0] = zero;
          p.in[1] = zero;
          p.P2[0] = 0;
          p.P2[1] = 0;
        }
        else
        {
          p.in[0] = horizontal;
          p.in[1] = saved[(x - 1) & 1];
          p.P2[0] = penalty(i0, current[x - 1]);
          p.P2[1] = penalty(i0, adjacent[x - 1]);
        }
        p.out[2] = vert.column(x);
        p.in[2] = p.out[2];
        p.P2[2] = penalty(i0, adjacent[x]);
        p.out[3] = anti.column(x);
        if (x + 1 < width)
        {
          p.in[3] = anti.column(x + 1);
          p.P2[3] = penalty(i0, adjacent[x + 1]);
        }
        else
        {
          p.in[3] = zero;
          p.P2[3] = 0;
        }
        p.sum = sums[y].column(x);
        Ops::aggregatePixel(p, side == 0, false, w);
        storeWinners(x, y, w.path[0], w.path[1], w.path[2], w.path[3]);
        if (x > 0 && y < height - 1)
        {
          post(y);
        }
      }
      if (y < height - 1)
      {
        post(y);
      }
    }

    void backwardRow(long y)
    {
      prepareRightRow();
      loadRows(y, y + 1);
      PixelPaths p = pixelPaths(true);
      PixelWinners w;
      w.path[0] = w.path[1] = w.path[2] = w.path[3] = 0;
      for (long x = width - 1; x >= 0; x--)
      {
        const unsigned short i0 = current[x];
        wait(y + 1);
        unsigned short* g = diag.column(x);
        p.save = saved[x & 1];
        cost.getCosts(side, costs, x, y, D, minDisparity);
        p.out[0] = horizontal;
        p.out[1] = g;
        if (x + 1 >= width)
        {
          p.in[0] = zero;
          p.in[1] = zero;
          p.P2[0] = 0;
          p.P2[1] = 0;
        }
        else
        {
          p.in[0] = horizontal;
          p.in[1] = saved[(x + 1) & 1];
          p.P2[0] = penalty(i0, current[x + 1]);
          p.P2[1] = penalty(i0, adjacent[x + 1]);
        }
        p.out[2] = vert.column(x);
        p.in[2] = p.out[2];
        p.P2[2] = penalty(i0, adjacent[x]);
        p.out[3] = anti.column(x);
        if (x > 0)
        {
          p.in[3] = anti.column(x - 1);
          p.P2[3] = penalty(i0, adjacent[x - 1]);
        }
        else
        {
          p.in[3] = zero;
          p.P2[3] = 0;
        }
        p.sum = sums[y].column(x);
        Ops::aggregatePixel(p, side == 0, true, w);
        if (y > 0 && x + 1 < width)
        {
          post(y);
        }
        select(x, y, w.path[0], w.path[1], w.path[2], w.path[3], w.sum, w.sumMinimum);
      }
      if (y > 0)
      {
        post(y);
      }
      endBackwardRow(y);
    }

    // Intensities of row y into current and of row neighbour into adjacent;
    // a row loaded for the row before is reused.
    void loadRows(long y, long neighbour)
    {
      if (currentRow == neighbour)
      {
        std::swap(current, adjacent);
      }
      else
      {
        loadIntensities(adjacent, neighbour);
      }
      loadIntensities(current, y);
      currentRow = y;
    }

    void prepareRightRow()
    {
      if (side == 1)
      {
        rightRow.setSize(width, 1, 1);
      }
    }

    MatchShared& shared;
    const MatchingCost& cost;
    const int D;
    const long width, height;
    const int side;
    const int minDisparity;
    const unsigned short P1;
    const unsigned short scaledP2;
    AlignedCostRow& diag;
    AlignedCostRow& vert;
    AlignedCostRow& anti;
    CostSumRows& sums;

    AlignedCostRow scratch;
    unsigned short* zero;
    unsigned short* saved[2];
    unsigned short* horizontal;
    unsigned short* costs;
    std::vector<unsigned short> current, adjacent;
    long currentRow = -1;  // row whose intensities current holds
    long passBase = 0;     // offset of the counts of posts in this pass
    long posted = 0;       // posts of the current row
    long waited = 0;       // waits of the current row
    long known = 0;        // count of the row before, as last read
    unsigned short penaltyTable[256];
    gimage::Image<float> rightRow;
};

bool useAvx2()
{
  static const bool avx2 = qzimage::hasAvx2();
  return avx2 && vectorCodeAllowed.load(std::memory_order_relaxed);
}

template <class Ops>
void runRows(MatchShared& shared, long first, long last, long step, bool forward)
{
  if (first > last)
  {
    return;
  }
  std::unique_ptr<RowPass<Ops>> pass;
  try
  {
    pass.reset(new RowPass<Ops>(shared));
  }
  catch (...)
  {
    shared.abort.store(true);
    releaseRows(shared, first, last, step, forward);
    throw;
  }
  pass->run(first, last, step, forward);
}

}

void aggregateForwardRows(MatchShared& shared, long first, long last, long step)
{
  useAvx2() ? runRows<Avx2Ops>(shared, first, last, step, true)
            : runRows<ScalarOps>(shared, first, last, step, true);
}

void aggregateBackwardRows(MatchShared& shared, long first, long last, long step)
{
  useAvx2() ? runRows<Avx2Ops>(shared, first, last, step, false)
            : runRows<ScalarOps>(shared, first, last, step, false);
}

void setVectorCodeAllowed(bool allowed)
{
  vectorCodeAllowed.store(allowed);
}

}
