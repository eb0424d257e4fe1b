// GPU detection, error texts and the behaviour of GPU entry points on a
// machine without a usable GPU.
#include <support/thrown_message.h>

#include <qzimage/gpu/gpu.h>
#include <qzimage/pixels/imageconvert.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <string>

#ifdef QZ_WITH_CUDA
#include <cuda_runtime_api.h>
#endif

namespace
{

// Without a driver the runtime's initialisation error is sticky: every call,
// cudaGetLastError() included, returns it again, so it cannot be cleared.
bool runtimeErrorIsSticky()
{
#ifdef QZ_WITH_CUDA
  // The first call clears an ordinary pending error, so whatever the second one still returns is
  // permanent.
  cudaGetLastError();
  return cudaGetLastError() != cudaSuccess;
#else
  return false;
#endif
}

TEST(GpuDetection, AnswerIsCachedAndResetDetectsAgain)
{
  const bool first = qzimage::checkGPU();
  // Earlier tests may already have caused detections, so the count is compared relative to this
  // value. A reset neither clears the count nor detects anything by itself: the count stays at n
  // until the next checkGPU() raises it to n + 1.
  const int detections = qzimage::getGPUDetectionCount();
  EXPECT_GE(detections, 1);
  EXPECT_EQ(first, qzimage::checkGPU());
  EXPECT_EQ(detections, qzimage::getGPUDetectionCount());

  qzimage::resetGPU();
  EXPECT_EQ(detections, qzimage::getGPUDetectionCount());
  EXPECT_EQ(first, qzimage::checkGPU());
  EXPECT_EQ(detections + 1, qzimage::getGPUDetectionCount());
}

TEST(GpuDetection, FailedDetectionLeavesNoPendingError)
{
  // Forces the detection to run inside this test, so that an error left behind would come from it
  // and not from a cached answer.
  qzimage::resetGPU();
  if (qzimage::checkGPU())
  {
    GTEST_SKIP() << "a GPU is usable here";
  }
  if (runtimeErrorIsSticky())
  {
    GTEST_SKIP() << "the runtime keeps its error";
  }
  EXPECT_NO_THROW(qzimage::checkGPUError("file", 1));
}

TEST(GpuError, TextsAndExceptionKinds)
{
  struct Case
  {
    const char* file;
    int line;
    int code;
    bool memory;
    const char* expected;
  };
  // Without a file the line is left out as well, even if it is 5. With a file, a negative line is
  // omitted but 0 is printed. The last case passes the same text as the others, so the code 2
  // alone selects the memory exception and its prefix.
  const Case cases[] = {
    {nullptr, 5, 35, false, "GPU exception: driver too old (35)"},
    {"a/b.cu", -1, 35, false, "GPU exception: a/b.cu: driver too old (35)"},
    {"a/b.cu", 7, 100, false, "GPU exception: a/b.cu (7): driver too old (100)"},
    {"a/b.cu", 0, 2, true, "GPU exception: No memory: a/b.cu (0): driver too old (2)"},
  };
  for (const Case& c : cases)
  {
    try
    {
      qzimage::throwGPUError(c.file, c.line, c.code, "driver too old");
      ADD_FAILURE() << "no exception";
    }
    catch (const qzimage::GPUMemoryAllocationException& e)
    {
      EXPECT_TRUE(c.memory) << c.expected;
      EXPECT_STREQ(c.expected, e.what());
    }
    catch (const qzimage::GPUException& e)
    {
      EXPECT_FALSE(c.memory) << c.expected;
      EXPECT_STREQ(c.expected, e.what());
    }
  }
  EXPECT_EQ("GPU exception: No GPU available!", qztest::thrownMessage<qzimage::GPUException>([] { qzimage::throwNoGPU(); }));
}

TEST(GpuError, NoPendingErrorDoesNotThrow)
{
  if (runtimeErrorIsSticky())
  {
    GTEST_SKIP() << "the runtime keeps its error";
  }
  EXPECT_NO_THROW(qzimage::checkGPUError(nullptr, 5));
  EXPECT_NO_THROW(qzimage::checkGPUError(nullptr, 5));
}

#ifdef QZ_WITH_CUDA
// A failing runtime call leaves its error for the next check, which reports
// it once.
TEST(GpuError, FailedRuntimeCallIsReportedOnce)
{
  if (qzimage::checkGPU())
  {
    GTEST_SKIP() << "a GPU is usable here";
  }
  void* p = nullptr;
  // Without a usable GPU this allocation fails and leaves the error that the check below has to
  // pick up.
  const cudaError_t err = cudaMalloc(&p, 16);
  ASSERT_NE(cudaSuccess, err);
  const std::string expected = std::string("GPU exception: ") + cudaGetErrorString(err) + " (" +
                               std::to_string(static_cast<int>(err)) + ")";
  EXPECT_EQ(expected, qztest::thrownMessage<qzimage::GPUException>([] { qzimage::checkGPUError(nullptr, 5); }));
  if (!runtimeErrorIsSticky())
  {
    EXPECT_NO_THROW(qzimage::checkGPUError(nullptr, 5));
  }

  // The first error has been consumed by the check above, so a second failing call supplies a new
  // one.
  cudaMalloc(&p, 16);
  const std::string withFile = qztest::thrownMessage<qzimage::GPUException>([] { qzimage::checkGPUError("some/file.cu", -1); });
  // Just the beginning is compared, as the rest is the runtime's own text.
  EXPECT_EQ(0u, withFile.find("GPU exception: some/file.cu: ")) << withFile;
}
#endif

// Fewer than 4 pixels are refused by the 16-to-8 launcher itself, before
// any device work and with or without a GPU.
TEST(GpuConversion, SixteenToEightRejectsFewerThanFourPixels)
{
  // With a width of 1, the height equals the number of pixels.
  for (int h : {0, 1, 3})
  {
    EXPECT_THROW(qzimage::image16To8GPU(nullptr, nullptr, 1, h, nullptr), gutil::InvalidArgumentException) << h;
  }
  // The product of -4 and -4 is 16, so a test of the pixel count alone would accept this size.
  EXPECT_THROW(qzimage::image16To8GPU(nullptr, nullptr, -4, -4, nullptr), gutil::InvalidArgumentException);
}

TEST(GpuConversion, LaunchersWithoutGpuThrow)
{
  if (qzimage::checkGPU())
  {
    GTEST_SKIP() << "a GPU is usable here";
  }
  // 2 x 2 is exactly the minimum of 4 pixels and passes the size check, so the missing GPU is what
  // gets reported.
  EXPECT_THROW(qzimage::image16To8GPU(nullptr, nullptr, 2, 2, nullptr), qzimage::GPUException);
  EXPECT_THROW(qzimage::image8To16GPU(nullptr, nullptr, 4, 4, nullptr), qzimage::GPUException);
  EXPECT_THROW(qzimage::imageFloatTo8GPU(nullptr, nullptr, 4, 4, 3, nullptr), qzimage::GPUException);
}

}
