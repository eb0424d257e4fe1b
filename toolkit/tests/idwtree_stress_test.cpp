/*
 * Lets eight threads add samples to one IDWTree at the same time and checks that none is lost. The
 * whole sequence is repeated with three fresh trees.
 */
#include <gmath/fitting/idwtree.h>
#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Each worker adds its own positions to one shared tree.
struct Adder : gutil::ThreadFunction
{
  IDWTree *tree;
  int index;
  int count;

  void run() override
  {
    for (int i=0; i<count; i++)
    {
      // The index is below 17, so x differs for every pair of i and index. No sample can replace
      // another, which makes the count exact.
      tree->add(17*i+index, (i*7919+index)%1000, static_cast<float>(index), 1);
    }
  }
};

}

TEST(IDWTreeStress, ConcurrentAdditionsKeepEverySample)
{
  constexpr int threads=8;
  constexpr int samples=2000;

  for (int round=0; round<3; round++)
  {
    IDWTree tree(round);
    std::vector<Adder> tasks(threads);
    std::unique_ptr<gutil::Thread[]> t(new gutil::Thread[threads]);

    for (int i=0; i<threads; i++)
    {
      tasks[i].tree=&tree;
      tasks[i].index=i;
      tasks[i].count=samples;
      t[i].create(tasks[i]);
    }

    // The tree is read only after all workers have ended.
    for (int i=0; i<threads; i++) t[i].join();

    EXPECT_EQ(threads*samples, tree.getCount());
    // Each worker adds equally many samples of its own index, so the mean of 0 to 7 is 3.5.
    EXPECT_NEAR((threads-1)/2.0, tree.getValue(), 1e-3);
    EXPECT_NEAR(3, tree.interpolate(3, 3), 0.01);
  }
}
