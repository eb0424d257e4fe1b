// Census transform on all worker threads, repeated, against one thread.
#include <qzimage/census/census.h>

#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

TEST(CensusStress, ThreadedPassesAgreeWithOneThread)
{
  std::mt19937 random(5);
  gimage::Image<unsigned short> image(97, 61, 1);
  for (long i = 0; i < 97 * 61; i++)
  {
    (&image[0][0][0])[i] = static_cast<unsigned short>(random() % 7);
  }
  gimage::Image<unsigned int> one, many;
  gutil::Thread::setMaxThreads(1);
  qzimage::censusTransform(one, image);
  gutil::Thread::setMaxThreads(0);
  for (int round = 0; round < 10; round++)
  {
    qzimage::censusTransform(many, image);
    ASSERT_EQ(0, std::memcmp(&one[0][0][0], &many[0][0][0], sizeof(unsigned int) * 97 * 61)) << round;
  }
}
