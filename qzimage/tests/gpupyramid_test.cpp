/*
 * Checks how an image pyramid plans its levels and how it holds their memory. The planning is a
 * pure computation and is tested on any machine, and so are sizes that need no memory. The
 * allocation tests depend on the machine: one expects failure without a GPU, the other looks at
 * the shared buffer with one.
 */
#include <qzimage/gpu/gpupyramid.h>
#include <qzimage/gpu/gpu.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

typedef std::vector<std::pair<int, int>> Sizes;

Sizes sizesOf(const std::vector<qzimage::GpuPyramid::Level>& levels)
{
  Sizes s;
  for (const auto& l : levels)
  {
    s.emplace_back(l.width, l.height);
  }
  return s;
}

TEST(GpuPyramid, LevelPlan)
{
  // Sides are halved and rounded up, so 5 becomes 3 and 7 becomes 4. The listed plans continue
  // while both sides are at least 4, and a first level needs both to be at least 2.
  const struct
  {
    int width, height;
    Sizes expected;
  } cases[] = {
    {1280, 1024, {{1280, 1024}, {640, 512}, {320, 256}, {160, 128}, {80, 64}, {40, 32}, {20, 16}, {10, 8}, {5, 4},
                  {3, 2}}},
    {5, 5, {{5, 5}, {3, 3}}},
    {2, 9, {{2, 9}}},
    {3, 3, {{3, 3}}},
    {4, 7, {{4, 7}, {2, 4}}},
    {1, 100, {}},
    {0, 0, {}},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.expected, sizesOf(qzimage::GpuPyramid::planLevels(c.width, c.height))) << c.width << "x" << c.height;
  }
}

TEST(GpuPyramid, SizesWithoutLevelsAllocateNothing)
{
  const struct
  {
    int width, height, depth, storedDepth;
  } cases[] = {{0, 10, 3, 0}, {10, 10, 0, 0}, {1, 10, 3, 3}, {10, 1, 1, 1}, {-4, -4, 1, 0}};
  // A size of 1 x 10 has no level but keeps its depth of 3, whereas a zero or negative side stores
  // depth 0.
  for (const auto& c : cases)
  {
    qzimage::GpuPyramid p(c.width, c.height, c.depth);
    EXPECT_EQ(c.storedDepth, p.getDepth());
    EXPECT_EQ(0, p.getLevelCount());
    EXPECT_EQ(nullptr, p.getBuffer());
  }
}

TEST(GpuPyramid, FailedAllocationLeavesItEmpty)
{
  if (qzimage::checkGPU())
  {
    GTEST_SKIP() << "a GPU is usable here";
  }
  // This size has no levels and needs no GPU, yet it stores depth 2, so the 0 after the failed
  // resize() shows that the old state was cleared.
  qzimage::GpuPyramid p(1, 5, 2);
  EXPECT_EQ(2, p.getDepth());
  try
  {
    p.resize(1280, 1024, 3);
    FAIL() << "no exception";
  }
  catch (const qzimage::GPUMemoryAllocationException& e)
  {
    EXPECT_STREQ("GPU exception: No memory: Allocation of image pyramid failed", e.what());
  }
  EXPECT_EQ(0, p.getDepth());
  EXPECT_EQ(0, p.getLevelCount());
  EXPECT_EQ(nullptr, p.getBuffer());
  EXPECT_THROW(qzimage::GpuPyramid(64, 64, 1), qzimage::GPUMemoryAllocationException);
}

TEST(GpuPyramid, LevelsShareOneBufferAndSurviveTheSameSize)
{
  if (!qzimage::checkGPU())
  {
    GTEST_SKIP() << "no GPU";
  }
  qzimage::GpuPyramid p(5, 5, 2);
  ASSERT_EQ(2, p.getLevelCount());
  EXPECT_EQ(p.getBuffer(), p.getLevel(0).data);
  // Level 0 takes 5 * 5 * 2 = 50 floats, and level 1 follows directly.
  EXPECT_EQ(p.getBuffer() + 50, p.getLevel(1).data);
  float* buffer = p.getBuffer();
  p.resize(5, 5, 2);
  EXPECT_EQ(buffer, p.getBuffer());
}

}
