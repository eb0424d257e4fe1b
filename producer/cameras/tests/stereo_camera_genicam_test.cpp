/*
 * Tests two static helpers of StereoCameraGenICam: the link speed read from the system's network
 * folder, and the duration of a number of frame periods. NetFolder builds a tree of speed files in
 * a test directory, and its root is passed to getLinkSpeedFromSystem(), so the results do not
 * depend on the host's network. Names or texts that yield no speed must give kUnknown.
 */
#include <cameras/genicam/stereo_camera_genicam.h>

#include <support/testdir.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace GenTLCore::qz_depth_engine;

namespace {

// A folder in place of /sys/class/net/ with the speed files the test writes.
class NetFolder
{
public:
  std::string root() const { return dir.path("net/"); }
  void speed(const std::string& relative, const std::string& text)
  {
    const std::string folder = dir.path("net/" + relative);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/speed") << text;
  }
  TestDir dir;
};

const uint64_t kUnknown = StereoCameraGenICam::kUnknownLinkSpeed;

} // namespace

TEST(LinkSpeed, OneOrTwoInterfaces)
{
  NetFolder net;
  net.speed("eth0", "10000\n");
  net.speed("eth1", "1000\n");
  net.speed("eth2", " 1000 Mbit\n");
  net.speed("down", "-1\n");
  net.speed("text", "unknown\n");
  // The files count in Mbit/s, the results in bytes per second: 1000 * 1000000 / 8 = 125000000.
  // Two interfaces give twice the slower one, so 10000 with 1000 makes 250000000, while the same
  // name twice counts once. If either side has no speed, the whole is unknown.
  const struct
  {
    std::string first;
    std::optional<std::string> second;
    uint64_t speed;
  } cases[] = {
    {"eth1", std::nullopt, 125000000u},
    {"eth2", std::nullopt, 125000000u},
    {"eth0", std::string("eth1"), 250000000u},
    {"eth1", std::string("eth0"), 250000000u},
    {"eth1", std::string("eth1"), 125000000u},
    {"eth1", std::string("missing"), kUnknown},
    {"missing", std::nullopt, kUnknown},
    {"missing", std::string("eth1"), kUnknown},
    {"down", std::nullopt, kUnknown},
    {"text", std::nullopt, kUnknown},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StereoCameraGenICam::getLinkSpeedFromSystem(c.first, c.second, net.root()), c.speed)
        << c.first << " " << c.second.value_or("(none)");
}

// Interface IDs come from other vendors' producers: only plain interface
// names may name a file below the root, however the files lie.
TEST(LinkSpeed, NamesThatAreNotPlainInterfaceNamesReadNothing)
{
  NetFolder net;
  net.speed("eth1", "1000\n");
  net.speed("../outside", "1000\n");
  net.speed("eth1/deeper", "1000\n");
  net.speed(".", "1000\n");
  // Linux interface names have at most 15 characters: this one has 15 and is read below, the next
  // has 16 and is refused although its file exists.
  net.speed("abcdefghijklmno", "1000\n");
  net.speed("abcdefghijklmnop", "1000\n");
  std::ofstream(net.dir.path("speed")) << "1000\n"; // what ".." would reach
  EXPECT_EQ(StereoCameraGenICam::getLinkSpeedFromSystem("abcdefghijklmno", std::nullopt, net.root()), 125000000u);
  // The explicit length 6 keeps the zero byte inside the name; cut off there, it would read as
  // eth1, which has a file.
  const std::vector<std::string> names = {"../outside", "eth1/deeper",        ".", "..",
                                          "abcdefghijklmnop", std::string("eth1\0x", 6), ""};
  for (const std::string& name : names) {
    EXPECT_EQ(StereoCameraGenICam::getLinkSpeedFromSystem(name, std::nullopt, net.root()), kUnknown) << name;
    EXPECT_EQ(StereoCameraGenICam::getLinkSpeedFromSystem("eth1", name, net.root()), kUnknown) << name;
  }
}

TEST(FramePeriods, RatesBelowOneHertzCountAsOne)
{
  // Three periods at 25 Hz last 3000 / 25 = 120 ms; at 7 Hz the 428.57 ms are cut to 428, not
  // rounded up.
  EXPECT_EQ(StereoCameraGenICam::framePeriodsMs(25.0f, 3), 120);
  EXPECT_EQ(StereoCameraGenICam::framePeriodsMs(9.0f, 3), 333);
  EXPECT_EQ(StereoCameraGenICam::framePeriodsMs(7.0f, 3), 428);
  // NaN compares false with any number, so a plain test for rate < 1 would let it through.
  for (float rate : {0.0f, -5.0f, 0.5f, std::numeric_limits<float>::quiet_NaN(),
                     -std::numeric_limits<float>::infinity()})
    EXPECT_EQ(StereoCameraGenICam::framePeriodsMs(rate, 3), 3000) << rate;
  EXPECT_EQ(StereoCameraGenICam::framePeriodsMs(std::numeric_limits<float>::infinity(), 3), 0);
}
