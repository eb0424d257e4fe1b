// Host-side rules of the GPU matcher: ranges, limits, buffer plans, launch
// sizes and penalties.
#include <support/thrown_message.h>

#include <qzstereo/sgmgpu/sgmgpuplan.h>

#include <qzimage/gpu/gpuexception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using qzstereo::GpuBufferPlan;
using qzstereo::GpuBufferState;

TEST(SgmGpuPlan, MaximumDisparityRange)
{
  struct Case
  {
    // Zero switches the limit off; with both at zero the range is the largest int.
    std::uint64_t maxPixels, maxMemory;
    long w, h;
    int expected;
  };
  const std::uint64_t GiB = 1ull << 30;
  // The memory left after 24 bytes per pixel is divided by 2 bytes per pixel and disparity, then
  // rounded down to a multiple of 4; less than 128 gives 0. Half a GiB is 436.9 bytes per pixel,
  // so 206 disparities would fit and 204 is the result. A pixel limit above the image size takes
  // the 24 bytes for all the pixels it permits, which lowers 424 to 412.
  const Case cases[] = {
    {0, GiB, 1280, 960, 424},
    {0, GiB / 2, 1280, 960, 204},
    {0, 0, 1280, 960, 2147483647},
    {640 * 480, GiB, 1280, 960, 0},                       // over the pixel limit
    {0, 24ull * 1280 * 960 + 2 * 127ull * 1280 * 960, 1280, 960, 0},  // fewer than 128
    {0, 24ull * 1280 * 960 + 2 * 128ull * 1280 * 960, 1280, 960, 128},
    {0, 1000, 1280, 960, 0},                              // below 24 bytes per pixel
    {2 * 1280 * 960, GiB, 1280, 960, 412},                // the pixel limit reserves its 24 bytes per pixel
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(qzstereo::maximumDisparityRangeGPU(c.maxPixels, c.maxMemory, c.w, c.h), c.expected)
      << c.maxPixels << " " << c.maxMemory;
  }
}

TEST(SgmGpuPlan, PreallocationLimits)
{
  EXPECT_EQ(qztest::thrownMessage<qzimage::GPUMemoryAllocationException>([] { qzstereo::preallocationBytes(1000, 200000); }),
            "GPU exception: No memory: At least 280000 bytes of GPU memory are required, but only 200000 bytes "
            "permitted");
  EXPECT_EQ(qztest::thrownMessage<qzimage::GPUMemoryAllocationException>([] { qzstereo::checkPreallocationResolution(0); }),
            "GPU exception: No memory: Cannot pre-allocate GPU memory with image resolution 0");
  EXPECT_NO_THROW(qzstereo::checkPreallocationResolution(1));
  // This is the smallest memory accepted for 1000 pixels. Half of what remains after the 24 bytes
  // per pixel is 128000, which is 128 bytes per pixel.
  EXPECT_EQ(qzstereo::preallocationBytes(1000, 280000), (280000u - 24000u) / 2);
  // An odd byte is dropped by the division, so the result is again 128000.
  EXPECT_EQ(qzstereo::preallocationBytes(1000, 280001), (280001u - 24000u) / 2);
}

TEST(SgmGpuPlan, EvaluatedDisparitiesAndPenalties)
{
  // Pairs of requested and evaluated counts: rounded up to a multiple of 4 and never below 128, so
  // 129 gives 132.
  const int counts[][2] = {{1, 128}, {16, 128}, {128, 128}, {129, 132}, {130, 132}, {132, 132}, {256, 256}};
  for (const auto& c : counts)
  {
    EXPECT_EQ(qzstereo::evaluatedDisparitiesGPU(c[0]), c[1]) << c[0];
  }
  EXPECT_EQ(qzstereo::kernelP1(28), 28);
  // P1 saturates at 255, while P2 below saturates at 65535.
  EXPECT_EQ(qzstereo::kernelP1(300), 255);
  EXPECT_EQ(qzstereo::kernelP2(29, 0.0f), 0);       // uniform image
  EXPECT_EQ(qzstereo::kernelP2(29, 2.0f), 58);
  EXPECT_EQ(qzstereo::kernelP2(10, 1.25f), 13);     // 12.5 + 0.5 truncated
  EXPECT_EQ(qzstereo::kernelP2(1000, 100.0f), 65535);
  // Comparisons with NaN are false and converting it to an integer is undefined, so it has to end
  // at the upper limit before any conversion.
  EXPECT_EQ(qzstereo::kernelP2(29, std::nanf("")), 65535);
}

TEST(SgmGpuPlan, WarpsPerBlock)
{
  // 8 bytes per word and 16 more: 8 * 32 + 16 = 272.
  EXPECT_EQ(qzstereo::pathRowBytes(32), 272);
  // Shared memory would hold 180 rows and 1024 threads make 32 warps, yet the result stays at 8.
  EXPECT_EQ(qzstereo::aggregationWarps(49152, 1024, 32), 8);
  // Here the threads decide: 128 threads are 4 warps of 32.
  EXPECT_EQ(qzstereo::aggregationWarps(49152, 128, 32), 4);
  EXPECT_EQ(qzstereo::aggregationWarps(49152, 1024, 2048), 2);  // 49152 / 16400
  // One row of 128 words takes 1040 bytes, so not even a single warp fits into 1000. The message
  // counts disparities, four to a word.
  EXPECT_EQ(qztest::thrownMessage<qzimage::GPUException>([] { qzstereo::aggregationWarps(1000, 1024, 128); }),
            "GPU exception: Disparity range (512) too large for available shared memory (1000)");
}

TEST(SgmGpuPlan, LeftRightCheckNeedsFivePixels)
{
  EXPECT_THROW(qzstereo::checkLeftRightWidthGPU(4, true), qzimage::GPUException);
  EXPECT_THROW(qzstereo::checkLeftRightWidthGPU(1, true), qzimage::GPUException);
  EXPECT_NO_THROW(qzstereo::checkLeftRightWidthGPU(5, true));
  EXPECT_NO_THROW(qzstereo::checkLeftRightWidthGPU(1, false));

  // The check remaps into the cost buffer: (w + D) * h words must fit the
  // buffer planned for the match at the narrowest accepted width, for every
  // evaluated range; one column less would not leave room at 128.
  const long w = qzstereo::minimumLeftRightWidthGPU;
  // The height is a factor on both sides of the comparison, so its value does not affect the
  // outcome.
  const long h = 3;
  // Steps of 3 cannot jump over a group of four counts that round to the same range, so every
  // evaluated range from 128 to 1024 is tried.
  for (int count = 1; count <= 1024; count += 3)
  {
    const int D = qzstereo::evaluatedDisparitiesGPU(count);
    const GpuBufferPlan p = qzstereo::planGpuBuffers(GpuBufferState(), w, h, D / 4, false);
    ASSERT_EQ(p.action, GpuBufferPlan::allocate);
    // At width 5 and D 128 the check needs 4 * 133 * 3 = 1596 bytes of the 1920 planned.
    EXPECT_LE(static_cast<std::uint64_t>(4 * (w + D) * h), p.bytes) << D;
  }
  const GpuBufferPlan narrow = qzstereo::planGpuBuffers(GpuBufferState(), w - 1, h, 32, false);
  // At width 4 the need is 4 * 132 * 3 = 1584 bytes, but only 1536 are planned.
  EXPECT_GT(static_cast<std::uint64_t>(4 * (w - 1 + 128) * h), narrow.bytes);
}

TEST(SgmGpuPlan, BufferPlans)
{
  struct Case
  {
    const char* what;
    GpuBufferState state;
    long w, h;
    int words;
    bool keepLarger;
    GpuBufferPlan::Action action;
    const char* message;
  };
  GpuBufferState none;
  GpuBufferState big;
  // Room for 200 pixels of 32 words, 25600 bytes: twice what a 10 x 10 image needs and exactly
  // what 10 x 20 needs.
  big.allocatedPixels = 200;
  big.allocatedBytes = 4 * 200 * 32;
  GpuBufferState exact = big;
  GpuBufferState pre = big;
  pre.preallocated = true;
  pre.maxPixels = 1;  // limits are not tested with pre-allocated buffers
  GpuBufferState pixelLimit;
  pixelLimit.maxPixels = 99;
  GpuBufferState memoryLimit;
  // The limit counts 24 bytes per pixel and the cost buffer twice: 2400 + 2 * 12800 = 28000, so
  // this is one byte too few.
  memoryLimit.maxMemory = 24 * 100 + 2 * 4 * 100 * 32 - 1;

  // Without keepLarger only an exact fit is kept, and a larger buffer is replaced. Pre-allocated
  // buffers are never replaced: 33 words need 26400 bytes where 25600 exist, which gives fail even
  // with keepLarger. Exceeding a limit gives releaseFail instead.
  const Case cases[] = {
    {"first allocation", none, 10, 10, 32, false, GpuBufferPlan::allocate, ""},
    {"smaller without keepLarger", big, 10, 10, 32, false, GpuBufferPlan::allocate, ""},
    {"smaller with keepLarger", big, 10, 10, 32, true, GpuBufferPlan::keep, ""},
    {"exact size", exact, 10, 20, 32, false, GpuBufferPlan::keep, ""},
    {"larger with keepLarger", big, 20, 20, 32, true, GpuBufferPlan::allocate, ""},
    {"pre-allocated fits", pre, 10, 20, 32, false, GpuBufferPlan::keep, ""},
    {"pre-allocated too small", pre, 10, 20, 33, true, GpuBufferPlan::fail,
     "Pre-allocated amount of memory is not sufficient"},
    {"pixel limit", pixelLimit, 10, 10, 32, true, GpuBufferPlan::releaseFail,
     "Image size 100 pixels is over limit of 99 pixels"},
    {"memory limit", memoryLimit, 10, 10, 32, true, GpuBufferPlan::releaseFail,
     "Required GPU memory size 28000 bytes is over limit of 27999 bytes"},
  };
  for (const Case& c : cases)
  {
    const GpuBufferPlan p = qzstereo::planGpuBuffers(c.state, c.w, c.h, c.words, c.keepLarger);
    EXPECT_EQ(p.action, c.action) << c.what;
    // Plans that succeed must leave the message empty.
    EXPECT_EQ(p.message, c.message) << c.what;
    // The sizes are compared only for a new allocation, where they must be those of the request,
    // not of the old buffer.
    if (p.action == GpuBufferPlan::allocate)
    {
      EXPECT_EQ(p.pixels, static_cast<std::uint64_t>(c.w * c.h)) << c.what;
      EXPECT_EQ(p.bytes, static_cast<std::uint64_t>(4 * c.w * c.h * c.words)) << c.what;
    }
  }
}

}
