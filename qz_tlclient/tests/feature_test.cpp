// Feature helpers on a simulated camera's node map.
#include <support/simcam_fixture.h>
#include <support/thrown_message.h>

#include <GenApi/NodeMapRef.h>

#include <stdexcept>

namespace qzgtest {
namespace {

// Opens one camera with control access for each test and hands out its remote node map. Each test
// starts from the camera's start values, so writes in one do not show in another.
class Features : public SimCamTest
{
protected:
  void SetUp() override
  {
    SimCamTest::SetUp();
    // SimFloat has a range wide enough for the text conversions, and Gain starts at 5 so that a
    // reset is visible after another value was written.
    writeConfig("[interface if0]\n[camera cam0]\nfeature = SimFloat float RW value=0 min=-1e9 max=1e9\n"
                "value.Gain = 5\n");
    useProducer();
    dev = device("cam0");
    dev->open(qzg::Device::CONTROL);
    nm = dev->getRemoteNodeMap();
    ASSERT_NE(nm, nullptr);
  }

  // The message of the std::invalid_argument that f throws.
  std::shared_ptr<qzg::Device> dev;
  // Comes from dev, which stays open as long as the fixture lives. Declared after dev, it is
  // destroyed first.
  qzg::NodeMapPtr nm;
};

TEST_F(Features, FailuresByFlag)
{
  // With the flag off: the defaults; with it on: the message.
  EXPECT_FALSE(qzg::getBoolean(nm, "Missing"));
  // With the flag off a failed getter returns 0, false or an empty text, which a caller cannot
  // tell from a real value of that kind. Setters return false.
  EXPECT_EQ(qzg::getInteger(nm, "Missing"), 0);
  EXPECT_EQ(qzg::getString(nm, "Missing"), "");
  EXPECT_FALSE(qzg::setInteger(nm, "PayloadSize", 1));
  // The checks run in a fixed order: the feature must exist, then allow the access, then have the
  // right kind. AcquisitionStart shows the last two: reading it fails on access, while writing
  // text passes the access check and fails because a command has no text form.
  struct Case
  {
    std::function<void()> call;
    const char* message;
  } cases[] = {
    {[&] { qzg::getFloat(nm, "Missing", nullptr, nullptr, true); }, "Feature not found: Missing"},
    {[&] { qzg::setInteger(nm, "PayloadSize", 1, true); }, "Feature not writable: PayloadSize"},
    // Access comes before kind.
    {[&] { qzg::setBoolean(nm, "DeviceTemperature", true, true); }, "Feature not writable: DeviceTemperature"},
    {[&] { qzg::getString(nm, "SimSecret", true); }, "Feature not readable: SimSecret"},
    {[&] { qzg::getBoolean(nm, "Width", true); }, "Feature not boolean: Width"},
    {[&] { qzg::setFloat(nm, "Width", 1, true); }, "Feature not float: Width"},
    {[&] { qzg::callCommand(nm, "Width", true); }, "Feature not a command: Width"},
    {[&] { qzg::getEnum(nm, "Width", true); }, "Feature not enumeration: Width"},
    {[&] { qzg::getInteger(nm, "Gain", nullptr, nullptr, true); }, "Feature not integer: Gain"},
    {[&] { qzg::getString(nm, "AcquisitionStart", true); }, "Feature not readable: AcquisitionStart"},
    {[&] { qzg::setString(nm, "AcquisitionStart", "1", true); }, "Feature of unknown datatype: AcquisitionStart"},
    {[&] { qzg::setEnum(nm, "PixelFormat", "Mono16", true); }, "Enumeration 'PixelFormat' does not contain: Mono16"},
    {[&] { qzg::setString(nm, "PixelFormat", "Mono16", true); },
     "Enumeration 'PixelFormat' does not contain: Mono16"},
    // A missing value text is a failure like any other.
    {[&] { qzg::setString(nm, "DeviceUserID", nullptr, true); }, "Feature value missing: DeviceUserID"},
    {[&] { qzg::setEnum(nm, "PixelFormat", nullptr, true); }, "Feature value missing: PixelFormat"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>(c.call), c.message);
  // A null text follows the flag and returns false, unlike a malformed text, which throws even
  // with the flag off.
  EXPECT_FALSE(qzg::setString(nm, "DeviceUserID", nullptr));
  EXPECT_FALSE(qzg::setIPv4Address(nm, "GevCurrentIPAddress", nullptr));
}

TEST_F(Features, RangeErrorsComeFromGenApi)
{
  EXPECT_FALSE(qzg::setInteger(nm, "Width", 100000));
  // The wording belongs to GenApi, so only the feature's name is looked for. The error still
  // arrives as std::invalid_argument, like the helpers' own.
  const std::string message = qztest::thrownMessage<std::invalid_argument>([&] { qzg::setInteger(nm, "Width", 100000, true); });
  EXPECT_NE(message.find("Width"), std::string::npos) << message;
  // Both rejected writes left the start value in place.
  EXPECT_EQ(qzg::getInteger(nm, "Width"), 640);
}

TEST_F(Features, NumbersWithLimits)
{
  // Starting at -1, a value no limit here has, shows that the call really writes both limits.
  int64_t imin = -1, imax = -1;
  EXPECT_EQ(qzg::getInteger(nm, "Height", &imin, &imax), 480);
  EXPECT_EQ(imin, 16);
  EXPECT_EQ(imax, 4096);
  double fmin = -1, fmax = -1;
  EXPECT_DOUBLE_EQ(qzg::getFloat(nm, "ExposureTime", &fmin, &fmax), 10000);
  EXPECT_DOUBLE_EQ(fmin, 10);
  EXPECT_DOUBLE_EQ(fmax, 1000000);
  // The limits are optional; without pointers only the value is returned.
  EXPECT_DOUBLE_EQ(qzg::getFloat(nm, "ExposureTime"), 10000);
  // An enumeration answers its entry's value, as minimum and maximum too.
  EXPECT_EQ(qzg::getInteger(nm, "PixelFormat", &imin, &imax), 0x01080001);
  EXPECT_EQ(imin, 0x01080001);
  EXPECT_EQ(imax, 0x01080001);
  // An unknown feature sets the limits asked for to 0.
  EXPECT_EQ(qzg::getInteger(nm, "Missing", &imin, &imax), 0);
  EXPECT_EQ(imin, 0);
  EXPECT_EQ(imax, 0);
}

TEST_F(Features, WritesReachTheCamera)
{
  // One write of each kind, with the flag on so that a failure names its feature.
  EXPECT_TRUE(qzg::setInteger(nm, "Width", 1024, true));
  EXPECT_TRUE(qzg::setFloat(nm, "ExposureTime", 2500.5, true));
  EXPECT_TRUE(qzg::setBoolean(nm, "ReverseX", true, true));
  EXPECT_TRUE(qzg::setEnum(nm, "PixelFormat", "RGB8", true));
  EXPECT_TRUE(qzg::callCommand(nm, "AcquisitionStart", true));
  // Read from the camera, not from GenApi's cache.
  EXPECT_EQ(qzg::getInteger(nm, "Width", nullptr, nullptr, true, true), 1024);
  EXPECT_DOUBLE_EQ(qzg::getFloat(nm, "ExposureTime", nullptr, nullptr, true, true), 2500.5);
  EXPECT_TRUE(qzg::getBoolean(nm, "ReverseX", true, true));
  EXPECT_EQ(qzg::getEnum(nm, "PixelFormat", true), "RGB8");
  // The payload follows from the other features: 1024 columns, the untouched 480 lines and 3 bytes
  // per RGB8 pixel make 1474560. It is right only if both Width and PixelFormat arrived.
  EXPECT_EQ(qzg::getInteger(nm, "PayloadSize", nullptr, nullptr, true), 1024 * 480 * 3);
}

TEST_F(Features, IgnoringTheCache)
{
  ASSERT_TRUE(qzg::setFloat(nm, "Gain", 7, true));
  EXPECT_DOUBLE_EQ(qzg::getFloat(nm, "Gain"), 7);
  // The camera goes back to its start values behind GenApi's cache.
  ASSERT_TRUE(qzg::callCommand(nm, "DeviceReset", true));
  // By default a read may come from the cache, so it still gives the 7 written before the reset.
  // Code that needs the camera's present value must pass the last flag.
  EXPECT_DOUBLE_EQ(qzg::getFloat(nm, "Gain"), 7);
  EXPECT_DOUBLE_EQ(qzg::getFloat(nm, "Gain", nullptr, nullptr, true, true), 5);
}

TEST_F(Features, EnumerationEntries)
{
  // The old entry must vanish: the list is replaced, not appended to.
  std::vector<std::string> list{"stale"};
  EXPECT_EQ(qzg::getEnum(nm, "PixelFormat", list, true), "Mono8");
  EXPECT_EQ(list, (std::vector<std::string>{"Mono8", "RGB8", "BayerRG8", "YCbCr411_8", "YCbCr422_8"}));
  // A failed read empties the list too, so entries of an earlier feature cannot be taken for this
  // one's.
  EXPECT_EQ(qzg::getEnum(nm, "Missing", list), "");
  EXPECT_TRUE(list.empty());
}

TEST_F(Features, TextsByKindAndRepresentation)
{
  // The node's representation chooses the form: dotted decimal for IPv4, two-digit hex groups for
  // MAC, and hex without a prefix for the register.
  EXPECT_EQ(qzg::getString(nm, "GevCurrentIPAddress", true), "192.168.0.10");
  EXPECT_EQ(qzg::getString(nm, "GevMACAddress", true), "01:02:03:0a:0b:0c");
  EXPECT_EQ(qzg::getString(nm, "SimRegisterValue", true), "ff");
  EXPECT_EQ(qzg::getString(nm, "Width", true), "640");
  EXPECT_EQ(qzg::getString(nm, "ReverseX", true), "0");
  EXPECT_EQ(qzg::getString(nm, "PixelFormat", true), "Mono8");
  EXPECT_EQ(qzg::getString(nm, "DeviceModelName", true), "SimCam Model");
  // Floats are written with six significant digits, so 1234567 comes back as 1.23457e+06. Reading
  // a text and setting it again can therefore lose precision.
  for (const std::pair<const char*, const char*>& c :
       {std::make_pair("12500", "12500"), std::make_pair("0.5", "0.5"), std::make_pair("1234567", "1.23457e+06")}) {
    ASSERT_TRUE(qzg::setString(nm, "SimFloat", c.first, true));
    EXPECT_EQ(qzg::getString(nm, "SimFloat", true), c.second);
  }
}

TEST_F(Features, SetStringConversions)
{
  struct Case
  {
    const char* feature;
    const char* text;
    int64_t expected;
  } cases[] = {
    {"ReverseX", "TRUE", 1},      {"ReverseX", "False", 0},        {"ReverseX", "1", 1},
    {"ReverseX", "7", 1},         {"ReverseX", "0", 0},            {"SimRegisterValue", "ff", 255},
    {"SimRegisterValue", "0x1F", 31}, {"OffsetX", "12abc", 12},
    {"GevCurrentIPAddress", "10.1.2.3", 0x0A010203}, {"GevCurrentIPAddress", "192.168.0.10", 0xC0A8000A},
    {"PixelFormat", "BayerRG8", 0x01080009},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(qzg::setString(nm, c.feature, c.text, true)) << c.feature << " " << c.text;
    // A boolean is read with its own getter and widened to 0 or 1, so that one column of expected
    // values serves all kinds.
    const int64_t value = std::string(c.feature) == "ReverseX" ? qzg::getBoolean(nm, c.feature, true)
                                                               : qzg::getInteger(nm, c.feature, nullptr, nullptr, true);
    EXPECT_EQ(value, c.expected) << c.feature << " " << c.text;
  }
  ASSERT_TRUE(qzg::setString(nm, "DeviceUserID", "right", true));
  EXPECT_EQ(qzg::getString(nm, "DeviceUserID", true), "right");
  // Double precision: 0.1 stays 0.1.
  ASSERT_TRUE(qzg::setString(nm, "SimFloat", "0.1", true));
  // Compared exactly: had the text passed through a float, the value would be about 0.1000000015.
  EXPECT_EQ(qzg::getFloat(nm, "SimFloat", nullptr, nullptr, true), 0.1);
}

TEST_F(Features, MalformedTextsThrowWhateverTheFlag)
{
  // A text that cannot be parsed is not covered by the flag, so callers passing user input must be
  // ready for the exception.
  EXPECT_THROW(qzg::setString(nm, "ReverseX", "yes", false), std::invalid_argument);
  // The messages are those of the standard library's conversion functions, and another library may
  // word them differently.
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::setString(nm, "ReverseX", "yes"); }), "stoi");
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::setString(nm, "Width", "wide"); }), "stoll");
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::setString(nm, "SimFloat", "x"); }), "stod");
}

TEST_F(Features, AddressesMustBeWhole)
{
  // A short or out-of-range address would reach the camera as a wrong one.
  for (const char* text : {"10.0.0", "10", "10.0.0.1.5", "10.0.0.256", "10.0.0.-1", "10.0.0.1x", ""}) {
    // The texts cover too few and too many groups, values outside 0 to 255, trailing characters
    // and no text at all. The flag is off in each call, and they throw all the same.
    EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::setIPv4Address(nm, "GevCurrentIPAddress", text); }),
              std::string("Invalid IPv4 address: ") + text);
    EXPECT_THROW(qzg::setString(nm, "GevCurrentIPAddress", text), std::invalid_argument) << text;
  }
  // Groups without a leading number already fail in the conversion, before the address check can
  // give its own message.
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::setIPv4Address(nm, "GevCurrentIPAddress", "a.b.c.d"); }), "stoi");
  // None of the rejected addresses reached the camera.
  EXPECT_EQ(qzg::getString(nm, "GevCurrentIPAddress", true), "192.168.0.10");
  EXPECT_TRUE(qzg::setIPv4Address(nm, "GevCurrentIPAddress", "10.0.0.1", true));
  EXPECT_EQ(qzg::getInteger(nm, "GevCurrentIPAddress"), 0x0A000001);

  EXPECT_EQ(qzg::parseMACAddress("01:02:03:0a:0b:0c"), 0x0102030A0B0Cll);
  // Five groups, seven groups, and a group of hex 100, which is 256 and does not fit into a byte.
  for (const char* text : {"01:02:03:0a:0b", "01:02:03:0a:0b:0c:0d", "01:02:03:0a:0b:100"})
    EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::parseMACAddress(text); }), std::string("Invalid MAC address: ") + text);
}

TEST_F(Features, CheckFeature)
{
  // There is no result to test: a match returns quietly and a mismatch throws.
  qzg::checkFeature(nm, "PixelFormat", "Mono8");
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::checkFeature(nm, "PixelFormat", "RGB8"); }), "PixelFormat == RGB8 expected: Mono8");
  // An empty current text passes.
  qzg::checkFeature(nm, "DeviceUserID", "anything");
  // An empty text passes, but a missing feature does not.
  EXPECT_EQ(qztest::thrownMessage<std::invalid_argument>([&] { qzg::checkFeature(nm, "Missing", "x"); }), "Feature not found: Missing");
}

} // namespace
} // namespace qzgtest
