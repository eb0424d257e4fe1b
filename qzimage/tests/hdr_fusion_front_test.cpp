/*
 * Tests how the front object chooses between GPU and CPU and what it does when the GPU fails. A
 * scripted GPU object stands in for the device: it raises a chosen exception at the first add() of
 * a series and otherwise fills the output with 77, so the centre pixel tells which side did the
 * work. Test and front share that object through a shared_ptr, and its counters show afterwards
 * how often it was tried and reset.
 */
#include "hdrtestimages.h"

#include <qzimage/gpu/gpuexception.h>
#include <qzimage/hdr/hdrfusion.h>
#include <qzimage/hdr/hdrfusiongpu.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

using hdrtest::constantImage;
using hdrtest::exposure;

namespace
{

// Not derived from std::exception, so a handler for the standard exceptions does not catch it.
struct NotAStdException
{
};

// GPU fusion object that fails as it is told. A successful fusion writes
// the value 77 into every pixel.
class ScriptedGPU : public qzimage::HighDynamicRangeFusionGPU
{
  public:

    enum Failure
    {
      none,
      memory,
      gpu,
      argument,
      foreign
    };

    std::vector<Failure> script;  // failure of each fusion attempt, in order
    int attempts = 0;
    int resets = 0;
    int adds = 0;

    void reset(bool, bool, bool) override
    {
      resets++;
      added = 0;
    }

    void add(const gimage::Image<unsigned char>& image, int, unsigned long, bool) override
    {
      adds++;
      if (added == 0)
      {
        // One attempt per series: its failure is raised at the first add.
        const Failure f = attempts < static_cast<int>(script.size()) ? script[attempts] : none;
        // Counted before the throw, so failed attempts show in the total. added stays 0 then, and
        // the next add() starts a new attempt with the next script entry; beyond the end of the
        // script attempts succeed.
        attempts++;
        raise(f);
      }
      width = image.getWidth();
      added++;
    }

    unsigned long fuse(gimage::Image<unsigned char>& out, float) override
    {
      if (added > 0)
      {
        out = constantImage<unsigned char>(width, width, 1, 77);
      }
      added = 0;
      return 0;
    }

  private:

    static void raise(Failure f)
    {
      switch (f)
      {
        case memory:
          throw qzimage::GPUMemoryAllocationException("Allocation of image pyramid failed");
        case gpu:
          throw qzimage::GPUException("qzimage/qzimage/hdr (251): unspecified launch failure (719)");
        case argument:
          throw std::invalid_argument("HighDynamicRangeFusionGPU::add(): All images must have same size and depth");
        case foreign:
          throw NotAStdException();
        case none:
          break;
      }
    }

    int added = 0;
    long width = 0;
};

std::vector<gimage::Image<unsigned char>> flatSeries(long size)
{
  return {constantImage<unsigned char>(size, size, 1, 100), constantImage<unsigned char>(size, size, 1, 100)};
}

// The pointers refer into the given vector, which must outlive their use and must not grow
// meanwhile.
std::vector<const gimage::Image<unsigned char>*> pointers(const std::vector<gimage::Image<unsigned char>>& images)
{
  std::vector<const gimage::Image<unsigned char>*> p;
  for (const auto& image : images)
  {
    p.push_back(&image);
  }
  return p;
}

// Fuses and returns the value of the centre pixel (77 from the scripted
// GPU, anything else from the CPU).
int fuseCentre(qzimage::HighDynamicRangeFusion& f, const std::vector<gimage::Image<unsigned char>>& images)
{
  gimage::Image<unsigned char> out;
  const auto p = pointers(images);
  f.fuse(out, p.data(), static_cast<int>(p.size()), 1.0f);
  return out[0][out.getHeight() / 2][out.getWidth() / 2];
}

std::string tempFile()
{
  char name[] = "/tmp/qz_hdr_command_XXXXXX";
  // mkstemp() replaces the X characters by a unique name and creates the file. It is removed again
  // so that its later existence proves that a command has created it.
  const int fd = mkstemp(name);
  close(fd);
  std::remove(name);
  return name;
}

}

TEST(HdrFusionFront, NothingToFuseLeavesTheOutputAlone)
{
  auto gpu = std::make_shared<ScriptedGPU>();
  for (bool withGPU : {false, true})
  {
    qzimage::HighDynamicRangeFusion f(withGPU ? gpu : nullptr);
    gimage::Image<unsigned char> out = constantImage<unsigned char>(3, 3, 1, 5);
    f.fuse(out, nullptr, 0, 1.0f);
    EXPECT_EQ(5, out[0][1][1]) << withGPU;
    EXPECT_FALSE(f.isGPUFailed());
  }
  EXPECT_EQ(0, gpu->adds);
}

TEST(HdrFusionFront, WithoutAGPUEverythingRunsOnTheCPU)
{
  qzimage::HighDynamicRangeFusion f(true);
  EXPECT_FALSE(f.hasGPU());
  const auto in = flatSeries(16);
  EXPECT_NE(77, fuseCentre(f, in));
  f.reset();
  EXPECT_FALSE(f.isGPUFailed());
}

TEST(HdrFusionFront, MemoryExhaustionWithoutCommandFallsBackUntilReset)
{
  auto gpu = std::make_shared<ScriptedGPU>();
  gpu->script = {ScriptedGPU::memory};
  qzimage::HighDynamicRangeFusion f(gpu);
  const auto in = flatSeries(16);

  EXPECT_NE(77, fuseCentre(f, in));
  EXPECT_TRUE(f.isGPUFailed());
  EXPECT_EQ(1, gpu->resets);

  // The failure is remembered: this call goes straight to the CPU and attempts stays at 1 until
  // reset() clears the flag. The script has run out by then, so the GPU succeeds.
  EXPECT_NE(77, fuseCentre(f, in));
  EXPECT_EQ(1, gpu->attempts);

  f.reset();
  EXPECT_FALSE(f.isGPUFailed());
  EXPECT_EQ(77, fuseCentre(f, in));
  EXPECT_EQ(2, gpu->attempts);
}

TEST(HdrFusionFront, FreeMemoryCommandDecidesOnASecondAttempt)
{
  const struct
  {
    // A command that ends with status 0 allows one more GPU attempt, status 1 or 3 does not. A
    // second failure of either kind goes to the CPU without a third attempt, and a GPU error other
    // than exhausted memory does not run the command at all.
    const char* command;
    std::vector<ScriptedGPU::Failure> script;
    int attempts;
    bool fromGPU;
  } cases[] = {
    {"true", {ScriptedGPU::memory}, 2, true},
    {"false", {ScriptedGPU::memory}, 1, false},
    {"exit 3", {ScriptedGPU::memory}, 1, false},
    {"true", {ScriptedGPU::memory, ScriptedGPU::memory}, 2, false},
    {"true", {ScriptedGPU::memory, ScriptedGPU::gpu}, 2, false},
    {"true", {ScriptedGPU::gpu}, 1, false},
  };

  const auto in = flatSeries(16);
  for (const auto& c : cases)
  {
    const std::string marker = tempFile();
    auto gpu = std::make_shared<ScriptedGPU>();
    gpu->script = c.script;
    qzimage::HighDynamicRangeFusion f(gpu);
    // The shell returns the status of the last command, so touch leaves its mark without changing
    // the outcome. "exit 3" ends the shell itself, but after the marker exists.
    f.setFreeMemoryCommand((std::string("touch ") + marker + "; " + c.command).c_str());

    EXPECT_EQ(c.fromGPU, fuseCentre(f, in) == 77) << c.command;
    EXPECT_EQ(c.attempts, gpu->attempts) << c.command;
    EXPECT_EQ(!c.fromGPU, f.isGPUFailed()) << c.command;
    // The command runs only for exhausted memory.
    EXPECT_EQ(c.script[0] == ScriptedGPU::memory, std::ifstream(marker).good()) << c.command;
    std::remove(marker.c_str());
  }
}

TEST(HdrFusionFront, ExceptionsOutsideTheStandardOnesReachTheCaller)
{
  auto gpu = std::make_shared<ScriptedGPU>();
  gpu->script = {ScriptedGPU::foreign};
  qzimage::HighDynamicRangeFusion f(gpu);
  const auto in = flatSeries(16);
  // Here there is no fallback to the CPU, no failure flag and no reset of the GPU object.
  EXPECT_THROW(fuseCentre(f, in), NotAStdException);
  EXPECT_FALSE(f.isGPUFailed());
  EXPECT_EQ(0, gpu->resets);
}

TEST(HdrFusionFront, MismatchingSeriesEndsInTheCPUsMessage)
{
  auto gpu = std::make_shared<ScriptedGPU>();
  gpu->script = {ScriptedGPU::argument};
  qzimage::HighDynamicRangeFusion f(gpu);
  const std::vector<gimage::Image<unsigned char>> in = {constantImage<unsigned char>(16, 16, 1, 100),
                                                        constantImage<unsigned char>(16, 8, 1, 100)};
  try
  {
    // The GPU's own complaint sends the series to the CPU, which then finds the two heights 16 and
    // 8 and throws with its own text. The flag stays set because the GPU failed first.
    fuseCentre(f, in);
    FAIL() << "no exception";
  }
  catch (const std::invalid_argument& e)
  {
    EXPECT_STREQ("HighDynamicRangeFusionCPU::add(): All images must have same size and depth", e.what());
  }
  EXPECT_TRUE(f.isGPUFailed());
}

TEST(HdrFusionFront, AFailedFusionDoesNotReachTheNextImage)
{
  qzimage::HighDynamicRangeFusion f(true);
  gimage::Image<unsigned char> out;
  // The second image fails after the first was accepted, so a leftover 16 x 16 image would fit the
  // next series and change its result.
  const std::vector<gimage::Image<unsigned char>> bad = {exposure(16, 16, 1, 0.8),
                                                         constantImage<unsigned char>(8, 8, 1, 1)};
  EXPECT_THROW(fuseCentre(f, bad), std::invalid_argument);

  // The next image comes from its own series alone.
  const std::vector<gimage::Image<unsigned char>> good = {exposure(16, 16, 1, 0.1)};
  const auto p = pointers(good);
  f.fuse(out, p.data(), 1, 1.0f);
  qzimage::HighDynamicRangeFusion fresh(true);
  gimage::Image<unsigned char> expected;
  fresh.fuse(expected, p.data(), 1, 1.0f);
  EXPECT_TRUE(hdrtest::sameImage(expected, out));

  // Missing images are refused before anything is added.
  const gimage::Image<unsigned char>* holes[2] = {&good[0], nullptr};
  // The first pointer is valid, so the equal result afterwards shows that its image was not kept
  // when the null was found.
  EXPECT_THROW(f.fuse(out, holes, 2, 1.0f), std::invalid_argument);
  f.fuse(out, p.data(), 1, 1.0f);
  EXPECT_TRUE(hdrtest::sameImage(expected, out));
}

TEST(HdrFusionFront, WideImagesFuseOnTheCPUWithOrWithoutGPU)
{
  const auto in8 = hdrtest::exposure(20, 14, 3, 0.4);
  const auto wide = hdrtest::makeImage<unsigned short>(20, 14, 3, [&in8](long x, long y, int p) { return 257.0 * in8[p][y][x]; });
  const auto real = hdrtest::makeImage<float>(20, 14, 3, [&in8](long x, long y, int p) { return 250.0 * in8[p][y][x]; });
  const gimage::Image<unsigned short>* pw[2] = {&wide, &wide};
  const gimage::Image<float>* pf[2] = {&real, &real};

  auto gpu = std::make_shared<ScriptedGPU>();
  qzimage::HighDynamicRangeFusion with(gpu);
  qzimage::HighDynamicRangeFusion without(true);
  gimage::Image<unsigned short> w1, w2;
  gimage::Image<float> f1, f2;
  // 16-bit and float images go to the CPU even where a GPU object is present: adds stays 0 and
  // both fronts agree exactly.
  with.fuse(w1, pw, 2, 1.0f);
  without.fuse(w2, pw, 2, 1.0f);
  with.fuse(f1, pf, 2, 1.0f);
  without.fuse(f2, pf, 2, 1.0f);
  EXPECT_TRUE(hdrtest::sameImage(w1, w2));
  EXPECT_TRUE(hdrtest::sameImage(f1, f2));
  EXPECT_EQ(0, gpu->adds);
}

TEST(HdrFusionFront, CommandAndCopies)
{
  qzimage::HighDynamicRangeFusion f(true);
  f.setFreeMemoryCommand("nvidia-smi --gpu-reset");
  qzimage::HighDynamicRangeFusion copy = f;
  EXPECT_EQ("nvidia-smi --gpu-reset", copy.getFreeMemoryCommand());
  // What is set through the copy shows in the original, so both share the command rather than each
  // holding its own.
  copy.setFreeMemoryCommand(nullptr);
  EXPECT_EQ("", f.getFreeMemoryCommand());
}
