// The matcher's memory limit without QZ_SGM_MAXMEM: half the physical
// memory, which shortens the disparity range of pairs too large for it.
#include "depth_fixture.h"

#include <pipeline/matcher_memory_limit.h>
#include <pipeline/stereo_match_step.h>

#include <support/thrown_message.h>

#include <qzstereo/sgm/semiglobalmatching.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>

using namespace qztest;

namespace {

// MemTotal of /proc/meminfo in bytes (0 when it cannot be read).
uint64_t memTotal()
{
  std::ifstream in("/proc/meminfo");
  std::string key, unit;
  uint64_t value = 0;
  while (in >> key >> value >> unit)
    if (key == "MemTotal:")
      return value * 1024;
  return 0;
}

} // namespace

TEST(MatcherMemoryLimit, IsReadAsMebibytesIn64Bits)
{
  EXPECT_EQ(parseMatcherMemoryLimit("0"), 0u);
  EXPECT_EQ(parseMatcherMemoryLimit("4096"), 4096ull << 20); // beyond the int range in bytes
  EXPECT_EQ(parseMatcherMemoryLimit(" 12"), 12ull << 20);
  EXPECT_EQ(parseMatcherMemoryLimit("+3 MiB"), 3ull << 20);
  EXPECT_EQ(parseMatcherMemoryLimit("17592186044415"), 17592186044415ull << 20); // 2^44 - 1 MiB
}

// The reason names the variable, its value and what is wrong with it.
TEST(MatcherMemoryLimit, AnUnusableValueIsNamedWithWhatIsWrong)
{
  const std::string notANumber = " is not a decimal number of MiB";
  const std::string tooLarge = " is too large: at most 17592186044415 MiB";
  struct Case
  {
    const char* text;
    bool range;
    std::string reason;
  } cases[] = {
      {"", false, notANumber},
      {"abc", false, notANumber},
      {"-", false, notANumber},
      {"-1", false, " is negative: the limit is a number of MiB from 0 on"},
      {"17592186044416", true, tooLarge}, // 2^44 MiB
      {"18446744073709551615", true, tooLarge},
      {"99999999999999999999", true, tooLarge},
  };
  for (const Case& c : cases) {
    const std::string expected = std::string("QZ_SGM_MAXMEM \"") + c.text + "\"" + c.reason;
    if (c.range)
      EXPECT_EQ(thrownMessage<std::out_of_range>([&] { parseMatcherMemoryLimit(c.text); }), expected);
    else
      EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { parseMatcherMemoryLimit(c.text); }), expected);
  }
}

TEST(MatcherMemoryLimit, WithoutQzSgmMaxmemTheLimitIsHalfThePhysicalMemory)
{
  const uint64_t total = memTotal();
  ASSERT_GT(total, 0u);
  EXPECT_NEAR(static_cast<double>(physicalMemoryBytes()), static_cast<double>(total), 4096.0);
  EXPECT_EQ(defaultMatcherMemoryLimit(), physicalMemoryBytes() / 2);
  EXPECT_EQ(matcherMemoryLimit(nullptr), defaultMatcherMemoryLimit());
  // The variable overrides it; 0 sets no limit.
  EXPECT_EQ(matcherMemoryLimit("0"), 0u);
  EXPECT_EQ(matcherMemoryLimit("64"), 64ull << 20);
}

using StereoMatcherMemory = DepthTest;

// A pair whose full range would need far more than the memory: the range
// is shortened towards the far limit as QZ_SGM_MAXMEM would shorten it. The
// shortened range is still more than the matcher takes, so that pair fails
// without allocating anything, and the next pair is matched.
TEST_F(StereoMatcherMemory, WithoutQzSgmMaxmemALargeRangeIsCutByHalfThePhysicalMemory)
{
  ASSERT_EQ(std::getenv("QZ_SGM_MAXMEM"), nullptr) << "the case needs QZ_SGM_MAXMEM unset";
  LogFile log("2");
  map->setUInt32(Reg::DepthQualityReg, 1, false);
  openMatcher();
  PairValues far;
  far.timestamp = 100000000000ull;
  far.focalLength = 1e9f;
  feed(far);

  qzstereo::SemiGlobalMatching reference(28, 29);
  reference.setLimits(0, static_cast<unsigned long>(memTotal() / 2), false);
  const MatchRange expected =
      computeMatchRange(far.focalLength, far.baseline, 1, 0.1f, 100.0f, reference.getMaximumDisparityRange(16, 12));
  ASSERT_GT(expected.dmin, 0);
  const std::string line = "Matching failed on images with resolution 16x12 with disparity range ";
  const std::regex failed(line + "([0-9]+)-([0-9]+)");
  std::string text; // the match refers into it
  std::smatch match;
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] {
    text = log.text();
    return std::regex_search(text, match, failed);
  }));
  // Within the rounding of the page count of the two readings.
  const long dmin = std::stol(match[1]);
  const long end = std::stol(match[2]);
  EXPECT_NEAR(dmin, expected.dmin, 2);
  EXPECT_NEAR(end - dmin, expected.range, 2);
  EXPECT_LT(end, 400000002); // the whole range of 0.25 m to 100 m

  PairValues near;
  near.timestamp = far.timestamp + 1;
  feed(near);
  EXPECT_TRUE(sink.waitForCount(1));
}
