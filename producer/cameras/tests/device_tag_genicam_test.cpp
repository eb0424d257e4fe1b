/*
 * Checks what a tag for a pair of cameras reports and how it follows the two cameras it is built
 * from. Before each test the fixture writes one configuration and lists its cameras; the tests
 * then build tags from a left camera, a right camera and an optional suffix. Expected values are
 * derived from that configuration, so a change to its text changes the results below.
 */
#include <cameras/genicam/device_tag_genicam.h>
#include <cameras/testcamera/test_device_tag.h>

#include <support/genicam_fixture.h>

#include <gtest/gtest.h>

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;
using qzcamtest::PairTag;

namespace {

class DeviceTagGenICamTest : public qzcamtest::GenICamTest
{
protected:
  void SetUp() override
  {
    GenICamTest::SetUp();
    // The user names of a pair differ only in their last letter, which the pair's name drops:
    // stereoL and stereoR give "stereo". Only camera D sets a serial number, and camera busy sets
    // no user name.
    writeConfig("[interface eth0]\n[interface eth1]\n[interface BaslerGigE{7}]\ntltype = U3V\n"
                "[camera D]\ninterface = eth0\nuserName = stereoL\nserial = 4711\n"
                "[camera E]\ninterface = eth1\nuserName = stereoR\n"
                "[camera B]\ninterface = BaslerGigE{7}\nuserName = bL\n"
                "[camera C]\ninterface = BaslerGigE{7}\nuserName = bR\n"
                "[camera busy]\ninterface = eth0\nstatus = busy\n");
    all = allCameras();
  }
  std::shared_ptr<qzg::Device> cam(const std::string& id) { return camera(all, id); }
  // Keeps the devices alive for the whole test. The camera checks compare pointers, so both sides
  // have to come from this one list.
  std::vector<std::shared_ptr<qzg::Device>> all;
};

} // namespace

TEST_F(DeviceTagGenICamTest, IdentityOfThePair)
{
  for (const std::string suffix : {"", "-mono"}) {
    PairTag tag(cam("D"), cam("E"), suffix);
    // The ID joins both interface IDs with a comma, then adds the left camera's ID and the suffix,
    // as in "eth0,eth1#D-mono".
    EXPECT_EQ(tag.GetID(), "eth0,eth1#D" + suffix);
    EXPECT_EQ(tag.GetSerialNumber(), "4711" + suffix);
    EXPECT_EQ(tag.GetUserDefinedName(), "stereo" + suffix);
    EXPECT_TRUE(tag.HasUserDefinedName());
    EXPECT_EQ(tag.GetVendorName(), "Tarvello GmbH");
    EXPECT_EQ(tag.GetManufacturerInfo(), "Tarvello GmbH");
    EXPECT_EQ(tag.GetModelName(), "qz_kelvore");
    EXPECT_EQ(tag.GetVersion(), "23.01.2");
    EXPECT_EQ(tag.GetTLVersionMajor(), 0);
    EXPECT_EQ(tag.GetTLVersionMinor(), 0);
    EXPECT_FALSE(tag.IsInaccessible());
    EXPECT_TRUE(tag.IsAvailableReadWrite());
    EXPECT_TRUE(tag.IsAvailableReadOnly());
    // A probe does not match even when it is given the tag's own ID.
    EXPECT_FALSE(tag.MatchesProbe("ID", tag.GetID()));
    EXPECT_EQ(tag.getLeftCamera(), cam("D"));
    EXPECT_EQ(tag.getRightCamera(), cam("E"));
  }
  // On interfaces named by Basler the type stands for both interfaces.
  EXPECT_EQ(PairTag(cam("B"), cam("C")).GetID(), "U3V,U3V#B");
}

TEST_F(DeviceTagGenICamTest, AccessFollowsTheLeftCamera)
{
  // Camera E on the right is not marked busy, so the refused access comes from the left one. Busy
  // is not the same as inaccessible.
  PairTag busy(cam("busy"), cam("E"));
  EXPECT_FALSE(busy.IsAvailableReadWrite());
  EXPECT_FALSE(busy.IsAvailableReadOnly());
  EXPECT_FALSE(busy.IsInaccessible());
  // A left camera without user-defined name gives an empty one.
  EXPECT_EQ(busy.GetUserDefinedName(), "");
  // The suffix is still appended when there is no name to put it after.
  EXPECT_EQ(PairTag(cam("busy"), cam("E"), "-mono").GetUserDefinedName(), "-mono");
}

TEST_F(DeviceTagGenICamTest, SameDeviceByIdentifier)
{
  PairTag tag(cam("D"), cam("E"));
  PairTag again(cam("D"), cam("E"));
  // The ID names the left camera but not the right one, so here only the right camera's interface
  // sets the two pairs apart.
  PairTag otherRight(cam("D"), cam("busy")); // "eth0,eth0#D"
  PairTag mono(cam("D"), cam("E"), "-mono");
  EXPECT_TRUE(tag.IsSameDevice(&again));
  EXPECT_FALSE(tag.IsSameDevice(&otherRight));
  EXPECT_FALSE(tag.IsSameDevice(&mono));
  EXPECT_FALSE(tag.IsSameDevice(nullptr));
}

TEST_F(DeviceTagGenICamTest, UpdateTakesOverAnotherPairTagOnly)
{
  PairTag tag(cam("D"), cam("E"));
  tag.setModel("qz_kelvore 160c-4-5M-H3");
  // The copy takes the model set on the tag, not the default one, and renaming the copy afterwards
  // leaves the original's name alone.
  PairTag copy(tag);
  EXPECT_EQ(copy.GetModelName(), "qz_kelvore 160c-4-5M-H3");
  copy.setUserDefinedName("renamed");
  EXPECT_EQ(tag.GetUserDefinedName(), "stereo");

  PairTag other(cam("B"), cam("C"), "-mono");
  // Update replaces the model set above as well as the identity and both cameras, so the tag is
  // back at the plain model name.
  tag.Update(&other);
  EXPECT_EQ(tag.GetID(), "U3V,U3V#B-mono");
  EXPECT_EQ(tag.GetModelName(), "qz_kelvore");
  EXPECT_EQ(tag.GetUserDefinedName(), "b-mono");
  EXPECT_EQ(tag.GetSerialNumber(), "SN-B-mono");
  EXPECT_EQ(tag.getLeftCamera(), cam("B"));
  EXPECT_EQ(tag.getRightCamera(), cam("C"));

  // A tag of another type is ignored: the ID taken over from the previous update stays.
  DeviceTagTest notAPair("1000", "set", dir + "/missing_param.txt", {});
  tag.Update(&notAPair);
  EXPECT_EQ(tag.GetID(), "U3V,U3V#B-mono");
}
