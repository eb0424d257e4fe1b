// Census transform and census matching cost of one 1280 x 960 pair, with one
// worker thread and with all of them: the cost pixel by pixel and in the
// runs of 16 columns the matcher asks for, both images as reference.
//   bench_census [repetitions] [disparities]
#include "benchtiming.h"
#include <qzstereo/cost/censuscostrun.h>
#include <qzstereo/cost/censusmatchingcost.h>

#include <qzimage/census/census.h>

#include <gutil/thread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{

// Times the census transform and the census matching cost on one pair of random images, first with
// one thread and then with the thread maximum read at the start. CostRows and CostRuns are the row
// jobs that runParallel spreads over the threads, and both read the one cost object, which main
// gives its images and prepares before any timing. The scalar loops at the end run on the calling
// thread and reuse the census image that the earlier transforms filled.
constexpr long width = 1280;
constexpr long height = 960;

// All costs of the left image over the disparity run, row by row.
class CostRows : public gutil::ParallelFunction
{
  public:

    CostRows(const qzstereo::MatchingCost& c, int d) : cost(c), disparities(d)
    { }

    // The row range includes last, which is why callers pass height - 1. The buffer is local to
    // the call, so calls running at the same time never write to the same costs.
    void run(long first, long last, long step) override
    {
      std::vector<unsigned short> costs(disparities);
      for (long y = first; y <= last; y += step)
      {
        for (long x = 0; x < width; x++)
        {
          cost.getCosts(0, costs.data(), x, y, disparities, 0);
        }
      }
    }

  private:

    const qzstereo::MatchingCost& cost;
    int disparities;
};

// Cost rows of both images as reference in runs of 16 columns.
class CostRuns : public gutil::ParallelFunction
{
  public:

    CostRuns(const qzstereo::CensusMatchingCost& c, int d) : cost(c), disparities(d)
    { }

    void run(long first, long last, long step) override
    {
      // Room for a full run: 16 columns times the disparities, 2048 values at the default 128.
      std::vector<unsigned short> costs(16 * disparities);
      for (long y = first; y <= last; y += step)
      {
        for (int side = 0; side <= 1; side++)
        {
          for (long x = 0; x < width; x += 16)
          {
            // The end column is capped at the image width. At 1280 columns a row splits into
            // exactly 80 runs, so the cap matters only if the width stops being a multiple of 16.
            cost.getCostRow(side, costs.data(), x, std::min(width, x + 16), y, disparities, 0);
          }
        }
      }
    }

  private:

    const qzstereo::CensusMatchingCost& cost;
    int disparities;
};

}

int main(int argc, char** argv)
{
  // Text that is not a number gives 0 from atoi, which is raised to 1 here.
  const int repetitions = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
  const int disparities = std::max(1, argc > 2 ? std::atoi(argv[2]) : 128);

  // The fixed seed gives the same images on every run, so timings can be compared.
  std::mt19937 random(1);
  gimage::Image<unsigned char> left(width, height, 1), right(width, height, 1);
  for (long i = 0; i < width * height; i++)
  {
    (&left[0][0][0])[i] = static_cast<unsigned char>(random());
    (&right[0][0][0])[i] = static_cast<unsigned char>(random());
  }
  qzstereo::CensusMatchingCost cost;
  cost.setImages(left, right);
  cost.prepare();

  gimage::Image<unsigned short> image(width, height, 1);
  std::copy(&left[0][0][0], &left[0][0][0] + width * height, &image[0][0][0]);
  gimage::Image<unsigned int> census(width, height, 1);

  // Read before the loop below changes the limit.
  const int all = gutil::Thread::getMaxThreads();
  std::printf("%ld x %ld pair, %d disparities, AVX2 %s, median of %d runs\n", width, height, disparities,
              qzimage::hasAvx2() ? "yes" : "no", repetitions);

  for (int threads : {1, all})
  {
    gutil::Thread::setMaxThreads(threads);
    // Transforms the same image twice, to stand for the two images of a pair.
    const double transform = qzbench::median(false, repetitions, [&] {
      qzimage::censusTransform(census, image);
      qzimage::censusTransform(census, image);
    });
    gimage::Image<unsigned int> census2;
    const double transform8 =
      qzbench::median(false, repetitions, [&] { qzimage::censusTransform(census, left, census2, right); });
    CostRows rows(cost, disparities);
    const double costs = qzbench::median(false, repetitions, [&] { gutil::Thread::runParallel(rows, 0, height - 1); });
    CostRuns runs(cost, disparities);
    const double rowCosts =
      qzbench::median(false, repetitions, [&] { gutil::Thread::runParallel(runs, 0, height - 1); });
    std::printf("threads %2d: census transform of the pair %8.2f ms (8 bits %8.2f ms), census cost of the left "
                "image %8.2f ms, cost runs of both images %8.2f ms\n",
                threads, transform, transform8, costs, rowCosts);
  }

  gutil::Thread::setMaxThreads(1);
  const double scalarRows = qzbench::median(false, repetitions, [&] {
    // Leaves out three rows at the top and at the bottom, so 954 of the 960 are transformed.
    for (long y = 3; y <= height - 4; y++)
    {
      qzimage::censusInsideRowScalar(&census[0][0][0], &image[0][0][0], width, y);
    }
  });
  std::vector<unsigned short> run(disparities);
  const unsigned int* codes = &census[0][0][0];
  const double scalarCost = qzbench::median(false, repetitions, [&] {
    // Starting at disparities keeps that many codes in front of the first position. The image is
    // treated as one long line, so runs near the start of a row reach into the row above.
    for (long i = disparities; i < width * height; i++)
    {
      qzstereo::censusCostRunScalar(run.data(), codes[i], codes + i, disparities, -1);
    }
  });
  std::printf("scalar paths, 1 thread: inside rows of one image %8.2f ms, cost runs of one image %8.2f ms\n",
              scalarRows, scalarCost);
  return 0;
}
