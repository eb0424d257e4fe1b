/*
 * Checks the builders of module ids and local URLs, the path and text helpers, the sleep
 * conversion and the probe id functions. The id builders take their prefix and overrides from the
 * branding registered in the BrandingControl singleton. The IdsTest fixture therefore installs its
 * own branding before each of its tests and puts a default one back afterwards, as that state is
 * shared by the whole program.
 */
#include "os_seams.h"
#include <support/test_support.h>

#include <gentlcore/modules/module_ids.h>
#include <gentlcore/os/string_utils.h>

#include <gtest/gtest.h>

#include <climits>
#include <utility>

using namespace GenTLCore;

namespace {

// Lets a test choose the device id: MakeDeviceModuleId builds the usual form until device is set,
// then uses it unchanged.
struct IdBranding : qztest::LoggingBranding
{
  std::string device;
  std::string GetDeviceModuleId(const std::string&, const std::string&, const std::string&) const override
  {
    return device;
  }
  std::string GetNumericIdPrefix() const override { return "n"; }
};

// Registers a branding with the prefix "qz" for the test and restores the default.
class IdsTest : public ::testing::Test
{
protected:
  void SetUp() override { Register(new IdBranding); }
  // Registering a new context replaces the test's branding, so later tests do not see its prefix.
  void TearDown() override
  {
    StaticInitContext empty;
    empty.branding = HandlePtr<GenTLBranding>(new DefaultBranding);
    BrandingControl::Instance()->Init(empty);
  }
  void Register(IdBranding* b)
  {
    // A plain pointer for changing the branding during a test. The HandlePtr below owns the
    // object, so this one must not be deleted and is usable only while that branding stays
    // registered.
    branding = b;
    StaticInitContext context;
    context.branding = HandlePtr<GenTLBranding>(b);
    BrandingControl::Instance()->Init(context);
  }
  IdBranding* branding = nullptr;
};

} // namespace

TEST_F(IdsTest, ModuleIdentifiers)
{
  EXPECT_EQ(MakeSystemModuleId(false), "qz_SYSTEM");
  EXPECT_EQ(MakeInterfaceModuleId("if0"), "if0");
  EXPECT_EQ(MakeRemoteDeviceModuleId("D"), "qz_RMT_D");
  EXPECT_EQ(MakeStreamModuleId("S", "0"), "qz_STM0_S");
  // The buffer id is the stream's id with the buffer number appended.
  EXPECT_EQ(MakeBufferModuleId("S", "0", 12), "qz_STM0_S_BUF12");
  EXPECT_EQ(MakeDeviceModuleId("D", "V", "M"), "qz_DEV_D");
  branding->device = "own-id";
  EXPECT_EQ(MakeDeviceModuleId("D", "V", "M"), "own-id");
  // Each byte becomes lowercase hex without padding: a, ff, 0 and 10 after the prefix n.
  EXPECT_EQ(MakeNumericId({0x0a, 0xff, 0x00, 0x10}), "naff010");

  const char* const events[] = {"err", "newbuf", "ftrinv", "ftrchn", "rmtdev", "mod", "unknown"};
  // Types 0 to 5 have names of their own; the last round passes 9, a type without one, and expects
  // "unknown".
  for (int type = 0; type <= 6; ++type)
    EXPECT_EQ(MakeEventModuleId(type == 6 ? 9 : type), std::string("qz_EVT") + events[type]);
}

TEST_F(IdsTest, LocalUrls)
{
  // Address and length are written in hex without 0x: 1234 characters give 4d2.
  EXPECT_EQ(MakeLocalUrl("X", std::string(1234, 'a'), 0xF0000000u), "local:X;f0000000;4d2");
  EXPECT_EQ(MakeLocalUrl("X", "", 0), "local:X;0;0");
}

TEST(ProducerPath, NamesTheFileThatHoldsTheCode)
{
  const std::string path = GetProducerPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  // The library code is linked into the test program, so its path is the program's; renaming the
  // program means changing this name.
  EXPECT_EQ(PathBaseName(path), "qz_gentlcore_test");
}

TEST(StringUtils, Paths)
{
  struct Case
  {
    const char* path;
    const char* base;
    const char* dir;
  };
  // Both kinds of slash separate. The separator belongs to neither part, so "/x" has an empty
  // directory, not "/".
  const Case cases[] = {
      {"/a/b.cti", "b.cti", "/a"}, {"dir/", "", "dir"}, {"name", "name", ""},
      {"/x", "x", ""},             {"c:\\d\\e", "e", "c:\\d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathBaseName(c.path), c.base) << c.path;
    EXPECT_EQ(PathDirName(c.path), c.dir) << c.path;
  }
}

TEST(StringUtils, TextHelpers)
{
  // Has no terminating zero, so the given length alone must stop the read.
  const char four[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(StringFromBuffer(four, 4), "abcd");
  EXPECT_EQ(StringFromBuffer("ab\0cd", 5), "ab");
  EXPECT_EQ(StringFromBuffer(nullptr, 4), "");
  EXPECT_EQ(StringFromBuffer(four, 0), "");

  const std::string mixed = std::string("AbC") + char(0xC4) + "z";
  EXPECT_EQ(ToLowerCase(mixed), std::string("abc") + char(0xC4) + "z"); // bytes above 127 stay

  const uint8_t bytes[9] = {0x00, 0x01, 0xab, 0xff, 4, 5, 6, 7, 8};
  EXPECT_EQ(FormatBytes(bytes, 0), "{ }");
  EXPECT_EQ(FormatBytes(bytes, 4), "{ 00 01 ab ff }");
  // At most eight bytes are printed; the ninth turns into the dots.
  EXPECT_EQ(FormatBytes(bytes, 9), "{ 00 01 ab ff 04 05 06 07 ... }");
  EXPECT_EQ(FormatBytes(nullptr, 3), "{ null }");

  std::vector<std::string> pieces{"old"};
  // Earlier contents of the vector are replaced, and empty pieces between, before or after
  // separators are dropped.
  SplitLines(";a;;b;c;", ';', pieces);
  EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", "c"}));
  SplitLines("last", ';', pieces);
  EXPECT_EQ(pieces, (std::vector<std::string>{"last"}));
  EXPECT_TRUE(IsHostLittleEndian());
}

// The sleeps are added up instead of slept (os_seams.h), so the longest one
// can show that the microseconds are counted in 64 bits.
TEST(StringUtils, SleepMillisecondsUsesWideProducts)
{
  // 2147484 is the first count whose product with 1000 exceeds INT32_MAX; negative times do not
  // sleep at all.
  const std::pair<int32_t, uint64_t> cases[] = {
      {20, 20000}, {0, 0}, {-5, 0}, {INT32_MIN, 0}, {2147484, 2147484000}, {INT32_MAX, 2147483647000}};
  for (const auto& c : cases) {
    // Switched on again for each case to start a new sum: the second case expects 0 right after
    // 20000 was recorded.
    qztest::RecordSleeps(true);
    SleepMilliseconds(c.first);
    EXPECT_EQ(qztest::RecordedSleepMicros(), c.second) << c.first;
  }
  // Later tests need real sleeps again.
  qztest::RecordSleeps(false);
}

TEST(ProbeIds, DisabledWithTheDefaultMarker)
{
  std::string key = "k";
  std::string value = "v";
  EXPECT_FALSE(IsProbeId("abc"));
  // The outputs start out filled to show that they are cleared, not left alone, when the id is no
  // probe id.
  ParseProbeId("abc", key, value);
  EXPECT_EQ(key, "");
  EXPECT_EQ(value, "");
}
