// Worker threads of the matcher: repeated matches on many threads, and a
// cost object that fails inside a pass or while the workers prepare it.
#include "sgmtesthelpers.h"

#include <qzstereo/sgm/semiglobalmatching.h>

#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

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

TEST(SemiGlobalMatchingStress, RepeatedMatchesAgree)
{
  sgmtest::ThreadCount keep;
  const gimage::Image<unsigned char> left = sgmtest::randomDots(48, 40, 3);
  const gimage::Image<unsigned char> right = sgmtest::shiftedRight(left, 6, 4);
  qzstereo::CensusMatchingCost cost;
  cost.setImages(left, right);

  gutil::Thread::setMaxThreads(1);
  gimage::Image<float> reference;
  qzstereo::SemiGlobalMatching(28, 29).match(reference, cost, 0, 32, true, 4, 0, 0);

  gutil::Thread::setMaxThreads(8);
  qzstereo::SemiGlobalMatching sgm(28, 29);
  for (int i = 0; i < 12; i++)
  {
    gimage::Image<float> r;
    sgm.match(r, cost, 0, 32, true, 4, 0, 0);
    ASSERT_EQ(std::memcmp(r[0][0], reference[0][0], sizeof(float) * 48 * 40 * 3), 0) << "run " << i;
  }
}

// Enough rows for several bands of every step after the passes (hole
// filling and speckle removal run on the match's workers).
TEST(SemiGlobalMatchingStress, RepeatedLargerMatchesWithSpecklesAgree)
{
  sgmtest::ThreadCount keep;
  const gimage::Image<unsigned char> left = sgmtest::randomDots(150, 230, 7);
  const gimage::Image<unsigned char> right = sgmtest::shiftedRight(left, 9, 8);
  qzstereo::CensusMatchingCost cost;
  cost.setImages(left, right);

  gutil::Thread::setMaxThreads(1);
  gimage::Image<float> reference;
  qzstereo::SemiGlobalMatching(28, 29).match(reference, cost, 0, 32, true, 30, 0, 0);

  gutil::Thread::setMaxThreads(8);
  qzstereo::SemiGlobalMatching sgm(28, 29);
  for (int i = 0; i < 4; i++)
  {
    gimage::Image<float> r;
    sgm.match(r, cost, 0, 32, true, 30, 0, 0);
    ASSERT_EQ(std::memcmp(r[0][0], reference[0][0], sizeof(float) * 150 * 230 * 3), 0) << "run " << i;
  }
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
