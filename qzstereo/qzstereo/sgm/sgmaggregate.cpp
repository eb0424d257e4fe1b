// Row procedures of the two aggregation passes. Every path keeps its cost
// vector normalised (minimum 0); a step from the predecessor q to p is
// step(L(q), P1, P2') + C(p), then the minimum is subtracted. Paths that
// begin at p start from the zero vector.
//
// Bands of a pass go to the workers as they become free. Inside a band,
// tile t runs the columns (in pass order) 16t - i ... 16t + 15 - i of its
// row i, so column p of a row always follows column p + 1 of the row
// before, and the path vectors of the tile's columns pass from row to row
// in the cache of one worker. The first row of a band waits, once per
// tile, until the last row of the band before has passed the column after
// the tile's; that row publishes its count of columns done once per tile.
// The path rows (one set per reference image) hold, at every column, the
// vector of the last row that passed it; the diagonal one of the last row
// of each parity, so that a row reads the row before's diagonal at the
// column before while it writes its own.
#include <qzstereo/sgm/sgmaggregate.h>
#include <qzstereo/sgm/sgmpixelrun.h>
#include <qzstereo/sgm/sgmselect.h>
#include <qzstereo/sgm/sgmvector.h>
#include <qzstereo/sgm/sgmvectorops.h>

#include <qzstereo/cost/censusmatchingcost.h>

#include <qzimage/census/census.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qzstereo
{

namespace
{

std::atomic<bool> vectorCodeAllowed{true};
std::atomic<bool> avx512CodeAllowed{true};
std::atomic<bool> unnormalisedPathsAllowed{true};

// The vector operations of one instruction set.
template <int (*stepAddOp)(unsigned short*, const unsigned short*, const unsigned short*, int, unsigned short,
                           unsigned short, unsigned short&),
          void (*stepAddMinimumOp)(unsigned short*, const unsigned short*, const unsigned short*, int, unsigned short,
                                   unsigned short, unsigned short&),
          void (*normalizeSum4Op)(unsigned short*, unsigned short*, unsigned short, unsigned short*, unsigned short,
                                  unsigned short*, unsigned short, unsigned short*, unsigned short, int, bool),
          int (*findMinimumOp)(const unsigned short*, int, unsigned short&),
          RunKernel (*runKernelOp)(int, bool, bool, bool)>
struct VectorOps
{
  static constexpr auto runKernel = runKernelOp;
  static constexpr auto stepAdd = stepAddOp;
  static constexpr auto stepAddMinimum = stepAddMinimumOp;
  static constexpr auto normalizeSum4 = normalizeSum4Op;
  static constexpr auto findMinimum = findMinimumOp;
};

using ScalarOps = VectorOps<stepAddScalar, stepAddMinimumScalar, normalizeSum4Scalar, findMinimum, runKernelScalar>;
using Avx2Ops = VectorOps<stepAddAvx2, stepAddMinimumAvx2, normalizeSum4Avx2, findMinimumAvx2, runKernelAvx2>;
using Avx512Ops = VectorOps<stepAddAvx2, stepAddMinimumAvx2, normalizeSum4Avx2, findMinimumAvx2, runKernelAvx512>;

// Largest census cost: the Hamming distance of two 32-bit codes.
constexpr unsigned int censusMaxCost = 32;

// Thrown inside a worker that sees another worker's failure.
struct PassAborted
{ };

// Columns of a tile: every row of a band runs this many columns, each row
// one column behind the row before it, before the band's next tile.
constexpr long tileColumns = 16;

// Columns between two waits of the first row of a band and between two
// publications of its last row: a whole tile, since waits and publications
// in smaller steps cost more than the closer following gains.
constexpr long syncColumns = tileColumns;

// Rows of the penalty's gradient that a worker takes at once.
constexpr long gradientRun = 8;

void checkAbort(const MatchShared& shared)
{
  if (shared.abort.load(std::memory_order_relaxed))
  {
    throw PassAborted();
  }
}

// Sets the count of a band's last row and wakes the waiting row if it
// sleeps and the count is what it waits for: a row asleep at the start of a
// phase is not woken by every tile of the band before it.
void publish(RowProgress& row, long posts)
{
  row.posts.store(posts, std::memory_order_release);
  // The counts that the waiting row asks for only grow and each is met
  // before it asks for the next: a count read here that is not the latest
  // one is already met, so the wake-up is only left out for a count that
  // this one does not meet.
  if (posts >= row.wanted.load(std::memory_order_relaxed))
  {
    row.signal.notify();
  }
}

// Waits until the count of row r reaches need; known is the count as last
// read. Bands follow each other closely, which a short spin covers (shorter
// than gutil::operationWait's, which burns more processor time in the waits
// than it saves in wake-ups); a band at the start of a phase, which waits
// until the bands before it are under way, sleeps. A wait first waits for
// the count wake (below need), then for need: a wait that sleeps is woken
// by the publication before the one it needs, so that its wake-up overlaps
// the last tile it waits for, and it spins again for the rest.
__attribute__((noinline)) void waitFor(const MatchShared& shared, RowProgress& r, long wake, long need, long& known)
{
  constexpr gutil::WaitPhases bandWait{std::chrono::microseconds(20), gutil::operationWait.recheck,
                                       gutil::operationWait.crowded};
  const auto stop = [&shared] { return shared.abort.load(std::memory_order_relaxed); };
  for (const long count : {wake, need})
  {
    if (known >= count)
    {
      continue;
    }
    r.wanted.store(count, std::memory_order_relaxed);
    if (!r.signal.wait(
          bandWait, [&] { return (known = r.posts.load(std::memory_order_acquire)) >= count; }, stop))
    {
      throw PassAborted();
    }
  }
}

// Waits until every piece of a phase is finished.
void waitForPhase(MatchShared& shared, gutil::CompletionCount& phase)
{
  if (!phase.wait(&shared.abort))
  {
    throw PassAborted();
  }
}

// Columns of a path row on cache lines of their own (the row holds one
// column more than the image for that, each of pathColumnWords): the row
// before and the row after a band edge work on neighbouring columns in two
// workers. Behind the D costs of a column lies its minimum, used when the
// paths are kept unnormalised. The diagonal row holds two such rows (see
// diagonalRowColumns), for the even and the odd image rows.
class PathRow
{
  public:

    PathRow() = default;

    PathRow(AlignedCostRow& row, int D, long parities = 1)
      : words(row.getWords()), entries(D), half(row.getWidth() / parities * row.getWords()),
        data(reinterpret_cast<unsigned short*>((reinterpret_cast<std::uintptr_t>(row.column(0)) + 63u) &
                                               ~static_cast<std::uintptr_t>(63u)))
    { }

    unsigned short* column(long x, long y = 0) const { return data + (y & 1) * half + x * words; }

    long columnWords() const { return words; }

    unsigned short& minimum(long x, long y = 0) const { return column(x, y)[entries]; }

  private:

    long words = 0;
    long entries = 0;
    long half = 0;  // values of the row of one parity
    unsigned short* data = nullptr;
};

// What a row of a band keeps from column to column: its horizontal path
// (and its minimum, for unnormalised paths), its intensities and those of
// the row before it.
struct RowState
{
  long y = 0;
  unsigned short* horizontal = nullptr;
  unsigned short horizontalMinimum = 0;
  unsigned short* current = nullptr;   // intensities of row y
  unsigned short* adjacent = nullptr;  // intensities of the row before in pass order
};

// One pass over a band as a worker runs it: which image is the reference,
// the direction, whether the pass completes the sums and selects (the
// second pass of a reference image) or stores its sums for the other, the
// path rows and band edges of the reference image, and the rows' states.
struct Task
{
  int side = 0;
  bool forward = true;
  bool completing = false;
  long passBase = 0;  // offset of the progress counts in this pass
  PathRow diag, vert, anti;
  RowProgress* progress = nullptr;  // one per band, null with one worker
  CostSumRows* sums = nullptr;      // the sums of the reference image
  std::vector<RowState> rows;
  std::vector<unsigned short> intensities;
  AlignedCostRow scratch;  // horizontal paths of the rows
  long known = 0;          // count of the band before, as last read
};

template <class Ops>
class BandPass
{
  public:

    explicit BandPass(MatchShared& s)
      : shared(s), cost(*s.cost), D(s.words), width(s.cost->getWidth()), height(s.cost->getHeight()),
        bandRows(s.bandRows), minDisparity(s.minDisparity), P1(s.P1),
        apart(s.sides == 2 && s.rightSumRows != nullptr)
    {
      scratch.resize(1, D);
      zero = scratch.column(0);
      tileCosts.resize(tileColumns, D);
      runSums.resize(tileColumns, D);
      // The census cost gives the costs of a row's columns at once; a cost
      // object of another kind (or one derived from it) is asked pixel by
      // pixel.
      if (typeid(cost) == typeid(CensusMatchingCost))
      {
        census = static_cast<const CensusMatchingCost*>(&cost);
      }
      for (int d = 0; d < D; d++)
      {
        zero[d] = 0;
      }
      for (int t = 0; t < shared.sides; t++)
      {
        Task& task = tasks[t];
        task.side = t;
        task.diag = PathRow(*s.pathRows[t][0], D, 2);
        task.vert = PathRow(*s.pathRows[t][1], D);
        task.anti = PathRow(*s.pathRows[t][2], D);
        task.progress = s.bandProgress[t];
        task.sums = t == 1 && apart ? s.rightSumRows : s.costSumRows;
        task.rows.resize(static_cast<size_t>(bandRows));
        task.intensities.resize(static_cast<size_t>((bandRows + 1) * width));
        task.scratch.resize(bandRows, D);
        for (long i = 0; i < bandRows; i++)
        {
          RowState& r = task.rows[i];
          r.horizontal = task.scratch.column(i);
          r.adjacent = task.intensities.data() + i * width;
          r.current = task.intensities.data() + (i + 1) * width;
        }
      }
    }

    // The row gradients, then the phases of the passes; each phase begins
    // when every piece of the one before is finished. The left image's
    // forward pass stores its sums and its backward pass completes them.
    // With the left-right check and the right image's sums apart, the right
    // image's backward pass (storing) runs beside the left image's forward
    // pass, and its forward pass (completing) beside the left image's
    // backward pass, each pass a wavefront of its own; the rows are checked
    // once both are done. With the sums shared, the right image's backward
    // pass runs in the same bands as the left image's (it stores its sums
    // where the left pass has just read them), and its forward pass
    // completes them and checks the rows.
    void run()
    {
      // Rows in runs, so that the workers neither queue at the row count
      // nor share the cache lines of the gradients.
      for (long y0 = shared.nextGradientRow.fetch_add(gradientRun); y0 < height;
           y0 = shared.nextGradientRow.fetch_add(gradientRun))
      {
        const long y1 = std::min(height, y0 + gradientRun);
        for (long y = y0; y < y1; y++)
        {
          checkAbort(shared);
          shared.rowGradients[y] = rowGradient(y);
        }
        shared.gradientRows.add(y1 - y0);
      }
      waitForPhase(shared, shared.gradientRows);
      setPenalties();

      const int phases = shared.sides == 2 && !apart ? 3 : 2;
      for (int phase = 0; phase < phases; phase++)
      {
        // The wavefronts of the phase, each with the tasks that run in its
        // bands.
        Task* fronts[2][2];
        int tasksOf[2] = {0, 0};
        int count = 0;
        const auto front = [&](Task* a, Task* b = nullptr) {
          fronts[count][0] = a;
          fronts[count][1] = b;
          tasksOf[count++] = b != nullptr ? 2 : 1;
        };
        if (phase == 0)
        {
          front(configure(tasks[0], true, false, 0));
          if (apart)
          {
            front(configure(tasks[1], false, false, 2));
          }
        }
        else if (phase == 1)
        {
          if (apart)
          {
            front(configure(tasks[0], false, true, 1));
            front(configure(tasks[1], true, true, 3));
          }
          else if (shared.sides == 2)
          {
            front(configure(tasks[0], false, true, 1), configure(tasks[1], false, false, 2));
          }
          else
          {
            front(configure(tasks[0], false, true, 1));
          }
        }
        else
        {
          front(configure(tasks[1], true, true, 3));
        }
        // Pieces go to whichever worker is free, so that a worker the
        // system holds back delays as few bands as possible; the
        // wavefronts take turns, band by band, so that a wavefront held up
        // leaves the workers the other.
        const long pieces = count * shared.bands;
        for (long i = shared.nextBand[phase].fetch_add(1); i < pieces; i = shared.nextBand[phase].fetch_add(1))
        {
          checkAbort(shared);
          const int f = static_cast<int>(i % count);
          runBand(i / count, fronts[f], tasksOf[f]);
          shared.bandsDone[phase].add();
        }
        // The next phase may touch the rows of every band of this one.
        waitForPhase(shared, shared.bandsDone[phase]);
      }
      if (apart)
      {
        checkRows();
      }
    }

    // The left-right check of every row, rows dealt to the workers; returns
    // when all are checked.
    void checkRows()
    {
      use(tasks[1]);
      for (long y0 = shared.nextCheckRow.fetch_add(gradientRun); y0 < height;
           y0 = shared.nextCheckRow.fetch_add(gradientRun))
      {
        const long y1 = std::min(height, y0 + gradientRun);
        for (long y = y0; y < y1; y++)
        {
          checkAbort(shared);
          checkRightRow(y);
        }
        shared.checkedRows.add(y1 - y0);
      }
      waitForPhase(shared, shared.checkedRows);
    }

  private:

    // Mean gradient of row y >= 1 of the left image: the sum of the
    // horizontal and vertical intensity differences over the columns 1 ...
    // width - 1, divided by width - 1 (0 for a row of width 1).
    double rowGradient(long y)
    {
      // The two rows go through the first two intensity rows of the band
      // state, which the passes load again.
      unsigned short* above = tasks[0].intensities.data();
      unsigned short* row = tasks[0].intensities.data() + width;
      loadIntensities(0, above, y - 1);
      loadIntensities(0, row, y);
      unsigned int g = 0;
      for (long x = 1; x < width; x++)
      {
        const int i = row[x];
        const int left = row[x - 1];
        const int up = above[x];
        g += static_cast<unsigned int>(i > left ? i - left : left - i);
        g += static_cast<unsigned int>(i > up ? i - up : up - i);
      }
      return width > 1 ? static_cast<double>(g) / static_cast<double>(width - 1) : 0.0;
    }

    // P2 scaled by the mean gradient of the rows combined in row order (so
    // that it does not depend on how the rows were dealt; 0 for fewer than
    // two rows) and limited to 65535.
    void setPenalties()
    {
      double gradient = 0;
      if (height >= 2)
      {
        double sum = 0;
        for (long y = 1; y < height; y++)
        {
          sum += shared.rowGradients[y];
        }
        gradient = sum / static_cast<double>(height - 1);
      }
      if (shared.P2 * gradient > 65535.0)
      {
        gradient = 65535.0 / shared.P2;
      }
      scaledP2 = static_cast<unsigned short>(static_cast<int>(shared.P2 * gradient));
      // Census costs are bounded, so that the paths can be kept unnormalised
      // where nothing reaches 65535; other costs take the exact kernels.
      unsaturated = census != nullptr && unsaturatedPathsFit(scaledP2, censusMaxCost) &&
                    unnormalisedPathsAllowed.load(std::memory_order_relaxed);
      for (int diff = 0; diff < 256; diff++)
      {
        penaltyTable[diff] = adaptP2(0, static_cast<unsigned short>(diff), scaledP2);
      }
      // The run kernel of each side, storing or completing the sums.
      for (int s = 0; s < 2; s++)
      {
        for (int c = 0; c < 2; c++)
        {
          runKernels[s][c] = Ops::runKernel(D, unsaturated, s == 0, c == 1);
        }
      }
    }

    long rowOf(long k) const
    {
      return forward ? k : height - 1 - k;
    }

    long columnOf(long position) const
    {
      return forward ? position : width - 1 - position;
    }

    // Intensities of row y of the image of side s.
    void loadIntensities(int s, unsigned short* row, long y)
    {
      if (census != nullptr)
      {
        census->getIntensityRow(s, row, 0, width, y);
        return;
      }
      for (long x = 0; x < width; x++)
      {
        row[x] = cost.getIntensity(s, x, y);
      }
    }

    Task* configure(Task& task, bool forward, bool completing, int pass)
    {
      task.forward = forward;
      task.completing = completing;
      task.passBase = pass * (width + 2);
      return &task;
    }

    // Makes task the one that the row and pixel functions work on.
    void use(Task& task)
    {
      side = task.side;
      forward = task.forward;
      completing = task.completing;
      passBase = task.passBase;
      sums = task.sums;
      diag = task.diag;
      vert = task.vert;
      anti = task.anti;
      rows = task.rows.data();
    }

    // Band b of the tasks of a phase, tile by tile; the tasks of one phase
    // take their turns at every tile.
    void runBand(long b, Task* const* active, int count)
    {
      const long k0 = shared.bandBegin(b);
      const long n = shared.bandBegin(b + 1) - k0;
      for (int t = 0; t < count; t++)
      {
        Task& task = *active[t];
        use(task);
        task.known = 0;
        if (k0 > 0)
        {
          loadIntensities(side, rows[0].adjacent, rowOf(k0 - 1));
        }
        for (long i = 0; i < n; i++)
        {
          RowState& r = rows[i];
          r.y = rowOf(k0 + i);
          loadIntensities(side, r.current, r.y);
        }
      }

      for (long t0 = 0; t0 - (n - 1) < width; t0 += tileColumns)
      {
        for (int t = 0; t < count; t++)
        {
          Task& task = *active[t];
          use(task);
          runTile(task, b, k0, n, t0);
        }
      }

      for (int t = 0; t < count; t++)
      {
        use(*active[t]);
        if (side == 1 && completing && !apart)
        {
          for (long i = 0; i < n; i++)
          {
            checkRightRow(rows[i].y);
          }
        }
      }
    }

    // The tile from position t0 of the n rows of band b (first row k0).
    void runTile(Task& task, long b, long k0, long n, long t0)
    {
      RowProgress* before = task.progress != nullptr && b > 0 ? &task.progress[b - 1] : nullptr;
      RowProgress* mine = task.progress != nullptr && b + 1 < shared.bands ? &task.progress[b] : nullptr;
      for (long i = 0; i < n; i++)
      {
        const long begin = std::max(0l, t0 - i);
        const long end = std::min(width, t0 + tileColumns - i);
        if (begin >= end)
        {
          continue;
        }
        // Column p of a row follows column p + 1 of the row before. The
        // rows at band edges wait and publish in steps of a few columns, so
        // that the next band can follow closely.
        const bool waits = i == 0 && before != nullptr;
        const bool publishes = i == n - 1 && mine != nullptr;
        if (!waits && !publishes)
        {
          runColumns(rows[i], k0 + i, begin, end);
          continue;
        }
        for (long s = begin; s < end; s += syncColumns)
        {
          const long e = std::min(end, s + syncColumns);
          const long need = passBase + std::min(e + 1, width);
          if (waits)
          {
            if (task.known < need)
            {
              // Woken a publication early; the counts of the pass begin
              // above passBase.
              const long wake = std::max(passBase + 1, need - syncColumns);
              waitFor(shared, *before, wake, need, task.known);
            }
            // The path vectors come from the cache of the worker of the
            // band before: ask for them ahead, the next columns' too.
            prefetchPaths(s, std::min(task.known - passBase - 1, e + syncColumns));
          }
          runColumns(rows[i], k0 + i, s, e);
          if (publishes)
          {
            publish(*mine, passBase + e);
          }
        }
      }
    }

    // Asks for the path vectors that the positions begin ... end - 1 read
    // and write, to be written.
    void prefetchPaths(long begin, long end)
    {
      const long bytes = 2l * D;
      for (long p = begin; p < end; p++)
      {
        const long x = columnOf(p);
        const long a = forward ? x + 1 : x - 1;
        const char* v = reinterpret_cast<const char*>(vert.column(x));
        // The diagonal of the row before (prefetches serve the first row of
        // a band only).
        const char* g = reinterpret_cast<const char*>(diag.column(x, rows[0].y + 1));
        const char* n = a >= 0 && a < width ? reinterpret_cast<const char*>(anti.column(a)) : nullptr;
        for (long o = 0; o < bytes; o += 64)
        {
          __builtin_prefetch(v + o, 1);
          __builtin_prefetch(g + o, 1);
          if (n != nullptr)
          {
            __builtin_prefetch(n + o, 1);
          }
        }
      }
    }

    // Positions begin ... end - 1 (pass order) of row k of the pass, with
    // the costs of their columns computed first, at most a tile at a time
    // (the costs, sums and winners of a run are held for a tile).
    void runColumns(RowState& r, long k, long begin, long end)
    {
      for (long s = begin; s < end; s += tileColumns)
      {
        runTileColumns(r, k, s, std::min(end, s + tileColumns));
      }
    }

    // runColumns of at most a tile.
    void runTileColumns(RowState& r, long k, long begin, long end)
    {
      const long x0 = forward ? begin : width - end;
      const long x1 = forward ? end : width - begin;
      if (census != nullptr)
      {
        census->getCostRow(side, tileCosts.column(0), x0, x1, r.y, D, minDisparity);
      }
      else
      {
        for (long x = x0; x < x1; x++)
        {
          cost.getCosts(side, tileCosts.column(x - x0), x, r.y, D, minDisparity);
        }
      }
      if (k == 0)
      {
        for (long p = begin; p < end; p++)
        {
          const long x = columnOf(p);
          costs = tileCosts.column(x - x0);
          firstPixel(r, x);
        }
        return;
      }
      runPixels(r, x0, begin, end);
    }

    // The positions begin ... end - 1 of a row after the first of its pass
    // (at most a tile): the run kernel of this pass, with winners of the
    // paths only with the left image as reference and of the sum only
    // where it is complete; then the pixels' winners stored, or their sums
    // selected.
    void runPixels(RowState& r, long x0, long begin, long end)
    {
      PixelRun& run = pixelRun;
      run.begin = begin;
      run.end = end;
      run.width = width;
      run.forward = forward;
      run.D = D;
      run.P1 = P1;
      run.penalties = penaltyTable;
      run.scaledP2 = scaledP2;
      run.current = r.current;
      run.adjacent = r.adjacent;
      run.costs = tileCosts.column(0);
      run.costColumn = x0;
      run.horizontal = r.horizontal;
      run.horizontalMinimum = r.horizontalMinimum;
      // The diagonal of the row before lies in the row of the other parity.
      run.diagonal = diag.column(0, r.y);
      run.diagonalBefore = diag.column(0, r.y + 1);
      run.vertical = vert.column(0);
      run.antiDiagonal = anti.column(0);
      run.pathWords = diag.columnWords();
      run.zero = zero;
      AlignedCostRow& sumRow = (*sums)[r.y];
      run.sums = sumRow.column(0);
      run.sumWords = sumRow.getWords();
      run.completing = completing;
      run.completedSums = runSums.column(0);
      run.winners = runWinners;
      runKernels[side][completing ? 1 : 0](run);
      r.horizontalMinimum = run.horizontalMinimum;
      if (!completing)
      {
        if (side == 0)
        {
          storeRunWinners(r, begin, end);
        }
      }
      else if (side == 0)
      {
        selectRun(r, begin, end);
      }
      else if (shared.rightNarrowWinners != nullptr)
      {
        storeRightWinners(r, begin, end, shared.rightNarrowWinners);
      }
      else
      {
        storeRightWinners(r, begin, end, shared.rightWideWinners);
      }
    }

    // storeWinners of the path winners of the positions begin ... end - 1
    // of a run.
    void storeRunWinners(RowState& r, long begin, long end)
    {
      const long row = 4 * r.y * width;
      if (shared.narrowWinners == nullptr)
      {
        for (long p = begin; p < end; p++)
        {
          const PixelWinners& w = runWinners[p - begin];
          storeWinners(columnOf(p), r.y, w.path[0], w.path[1], w.path[2], w.path[3]);
        }
        return;
      }
      unsigned char* const winners = shared.narrowWinners + row;
      for (long p = begin; p < end; p++)
      {
        const int* const path = runWinners[p - begin].path;
        unsigned char* const out = winners + 4 * columnOf(p);
#if defined(__SSE2__)
        // The winners are below 256.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(path));
        const __m128i words = _mm_packs_epi32(v, v);
        const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(out, &bytes, 4);
#else
        for (int k = 0; k < 4; k++)
        {
          out[k] = static_cast<unsigned char>(path[k]);
        }
#endif
      }
    }

    // storeRightWinner of the sum winners of the positions begin ... end - 1
    // of a run, into the winners of the right image's rows.
    template <class T>
    void storeRightWinners(RowState& r, long begin, long end, T* winners)
    {
      T* const row = winners + 4 * r.y * width;
      for (long p = begin; p < end; p++)
      {
        row[4 * columnOf(p)] = static_cast<T>(runWinners[p - begin].sum);
      }
    }

    // Disparities of the positions begin ... end - 1 of a run of the left
    // image from their completed sums and their eight path winners.
    void selectRun(RowState& r, long begin, long end)
    {
      const long row = 4 * r.y * width;
      if (shared.narrowWinners != nullptr)
      {
        selectRun(r, begin, end, shared.narrowWinners + row);
      }
      else
      {
        selectRun(r, begin, end, shared.wideWinners + row);
      }
    }

    // selectRun with the forward path winners of the row's column x at
    // forwardWinners + 4 * x.
    template <class T>
    void selectRun(RowState& r, long begin, long end, const T* forwardWinners)
    {
      gimage::Image<float>& result = *shared.result;
      float* const disparity = result[0][r.y];
      float* const confidence = result[1][r.y];
      float* const error = result[2][r.y];
      for (long p = begin; p < end; p++)
      {
        const long x = columnOf(p);
        const PixelWinners& w = runWinners[p - begin];
        const float s = getSubPixelDisparity(runSums.column(p - begin), w.sum, w.sumMinimum, D);
        disparity[x] = static_cast<float>(minDisparity) + s;
        confidence[x] = getConfidence(static_cast<int>(s + 0.5f), forwardWinners + 4 * x, w.path);
        error[x] = 0.5f;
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
        const long i = 4 * (y * width + x);
        if (shared.narrowWinners != nullptr)
        {
          unsigned char* w = shared.narrowWinners + i;
          w[0] = static_cast<unsigned char>(h);
          w[1] = static_cast<unsigned char>(d);
          w[2] = static_cast<unsigned char>(v);
          w[3] = static_cast<unsigned char>(a);
        }
        else
        {
          unsigned short* w = shared.wideWinners + i;
          w[0] = static_cast<unsigned short>(h);
          w[1] = static_cast<unsigned short>(d);
          w[2] = static_cast<unsigned short>(v);
          w[3] = static_cast<unsigned short>(a);
        }
      }
    }

    // The winner of the right image's pixel (x, y): apart from the left
    // image's winners, or where the left image's forward winners of the
    // pixel were (the left image's backward pass has read them before the
    // right image's forward pass begins).
    void storeRightWinner(long x, long y, int i)
    {
      const long j = 4 * (y * width + x);
      if (shared.rightNarrowWinners != nullptr)
      {
        shared.rightNarrowWinners[j] = static_cast<unsigned char>(i);
      }
      else
      {
        shared.rightWideWinners[j] = static_cast<unsigned short>(i);
      }
    }

    // The left-right check of the finished left result row y against the
    // right image's winners of the row.
    void checkRightRow(long y)
    {
      const long j = 4 * y * width;
      if (shared.rightNarrowWinners != nullptr)
      {
        checkLeftRightRow(cost, *shared.result, y, shared.rightNarrowWinners + j, 4, minDisparity,
                          minDisparity + D);
      }
      else
      {
        checkLeftRightRow(cost, *shared.result, y, shared.rightWideWinners + j, 4, minDisparity, minDisparity + D);
      }
    }

    // Disparity of (x, y) from its eight-path sum S with winner i and
    // minimum m (side 0), or the winner of the right image's pixel (side 1).
    void select(RowState& r, long x, const unsigned short* S, int h, int d, int v, int a, int i, unsigned short m)
    {
      const long y = r.y;
      if (side == 0)
      {
        unsigned short winners[8] = {0, 0, 0, 0, static_cast<unsigned short>(h), static_cast<unsigned short>(d),
                                     static_cast<unsigned short>(v), static_cast<unsigned short>(a)};
        const long j = 4 * (y * width + x);
        for (int k = 0; k < 4; k++)
        {
          winners[k] = shared.narrowWinners != nullptr ? shared.narrowWinners[j + k] : shared.wideWinners[j + k];
        }
        gimage::Image<float>& result = *shared.result;
        const float s = getSubPixelDisparity(S, i, m, D);
        result[0][y][x] = static_cast<float>(minDisparity) + s;
        result[1][y][x] = getConfidence(static_cast<int>(s + 0.5f), winners);
        result[2][y][x] = 0.5f;
      }
      else
      {
        storeRightWinner(x, r.y, i);
      }
    }

    // First row of a pass: the horizontal path runs along the row, every
    // other path starts at each pixel.
    void firstRowPixel(RowState& r, long x, long from, bool accumulate, int& wh, int& wd)
    {
      unsigned short mh, md;
      if (from >= 0)
      {
        wh = extend(r.horizontal, r.horizontal, costs, D, P1, penalty(r.current[from], r.current[x]), mh);
      }
      else
      {
        wh = extend(r.horizontal, zero, costs, D, P1, 0, mh);
      }
      unsigned short* g = diag.column(x, r.y);
      wd = extend(g, zero, costs, D, P1, 0, md);
      // The vertical and anti-diagonal paths equal the diagonal one here.
      unsigned short* v = vert.column(x);
      unsigned short* a = anti.column(x);
      for (int k = 0; k < D; k++)
      {
        v[k] = g[k];
        a[k] = g[k];
      }
      Ops::normalizeSum4((*sums)[r.y].column(x), r.horizontal, mh, g, md, v, md, a, md, D, accumulate);
      // The paths are normalised here in both forms.
      r.horizontalMinimum = 0;
      diag.minimum(x, r.y) = 0;
      vert.minimum(x) = 0;
      anti.minimum(x) = 0;
    }

    // Pixel x of the first row of a pass: its sum stored, or completed and
    // selected.
    void firstPixel(RowState& r, long x)
    {
      const long from = forward ? x - 1 : (x + 1 < width ? x + 1 : -1);
      int wh, wd;
      firstRowPixel(r, x, from, completing, wh, wd);
      if (completing)
      {
        const unsigned short* S = (*sums)[r.y].column(x);
        unsigned short m;
        const int i = Ops::findMinimum(S, D, m);
        select(r, x, S, wh, wd, wd, wd, i, m);
      }
      else
      {
        storeWinners(x, r.y, wh, wd, wd, wd);
      }
    }

    MatchShared& shared;
    const MatchingCost& cost;
    const int D;
    const long width, height;
    const long bandRows;
    const int minDisparity;
    const unsigned short P1;
    unsigned short scaledP2 = 0;
    bool unsaturated = false;  // the match keeps its paths unnormalised
    const bool apart;          // the right image keeps its sums apart

    Task tasks[2];
    // The task being run (see use).
    int side = 0;
    bool forward = true;
    bool completing = false;
    long passBase = 0;
    CostSumRows* sums = nullptr;
    PathRow diag, vert, anti;
    RowState* rows = nullptr;

    AlignedCostRow scratch;
    unsigned short* zero;
    unsigned short* costs = nullptr;  // costs of the pixel being aggregated
    AlignedCostRow tileCosts;
    // Completed sums and winners of the pixels of a run.
    AlignedCostRow runSums;
    PixelWinners runWinners[tileColumns];
    PixelRun pixelRun;
    RunKernel runKernels[2][2] = {};
    const CensusMatchingCost* census = nullptr;
    unsigned short penaltyTable[256];
};

bool useAvx2()
{
  static const bool avx2 = qzimage::hasAvx2();
  return avx2 && vectorCodeAllowed.load(std::memory_order_relaxed);
}

template <class Ops>
void runMatch(MatchShared& shared)
{
  try
  {
    BandPass<Ops> pass(shared);
    pass.run();
  }
  catch (const PassAborted&)
  {
  }
  catch (...)
  {
    shared.abort.store(true);
    throw;
  }
}

}

void setAggregationBands(MatchShared& shared, long rows, int threads)
{
  shared.rows = std::max(0l, rows);
  shared.bandStarts.assign(1, 0);
  long bands = 0, ramp = 0;
  if (threads <= 1)
  {
    bands = (shared.rows + singleWorkerBandRows - 1) / singleWorkerBandRows;
  }
  else if (shared.rows > 0)
  {
    const long target = aggregationBandRows;
    const long perWorker =
      std::clamp((shared.rows + target * threads / 2) / (target * threads), 1l, aggregationBandsPerWorker);
    bands = std::min(shared.rows, perWorker * threads);
    if (perWorker == aggregationBandsPerWorker)
    {
      ramp = threads;
      bands += ramp;
    }
  }
  // Band b weighs min(b + 1, bands - b, ramp + 1) (every band the same
  // without a ramp); a band gets its share of the rows, at least one.
  const auto weight = [bands, ramp](long b) { return std::min({b + 1, bands - b, ramp + 1}); };
  long total = 0;
  for (long b = 0; b < bands; b++)
  {
    total += weight(b);
  }
  shared.bands = bands;
  shared.bandRows = 1;
  long sum = 0;
  for (long b = 0; b < bands; b++)
  {
    sum += weight(b);
    const long before = shared.bandStarts.back();
    const long end = std::clamp(shared.rows * sum / total, before + 1, shared.rows - (bands - b - 1));
    shared.bandRows = std::max(shared.bandRows, end - before);
    shared.bandStarts.push_back(end);
  }
}

namespace
{

enum class VectorForm
{
  plain,
  avx2,
  avx512
};

VectorForm vectorForm()
{
  if (!useAvx2())
  {
    return VectorForm::plain;
  }
  static const bool avx512 = hasAvx512Aggregation();
  return avx512 && avx512CodeAllowed.load(std::memory_order_relaxed) ? VectorForm::avx512 : VectorForm::avx2;
}

}

void aggregateMatch(MatchShared& shared)
{
  switch (vectorForm())
  {
  case VectorForm::plain: runMatch<ScalarOps>(shared); break;
  case VectorForm::avx2: runMatch<Avx2Ops>(shared); break;
  case VectorForm::avx512: runMatch<Avx512Ops>(shared); break;
  }
}

const char* aggregationVectorForm()
{
  switch (vectorForm())
  {
  case VectorForm::avx2: return "AVX2";
  case VectorForm::avx512: return "AVX-512";
  default: return "plain";
  }
}

AggregationForm aggregationForm(int D)
{
  // The run that stores the sums with the path winners, as every pass of a
  // match chooses it.
  RunKernel kernel = nullptr;
  switch (vectorForm())
  {
  case VectorForm::plain: return AggregationForm::plain;
  case VectorForm::avx2: kernel = Avx2Ops::runKernel(D, true, true, false); break;
  case VectorForm::avx512: kernel = Avx512Ops::runKernel(D, true, true, false); break;
  }
  return kernel == genericRunKernelAvx2(true, true, false) ? AggregationForm::vectorAnyCount
                                                             : AggregationForm::vectorUnrolled;
}

void setVectorCodeAllowed(bool allowed)
{
  vectorCodeAllowed.store(allowed);
}

void setAvx512CodeAllowed(bool allowed)
{
  avx512CodeAllowed.store(allowed, std::memory_order_relaxed);
}

void setUnnormalisedPathsAllowed(bool allowed)
{
  unnormalisedPathsAllowed.store(allowed);
}

}
