// Census transform and speckle removal on all worker threads, repeated,
// against one thread.
#include <qzimage/census/census.h>
#include <qzimage/segmentation/smallregions.h>

#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

TEST(CensusStress, ThreadedPassesAgreeWithOneThread)
{
  // A fixed seed, so that a failure can be repeated with the same image.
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
    // Codes are compared bit by bit over the whole image, border included; the round is printed to
    // tell a constant error from an occasional one.
    ASSERT_EQ(0, std::memcmp(&one[0][0][0], &many[0][0][0], sizeof(unsigned int) * 97 * 61)) << round;
  }
}

// Images large enough for several workers, 8 and 16 bits.
TEST(CensusStress, LargeImagesOnSeveralWorkersAgreeWithOneThread)
{
  std::mt19937 random(9);
  // 997517 pixels. Both sides are prime, so neither rows nor columns divide evenly among several
  // workers.
  const long w = 1021, h = 977;
  gimage::Image<unsigned short> image(w, h, 1);
  gimage::Image<unsigned char> image8(w, h, 1);
  for (long i = 0; i < w * h; i++)
  {
    (&image[0][0][0])[i] = static_cast<unsigned short>(random() % 5);
    (&image8[0][0][0])[i] = static_cast<unsigned char>(random() % 5);
  }
  // Separate results for both pixel types, since each is compared with its own single-threaded
  // run.
  gimage::Image<unsigned int> one, many, one8, many8;
  gutil::Thread::setMaxThreads(1);
  qzimage::censusTransform(one, image);
  qzimage::censusTransform(one8, image8);
  gutil::Thread::setMaxThreads(0);
  for (int round = 0; round < 4; round++)
  {
    qzimage::censusTransform(many, image);
    qzimage::censusTransform(many8, image8);
    ASSERT_EQ(0, std::memcmp(&one[0][0][0], &many[0][0][0], sizeof(unsigned int) * w * h)) << round;
    ASSERT_EQ(0, std::memcmp(&one8[0][0][0], &many8[0][0][0], sizeof(unsigned int) * w * h)) << round;
  }
}

TEST(SmallRegionsStress, ThreadedRemovalAgreesWithOneThread)
{
  std::mt19937 random(6);
  // Plane 0 is followed by two more, and all three are filled and compared. The values are
  // multiples of 0.75 up to 2.25: neighbours one step apart differ by less than the 1.0 passed
  // below, those two steps apart by more.
  gimage::Image<float> input(113, 157, 3);
  for (long i = 0; i < 113 * 157 * 3; i++)
  {
    (&input[0][0][0])[i] = static_cast<float>(random() % 4) * 0.75f;
  }
  // The same vector goes into every call, so results must not depend on what an earlier call left
  // in it.
  std::vector<unsigned int> parents;
  gimage::Image<float> one = input;
  gutil::Thread::setMaxThreads(1);
  qzimage::invalidateSmallRegions(one, 1.0f, 6, parents);
  gutil::Thread::setMaxThreads(0);
  for (int round = 0; round < 10; round++)
  {
    // The removal works in place, so each round needs a fresh copy; otherwise a second pass would
    // be compared with a first one.
    gimage::Image<float> many = input;
    qzimage::invalidateSmallRegions(many, 1.0f, 6, parents);
    // Comparing bytes instead of floats also works for values such as NaN, which are not equal to
    // themselves.
    ASSERT_EQ(0, std::memcmp(&one[0][0][0], &many[0][0][0], sizeof(float) * 113 * 157 * 3)) << round;
  }
}

// Combs of columns joined at the top and the bottom row, each tooth a
// region of its own except where the joins reach: every band edge joins
// pixels of the same few regions, whose roots all lie in the first band.
TEST(SmallRegionsStress, RegionsAcrossEveryBandAgreeWithOneThread)
{
  std::mt19937 random(11);
  const long w = 131, h = 523;
  gimage::Image<float> input(w, h, 3);
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      const bool edge = y == 0 || y == h - 1;
      // Even columns take 0, 5 and 10 in turn, for example 5 at x = 2 and 10 at x = 4. In the top
      // and bottom row x % 6 == 1 takes the 0 of its left neighbour. Other odd columns get 23 or
      // more, such as 29 at x = 3, far from the columns beside them.
      float d = x % 2 == 0 || (edge && x % 6 == 1) ? static_cast<float>(x % 6 / 2) * 5.0f : 20.0f + 3.0f * x;
      // About one pixel in 50 becomes 40, 43 or 46, which cuts the columns into pieces of random
      // length.
      if (random() % 50 == 0)
      {
        d = 40.0f + static_cast<float>(random() % 3) * 3.0f;
      }
      input[0][y][x] = d;
      input[1][y][x] = 1.0f;
      input[2][y][x] = 0.25f;
    }
  }
  std::vector<unsigned int> parents;
  // A full column has 523 pixels, which lies between the two sizes, so one run is lenient towards
  // the teeth and the other is not.
  for (unsigned int minSize : {2u, 600u})
  {
    gimage::Image<float> one = input;
    gutil::Thread::setMaxThreads(1);
    qzimage::invalidateSmallRegions(one, 1.0f, minSize, parents);
    gutil::Thread::setMaxThreads(0);
    for (int round = 0; round < 6; round++)
    {
      gimage::Image<float> many = input;
      qzimage::invalidateSmallRegions(many, 1.0f, minSize, parents);
      ASSERT_EQ(0, std::memcmp(&one[0][0][0], &many[0][0][0], sizeof(float) * w * h * 3)) << minSize << " " << round;
    }
  }
}
