// Hole filling on all worker threads, repeated, against one thread.
#include <qzstereo/disparity/disparityholes.h>

#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

TEST(FillDisparityHolesStress, ThreadedFillingAgreesWithOneThread)
{
  // Many short holes, so that bands often have to run again.
  std::mt19937 random(7);
  const long w = 203, h = 389;
  gimage::Image<float> input(w, h, 3);
  for (long i = 0; i < w * h; i++)
  {
    // About 45 percent holes. Valid disparities are 0 to 3, so a pair such as 0 and 3 exceeds the
    // largest difference of 2 and fills nothing.
    const bool hole = random() % 100 < 45;
    (&input[0][0][0])[i] = hole ? std::numeric_limits<float>::infinity() : static_cast<float>(random() % 4);
    (&input[1][0][0])[i] = static_cast<float>(random() % 9) * 0.125f;
    (&input[2][0][0])[i] = static_cast<float>(random() % 5) * 0.5f;
  }
  gimage::Image<float> one = input;
  gutil::Thread::setMaxThreads(1);
  const bool filled = qzstereo::fillDisparityHoles(one);
  // Without a filled hole, the comparisons below would only match untouched copies.
  ASSERT_TRUE(filled);
  gutil::Thread::setMaxThreads(0);
  for (long rows : {1L, 7L, 40L})
  {
    for (int workers : {3, 15})
    {
      // Worker timing can differ between runs, so each setting is repeated from the same input.
      for (int round = 0; round < 5; round++)
      {
        gimage::Image<float> many = input;
        ASSERT_EQ(filled, qzstereo::fillDisparityHoles(many, rows, workers));
        // Compares disparity, confidence and error in one block, which relies on the three planes
        // lying one after another in memory.
        ASSERT_EQ(0, std::memcmp(&one[0][0][0], &many[0][0][0], sizeof(float) * w * h * 3))
          << "band rows " << rows << " workers " << workers << " round " << round;
      }
    }
  }
  gutil::Thread::setMaxThreads(0);
}
