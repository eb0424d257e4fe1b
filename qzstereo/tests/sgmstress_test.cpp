// Worker threads of the matcher: repeated matches on many threads, and a
// cost object that fails inside a pass or while the workers prepare it.
#include "sgmtesthelpers.h"

#include <qzstereo/sgm/semiglobalmatching.h>

#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

// Census cost whose shared preparation fails on the first worker to take a
// share, after the others may have started theirs.
class FailingPreparation : public qzstereo::CensusMatchingCost
{
  public:

    long prepareShare() override
    {
      if (shares.fetch_add(1) == 0)
      {
        throw std::runtime_error("preparation failure");
      }
      return qzstereo::CensusMatchingCost::prepareShare();
    }

    std::atomic<int> shares{0};
};

// The larger pair has enough rows for several bands of every step after the
// passes (hole filling and speckle removal run on the match's workers).
TEST(SemiGlobalMatchingStress, RepeatedMatchesAgree)
{
  sgmtest::ThreadCount keep;
  const struct
  {
    long w, h;
    int shift, minSegment, runs;
  } cases[] = {{48, 40, 6, 4, 12}, {150, 230, 9, 30, 4}};
  for (const auto& c : cases)
  {
    const gimage::Image<unsigned char> left = sgmtest::randomDots(c.w, c.h, 3);
    const gimage::Image<unsigned char> right = sgmtest::shiftedRight(left, c.shift, 4);
    qzstereo::CensusMatchingCost cost;
    cost.setImages(left, right);

    gutil::Thread::setMaxThreads(1);
    gimage::Image<float> reference;
    qzstereo::SemiGlobalMatching(28, 29).match(reference, cost, 0, 32, true, c.minSegment, 0, 0);

    gutil::Thread::setMaxThreads(8);
    qzstereo::SemiGlobalMatching sgm(28, 29);
    for (int i = 0; i < c.runs; i++)
    {
      gimage::Image<float> r;
      sgm.match(r, cost, 0, 32, true, c.minSegment, 0, 0);
      ASSERT_EQ(std::memcmp(r[0][0], reference[0][0], sizeof(float) * c.w * c.h * 3), 0)
        << c.w << "x" << c.h << " run " << i;
    }
  }
}

// Sizes with one band or a few, bands of one row, fewer rows than workers
// and images narrower than a tile, on 2 ... 15 workers: the schedule's
// band edges and phase changes in many arrangements, against one worker.
TEST(SemiGlobalMatchingStress, OddSizesOnAnyWorkerCountAgreeWithOneWorker)
{
  sgmtest::ThreadCount keep;
  const struct
  {
    long w, h;
  } sizes[] = {{1, 1}, {2, 7}, {19, 3}, {37, 23}, {61, 9}, {9, 61}, {100, 2}, {129, 17}, {23, 130}};
  for (const auto& size : sizes)
  {
    const unsigned int seed = static_cast<unsigned int>(size.w * 31 + size.h);
    const gimage::Image<unsigned char> left = sgmtest::randomDots(size.w, size.h, seed);
    const gimage::Image<unsigned char> right = sgmtest::shiftedRight(left, 3, seed + 1);
    qzstereo::CensusMatchingCost cost;
    cost.setImages(left, right);
    gutil::Thread::setMaxThreads(1);
    gimage::Image<float> reference;
    qzstereo::SemiGlobalMatching(28, 29).match(reference, cost, -2, 32, true, 4, 0, 0);
    for (int threads : {2, 3, 4, 7, 15})
    {
      gutil::Thread::setMaxThreads(threads);
      gimage::Image<float> r;
      qzstereo::SemiGlobalMatching(28, 29).match(r, cost, -2, 32, true, 4, 0, 0);
      ASSERT_EQ(std::memcmp(r[0][0], reference[0][0], sizeof(float) * size.w * size.h * 3), 0)
        << size.w << "x" << size.h << ", " << threads << " threads";
    }
  }
}

// Matches in several threads at once, each on every processing unit: far
// more workers than processors wait for each other at band edges and
// between phases, and every match still agrees with one worker.
TEST(SemiGlobalMatchingStress, MatchesWithMoreWorkersThanProcessorsAgree)
{
  sgmtest::ThreadCount keep;
  const gimage::Image<unsigned char> left = sgmtest::randomDots(100, 120, 11);
  const gimage::Image<unsigned char> right = sgmtest::shiftedRight(left, 5, 12);
  qzstereo::CensusMatchingCost reference;
  reference.setImages(left, right);
  gutil::Thread::setMaxThreads(1);
  gimage::Image<float> expected;
  qzstereo::SemiGlobalMatching(28, 29).match(expected, reference, 0, 32, true, 12, 0, 0);

  gutil::Thread::setMaxThreads(0);
  constexpr int callers = 4;
  constexpr int rounds = 2;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < callers; t++)
  {
    threads.emplace_back([&] {
      qzstereo::CensusMatchingCost cost;
      cost.setImages(left, right);
      qzstereo::SemiGlobalMatching sgm(28, 29);
      for (int i = 0; i < rounds; i++)
      {
        gimage::Image<float> r;
        sgm.match(r, cost, 0, 32, true, 12, 0, 0);
        if (std::memcmp(r[0][0], expected[0][0], sizeof(float) * left.getWidth() * left.getHeight() * 3) != 0)
        {
          mismatches++;
        }
      }
    });
  }
  for (std::thread& t : threads)
  {
    t.join();
  }
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(SemiGlobalMatchingStress, FailingPreparationReleasesTheOthers)
{
  sgmtest::ThreadCount keep;
  gutil::Thread::setMaxThreads(6);
  const gimage::Image<unsigned char> left = sgmtest::randomDots(40, 60, 5);
  const gimage::Image<unsigned char> right = sgmtest::shiftedRight(left, 3, 6);
  for (int round = 0; round < 4; round++)
  {
    FailingPreparation cost;
    cost.setImages(left, right);
    qzstereo::SemiGlobalMatching sgm(28, 29);
    gimage::Image<float> r;
    EXPECT_THROW(sgm.match(r, cost, 0, 16, true, 5, 0, 0), std::runtime_error) << "round " << round;
    EXPECT_NO_THROW(sgm.match(r, cost, 0, 16, true, 5, 0, 0));
  }
}

TEST(SemiGlobalMatchingStress, FailingWorkerReleasesTheOthers)
{
  sgmtest::ThreadCount keep;
  gutil::Thread::setMaxThreads(6);
  const gimage::Image<unsigned char> left = sgmtest::randomDots(40, 30, 5);
  const gimage::Image<unsigned char> right = sgmtest::shiftedRight(left, 3, 6);
  for (long row : {0L, 1L, 7L, 29L})
  {
    sgmtest::ProbeCost cost;
    cost.setImages(left, right);
    cost.throwAtRow = row;
    qzstereo::SemiGlobalMatching sgm(28, 29);
    gimage::Image<float> r;
    EXPECT_THROW(sgm.match(r, cost, 0, 16, true, 0, 0, 0), std::runtime_error) << "row " << row;

    // The matcher is usable afterwards.
    cost.throwAtRow = -1;
    EXPECT_NO_THROW(sgm.match(r, cost, 0, 16, true, 0, 0, 0));
  }
}

}
