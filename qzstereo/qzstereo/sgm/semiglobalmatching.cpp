#include <qzstereo/sgm/semiglobalmatching.h>
#include <qzstereo/disparity/disparity_check.h>
#include <qzstereo/disparity/disparityholes.h>
#include <qzstereo/match/matchresult.h>
#include <qzstereo/sgmgpu/semiglobalmatching_gpu.h>
#include <qzstereo/sgm/sgmaggregate.h>
#include <qzstereo/sgm/sgmshared.h>

#include <qzimage/gpu/gpu.h>
#include <qzimage/segmentation/smallregions.h>

#include <gutil/completioncount.h>
#include <gutil/exception.h>
#include <gutil/machineload.h>
#include <gutil/thread.h>
#include <gutil/workerbudget.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace qzstereo
{

namespace
{

// Worker threads of the budget from which the right image keeps its sums
// apart.
constexpr int apartThreads = 10;

// Workers a match asks for on `units` processing units while `others`
// threads of other processes are runnable on them: all of them on a small
// machine, two thirds on a larger one, where more workers add processor
// time without shortening the match. Where the others leave processors
// free, the match keeps to those (yet a few workers), since a worker that
// waits for a processor holds up every band behind its own; where the
// others crowd the processors on their own, the processors are shared by
// thread and a match on fewer workers only gets fewer of them.
int matchWorkers(int units, double others)
{
  const int most = units <= 8 ? units : std::max(8, 2 * units / 3);
  if (others >= units)
  {
    return most;
  }
  const int fewest = std::min(most, std::max(2, units / 4));
  return std::clamp(units - static_cast<int>(others + 0.5), fewest, most);
}

// A whole match on the worker threads, every item one worker: the cost
// object's preparation when it can be shared, all passes, then the hole
// filling and the speckle removal. Each step begins when every worker has
// finished the one before (a band of the speckle removal when the holes of
// its rows are filled); a worker that fails stops the others.
class MatchOnWorkers : public gutil::ParallelFunction, private qzimage::RowsReady
{
  public:

    // pieces: the cost object's preparation to share (none for 0).
    MatchOnWorkers(MatchShared& s, MatchingCost& c, long pieces, HoleFilling& h, qzimage::SmallRegionRemoval* r)
      : shared(s), preparing(pieces > 0 ? &c : nullptr), holes(h), speckles(r)
    {
      prepared.reset(pieces);
    }

    void run(long first, long last, long step) override
    {
      for (long worker = first; worker <= last; worker += step)
      {
        try
        {
          runWorker();
        }
        catch (...)
        {
          shared.abort.store(true);
          throw;
        }
      }
    }

  private:

    void runWorker()
    {
      if (preparing != nullptr)
      {
        prepared.add(preparing->prepareShare());
        if (!prepared.wait(&shared.abort))
        {
          return;
        }
      }
      aggregateMatch(shared);
      if (shared.abort.load() || !holes.fill(&shared.abort))
      {
        return;
      }
      // A band of the speckle removal begins as soon as the hole filling of
      // its rows is final.
      if (speckles != nullptr)
      {
        speckles->work(&shared.abort, this);
      }
    }

    bool waitForRows(long lastRow) override
    {
      return holes.waitForRows(lastRow, &shared.abort);
    }

    MatchShared& shared;
    MatchingCost* preparing;
    gutil::CompletionCount prepared;
    HoleFilling& holes;
    qzimage::SmallRegionRemoval* speckles;
};

}

SemiGlobalMatching::SemiGlobalMatching(unsigned short p1, unsigned short p2)
  : P1(p1), P2(p2), maxPixels(0), maxMemory(0)
{
  std::string description;
  if (qzimage::checkGPU())
  {
    gpu = createGPUMatcher(P1, P2, description);
  }
  if (!gpu)
  {
    description = "CPU (" + std::to_string(gutil::Thread::getMaxThreads()) + " threads)";
  }
  std::strncpy(architecture, description.c_str(), sizeof(architecture) - 1);
  architecture[sizeof(architecture) - 1] = '\0';
}

SemiGlobalMatching::~SemiGlobalMatching() = default;

void SemiGlobalMatching::setLimits(unsigned long pixels, unsigned long memory, bool preallocate)
{
  maxPixels = pixels;
  maxMemory = memory;
  if (gpu)
  {
    gpu->setLimits(pixels, memory, preallocate);
  }
}

long SemiGlobalMatching::getDisparityWords(long disparityCount)
{
  return (disparityCount + 15) & ~15l;
}

unsigned long long SemiGlobalMatching::getRequiredMemory(long width, long height, long words, int threads)
{
  const double w = static_cast<double>(width);
  const double h = static_cast<double>(height);
  const double D = static_cast<double>(words);
  const double row = 2.0 * w * D + 71.0;
  double total = h * row + 32.0;
  total += 3.0 * row;
  total += 64.0 + 8.0 * h;
  total += static_cast<double>(threads) * (6.0 * D + 71.0);
  total += 8.0 * w * h;
  return static_cast<unsigned long long>(total);
}

int SemiGlobalMatching::getMaximumDisparityRange(long width, long height)
{
  if (gpu)
  {
    return gpu->getMaximumDisparityRange(width, height);
  }

  const unsigned long pixels = static_cast<unsigned long>(width) * static_cast<unsigned long>(height);
  if (maxPixels != 0 && maxPixels < pixels)
  {
    return 0;
  }
  if (maxMemory == 0)
  {
    return INT_MAX;
  }
  if (pixels == 0)
  {
    return 0;
  }
  const unsigned long quotient = maxMemory / pixels;
  const long H = quotient > static_cast<unsigned long>(INT_MAX) ? INT_MAX : static_cast<long>(quotient);
  if (H <= 1)
  {
    return 0;
  }

  const int threads = gutil::Thread::getMaxThreads();
  auto fits = [&](long c) {
    return getRequiredMemory(width, height, getDisparityWords(c), threads) <= maxMemory;
  };
  long lo = 0, hi = H;
  for (;;)
  {
    const long mid = (lo + hi) / 2;
    if (!fits(mid))
    {
      if (lo + 1 >= mid)
      {
        return static_cast<int>(lo);
      }
      hi = mid;
    }
    else
    {
      if (mid + 1 >= hi)
      {
        return static_cast<int>(mid);
      }
      lo = mid;
    }
  }
}

void SemiGlobalMatching::freeTmp()
{
  diagonalPathRow.resize(0, 0);
  verticalPathRow.resize(0, 0);
  antiDiagonalPathRow.resize(0, 0);
  for (AlignedCostRow& row : rightPathRows)
  {
    row.resize(0, 0);
  }
  costSumRows.release();
  rightSumRows.release();
  rightWinners.setSize(0, 0, 0);
  if (gpu)
  {
    gpu->freeTmp();
  }
}

void SemiGlobalMatching::match(gimage::Image<float>& result, MatchingCost& cost, int minDisparity, int disparityCount,
                               bool leftRightCheck, int minSegmentSize, int keepBuffers, int smoothIterations)
{
  const long w = cost.getWidth();
  const long h = cost.getHeight();
  result.setSize(w, h, 3);
  if (disparityCount == 0)
  {
    setEmptyMatch(result, w, h);
    return;
  }
  if (gpu)
  {
    gpu->match(result, cost, minDisparity, disparityCount, leftRightCheck, minSegmentSize, keepBuffers,
               smoothIterations);
    return;
  }
  if (disparityCount < 0 || disparityCount > 65536)
  {
    throw gutil::InvalidArgumentException("Disparity count " + std::to_string(disparityCount) +
                                          " is outside 0 ... 65536");
  }

  const int D = static_cast<int>(getDisparityWords(disparityCount));

  const unsigned long pixels = static_cast<unsigned long>(w) * static_cast<unsigned long>(h);
  if (maxPixels != 0 && pixels > maxPixels)
  {
    throw qzimage::GPUMemoryAllocationException("Image size " + std::to_string(pixels) + " pixels is over limit of " +
                                                std::to_string(maxPixels) + " pixels");
  }
  const int threads = gutil::Thread::getMaxThreads();
  const unsigned long long total = getRequiredMemory(w, h, D, threads);
  if (maxMemory != 0 && total > maxMemory)
  {
    throw qzimage::GPUMemoryAllocationException("Required memory size of " + std::to_string(total) +
                                                " bytes is higher than limit of " + std::to_string(maxMemory) +
                                                " bytes");
  }

  // The workers prepare the costs when the cost object lets them.
  const long preparePieces = cost.beginPrepare();
  if (preparePieces == 0)
  {
    cost.prepare();
  }

  if (!costSumRows.hasSize(w, h, D))
  {
    // One column more than the image, so that the columns can start on
    // cache lines.
    diagonalPathRow.resize(diagonalRowColumns(w), pathColumnWords(D));
    verticalPathRow.resize(w + 1, pathColumnWords(D));
    antiDiagonalPathRow.resize(w + 1, pathColumnWords(D));
    costSumRows.resize(w, h, D);
  }
  // The right image's path rows only with the left-right check, and its
  // own sums and winners where the memory limit leaves room for them.
  for (int k = 0; k < 3; k++)
  {
    if (leftRightCheck)
    {
      rightPathRows[k].resize(k == 0 ? diagonalRowColumns(w) : w + 1, pathColumnWords(D));
    }
  }
  // The right image's sums apart cost a pass of memory traffic more: they
  // pay where the match may run on workers enough that the waits of one
  // wavefront, not the memory, bound it.
  const unsigned long long apartBytes = 2ull * static_cast<unsigned long long>(pixels) * D + 8ull * pixels;
  const bool apart = leftRightCheck && w > 0 && h > 0 && threads >= apartThreads &&
                     (maxMemory == 0 || total + apartBytes <= maxMemory);
  if (apart)
  {
    if (!rightSumRows.hasSize(w, h, D))
    {
      rightSumRows.resize(w, h, D);
    }
    rightWinners.setSize(4 * w, h, 1);
  }
  if (D <= 256)
  {
    wideWinners.setSize(0, 0, 0);
    regionParents.resize(static_cast<size_t>(w * h));
  }
  else
  {
    wideWinners.setSize(4 * w, h, 1);
  }

  MatchShared shared;
  shared.cost = &cost;
  shared.result = &result;
  shared.minDisparity = minDisparity;
  shared.words = D;
  shared.P1 = P1;
  shared.P2 = P2;
  shared.pathRows[0][0] = &diagonalPathRow;
  shared.pathRows[0][1] = &verticalPathRow;
  shared.pathRows[0][2] = &antiDiagonalPathRow;
  for (int k = 0; k < 3; k++)
  {
    shared.pathRows[1][k] = &rightPathRows[k];
  }
  shared.costSumRows = &costSumRows;
  if (w > 0 && h > 0)
  {
    if (D <= 256)
    {
      shared.narrowWinners = reinterpret_cast<unsigned char*>(regionParents.data());
    }
    else
    {
      shared.wideWinners = &wideWinners[0][0][0];
    }
  }
  shared.rightNarrowWinners = shared.narrowWinners;
  shared.rightWideWinners = shared.wideWinners;
  if (apart)
  {
    shared.rightSumRows = &rightSumRows;
    if (D <= 256)
    {
      shared.rightNarrowWinners = reinterpret_cast<unsigned char*>(&rightWinners[0][0][0]);
    }
    else
    {
      shared.rightWideWinners = &rightWinners[0][0][0];
    }
  }

  std::vector<double> rowGradients(static_cast<size_t>(h), 0.0);
  shared.rowGradients = rowGradients.data();
  shared.sides = leftRightCheck ? 2 : 1;

  // The match comes first among the operations that share the worker
  // budget; its bands are cut for the workers it is granted, those of each
  // of two wavefronts for half of them. Bands wait for each other only when
  // they run on several workers.
  const int fronts = apart ? 2 : 1;
  // The calling thread and the threads of other operations run now.
  const double others = gutil::otherRunnableThreads(1 + gutil::WorkerGrant::held());
  const gutil::WorkerGrant grant(matchWorkers(threads, others), gutil::WorkerRole::lead);
  setAggregationBands(shared, h, (grant.count() + fronts - 1) / fronts);
  const int workers = std::min(grant.count(), gutil::Thread::getWorkerCount(0, fronts * shared.bands - 1));
  std::unique_ptr<RowProgress[]> progress[2];
  if (workers > 1)
  {
    for (int side = 0; side < shared.sides; side++)
    {
      progress[side].reset(new RowProgress[static_cast<size_t>(shared.bands)]);
      shared.bandProgress[side] = progress[side].get();
    }
  }
  shared.gradientRows.reset(h >= 2 ? h - 1 : 0);
  shared.checkedRows.reset(h);
  // A band of each wavefront of a phase.
  for (gutil::CompletionCount& phase : shared.bandsDone)
  {
    phase.reset(fronts * shared.bands);
  }
  HoleFilling holes(result, HoleFilling::bandRowsFor(h, workers));
  std::unique_ptr<qzimage::SmallRegionRemoval> speckles;
  if (minSegmentSize > 0 && w > 0 && h > 0)
  {
    speckles.reset(new qzimage::SmallRegionRemoval(result, 1.0f, static_cast<unsigned int>(minSegmentSize),
                                                   regionParents, workers));
  }
  MatchOnWorkers run(shared, cost, preparePieces, holes, speckles.get());
  gutil::Thread::runParallel(run, 0, workers - 1, &grant);

  smoothing.smooth(result, smoothIterations);
}

void SemiGlobalMatching::smoothDisparity(gimage::Image<float>& result, int smoothIterations)
{
  requireMatchResult(result, "SemiGlobalMatching::smoothDisparity()");
  if (gpu)
  {
    gpu->smoothDisparity(result, smoothIterations);
    return;
  }
  smoothing.smooth(result, smoothIterations);
}

void SemiGlobalMatching::setParameter(unsigned short p1, unsigned short p2)
{
  P1 = p1;
  P2 = p2;
  if (gpu)
  {
    setGPUParameter(*gpu, p1, p2);
  }
}

void SemiGlobalMatching::setSmoothingThreshold(float threshold)
{
  smoothing.setThreshold(threshold);
  if (gpu)
  {
    setGPUSmoothingThreshold(*gpu, threshold);
  }
}

}
