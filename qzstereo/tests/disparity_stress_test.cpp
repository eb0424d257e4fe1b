// Threaded post-processing, repeated on scenes of many sizes: every run must
// equal the single-thread run.
#include "disparity_test_util.h"

#include <qzstereo/disparity/disparity_borders.h>
#include <qzstereo/disparity/disparity_interpolate.h>

#include <gtest/gtest.h>

using namespace disparitytest;

TEST(DisparityStress, ThreadedRunsEqualOneThread)
{
  for (unsigned int seed = 1; seed <= 12; seed++)
  {
    // Seed 1 gives 27 x 7 pixels, seed 7 the lowest scene with 69 x 2, seed 12 gives 104 x 27.
    const long w = 20 + 7 * seed;
    const long h = 2 + 5 * (seed % 7);
    gimage::Image<float> scene;
    gimage::Image<unsigned char> image;
    randomScene(scene, image, w, h, seed);

    gimage::Image<float> one = scene;
    {
      WorkerThreads threads(1);
      qzstereo::smoothDisparityBorders(one, image, 2.0);
      // Odd seeds pass 3 and even seeds 2 as the first argument; the threaded call below must use
      // the same value.
      qzstereo::interpolateDisparity(2 + seed % 2, one, 1.5, 0);
    }

    for (int n : {2, 3, 8})
    {
      WorkerThreads threads(n);
      // Both steps work in place, so each thread count needs a fresh copy of the scene.
      gimage::Image<float> many = scene;
      qzstereo::smoothDisparityBorders(many, image, 2.0);
      qzstereo::interpolateDisparity(2 + seed % 2, many, 1.5, 0);
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", threads " << n);
      expectSameImage(one, many);
    }
  }
}
