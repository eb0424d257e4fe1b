// The producer over a vendor's producer (the simulated camera producer on
// QZ_SGM_GENTL64_PATH): its interfaces are listed behind the test interface
// and can be searched for stereo devices.
#include "cti_fixture.h"

#include <cstdlib>
#include <fstream>

namespace {

using namespace qztest;

// Loads a simulated vendor producer behind the producer under test and checks how the vendor's
// interfaces are listed. The configuration and a copy of the vendor library go into a temporary
// directory, and the environment variables naming them are set before GCInitLib and TLOpen. The
// directory is removed only after GCCloseLib. The test expects the test interface at index 0 and
// opens each interface after it to search for devices.
class CtiVendorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/qz_cti_vendor_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::ofstream(dir + "/simcam.conf") << "[interface simif0]\n[camera c0]\nuserName = xL\n[camera c1]\nuserName = xR\n";
    std::filesystem::copy_file(QZ_SIMCAM_CTI, dir + "/simcam.cti");
    setenv("QZ_SIMCAM_CONFIG", (dir + "/simcam.conf").c_str(), 1);
    setenv("QZ_SGM_GENTL64_PATH", (dir + "/simcam.cti").c_str(), 1);
    // The environment belongs to the whole process, so values inherited or left by another test
    // would otherwise act here too.
    unsetenv("QZ_SGM_TEST_INTERFACE_DIR");
    unsetenv("QZ_DEPTH_ENGINE_TL_INTERFACES");
    ASSERT_NE(p.library, nullptr) << dlerror();
    ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
    ASSERT_EQ(p.TLOpen(&tl), GC_ERR_SUCCESS);
  }
  void TearDown() override
  {
    p.GCCloseLib();
    std::filesystem::remove_all(dir);
  }

  const Cti& p = LoadedCti();
  std::string dir;
  TL_HANDLE tl = nullptr;
};

TEST_F(CtiVendorTest, VendorInterfacesFollowTheTestInterface)
{
  const std::string folder = MakeTestFolder();
  setenv("QZ_SGM_TEST_INTERFACE_DIR", folder.c_str(), 1);
  ASSERT_EQ(p.TLUpdateInterfaceList(tl, nullptr, 1000), GC_ERR_SUCCESS);
  unsetenv("QZ_SGM_TEST_INTERFACE_DIR");
  std::filesystem::remove_all(folder);
  uint32_t interfaces = 0;
  ASSERT_EQ(p.TLGetNumInterfaces(tl, &interfaces), GC_ERR_SUCCESS);
  // One test interface and at least one from the vendor; with fewer, the loop below would check
  // nothing.
  ASSERT_GE(interfaces, 2u);
  char id[256] = {};
  size_t size = sizeof id;
  ASSERT_EQ(p.TLGetInterfaceID(tl, 0, id, &size), GC_ERR_SUCCESS);
  EXPECT_STREQ(id, "qz_test");
  for (uint32_t i = 1; i < interfaces; ++i) {
    // The size is the capacity on entry and the used length on return, so it is reset before each
    // call.
    size = sizeof id;
    ASSERT_EQ(p.TLGetInterfaceID(tl, i, id, &size), GC_ERR_SUCCESS);
    EXPECT_STRNE(id, "qz_test");
    IF_HANDLE iface = nullptr;
    ASSERT_EQ(p.TLOpenInterface(tl, id, &iface), GC_ERR_SUCCESS);
    EXPECT_EQ(p.IFUpdateDeviceList(iface, nullptr, 1000), GC_ERR_SUCCESS);
  }
}

} // namespace
