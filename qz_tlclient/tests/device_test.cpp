// Devices: opening with access escalation, identification, node maps, and
// finding devices across producers.
#include <support/simcam_fixture.h>

#include <GenApi/NodeMapRef.h>

#include <algorithm>

namespace qzgtest {
namespace {

using Devices = SimCamTest;

// Opens the device and turns the outcome into text, so that one table can hold successes and
// failures. Only GenTLException is caught; an exception of another type fails the test.
std::string openFailure(qzg::Device& d, qzg::Device::ACCESS access)
{
  try {
    d.open(access);
  } catch (const qzg::GenTLException& e) {
    return e.what();
  }
  return "(opened)";
}

TEST_F(Devices, AccessEscalatesOnlyPastUnimplementedFlags)
{
  // A refusal with -1003 moves on to the next higher flag, in the order 2 (read-only), 3
  // (control), 4 (exclusive); any success or the refusal with -1005 ends the attempts. With
  // read-only and control both refused by -1003, a READONLY request therefore tries 2 and 3 and
  // opens with 4.
  struct Case
  {
    const char* refusals;
    qzg::Device::ACCESS access;
    std::vector<int> tried; // access flags that reached the camera, in order
    bool opens;
  } cases[] = {
    {"refuseAccess = control -1003\n", qzg::Device::CONTROL, {3, 4}, true},
    {"refuseAccess = readonly -1003\nrefuseAccess = control -1003\n", qzg::Device::READONLY, {2, 3, 4}, true},
    {"refuseAccess = control -1003\nrefuseAccess = exclusive -1003\n", qzg::Device::CONTROL, {3, 4}, false},
    {"refuseAccess = control -1005\n", qzg::Device::CONTROL, {3}, false},
    {"", qzg::Device::EXCLUSIVE, {4}, true},
  };
  for (const Case& c : cases) {
    writeConfig(std::string("[interface if0]\n[camera cam0]\n") + c.refusals);
    const std::string path = useProducer();
    std::shared_ptr<qzg::Device> d = device("cam0");
    // Cleared after the device was found, so that the counters hold only what open() does.
    resetCounts(path);
    const std::string failure = openFailure(*d, c.access);
    EXPECT_EQ(failure == "(opened)", c.opens) << c.refusals << failure;
    // All three flags are checked, not just the expected ones, so an attempt too many, or the same
    // flag tried twice, fails as well.
    for (int flag = 2; flag <= 4; ++flag) {
      const bool tried = std::find(c.tried.begin(), c.tried.end(), flag) != c.tried.end();
      EXPECT_EQ(count(path, "open:cam0:" + std::to_string(flag)), tried ? 1 : 0) << c.refusals << flag;
    }
    if (!c.opens) {
      // rfind with position 0 tests for a prefix; the rest of the message is left open.
      EXPECT_EQ(failure.rfind("Device::open() failed: simcam: access", 0), 0u) << failure;
      // The opening of the interface for the attempt is undone: closing the
      // listing's own opening closes it.
      d->getParent()->close();
      EXPECT_EQ(d->getParent()->getHandle(), nullptr);
    }
    // The device is let go before the systems are cleared, so that the next case starts from its
    // own configuration.
    d.reset();
    qzg::System::clearSystems();
  }
}

TEST_F(Devices, CountedOpens)
{
  // Opens are counted: the second one reaches neither the producer nor changes the access, and the
  // first close only lowers the count. The device is closed for real when the count returns to
  // zero.
  const std::string path = useProducer();
  std::shared_ptr<qzg::Device> d = device("cam0");
  d->open(qzg::Device::CONTROL);
  d->open(qzg::Device::READONLY);
  d->close();
  EXPECT_NE(d->getHandle(), nullptr);
  EXPECT_EQ(count(path, "IFOpenDevice"), 1);
  d->close();
  EXPECT_EQ(d->getHandle(), nullptr);
  EXPECT_EQ(count(path, "DevClose"), 1);
  // A close without a matching open does nothing, so the count cannot fall below zero.
  d->close();
  EXPECT_EQ(count(path, "DevClose"), 1);
}

TEST_F(Devices, Identification)
{
  // The three cameras differ in status to cover the access texts of devices that are not open;
  // cam0 alone carries the identification texts.
  writeConfig("[producer]\ntltype = U3V\n[interface if0]\n[camera cam0]\nvendor = Acme\nmodel = Eye\nserial = 77\n"
              "version = 2.5\nuserName = left\ndisplayName = Left eye\ntimestampFrequency = 125000000\n"
              "[camera cam1]\nstatus = busy\n[camera cam2]\nstatus = noaccess\n");
  const std::string path = useProducer();
  std::shared_ptr<qzg::Interface> itf = onlyInterface();
  std::vector<std::shared_ptr<qzg::Device>> devices = itf->getDevices();
  ASSERT_EQ(devices.size(), 3u);
  qzg::Device& d = *devices[0];

  // Closed: through the open interface.
  EXPECT_EQ(d.getVendor(), "Acme");
  EXPECT_EQ(d.getAccessStatus(), "ReadWrite");
  EXPECT_EQ(devices[1]->getAccessStatus(), "Busy");
  EXPECT_EQ(devices[2]->getAccessStatus(), "NoAccess");
  // The counters tell which route answered: a closed device is asked about through its interface,
  // an open one through its own handle.
  EXPECT_GT(count(path, "IFGetDeviceInfo"), 0);
  EXPECT_EQ(count(path, "DevGetInfo"), 0);

  d.open(qzg::Device::READONLY);
  EXPECT_EQ(d.getModel(), "Eye");
  EXPECT_EQ(d.getSerialNumber(), "77");
  EXPECT_EQ(d.getVersion(), "2.5");
  EXPECT_EQ(d.getUserDefinedName(), "left");
  EXPECT_EQ(d.getDisplayName(), "Left eye");
  EXPECT_EQ(d.getTLType(), "U3V");
  EXPECT_EQ(d.getTimestampFrequency(), 125000000u);
  // Opened read-only by this process: reported as open.
  EXPECT_EQ(d.getAccessStatus(), "OpenReadWrite");
  EXPECT_GT(count(path, "DevGetInfo"), 0);
  ASSERT_NE(d.getNodeMap(), nullptr);
  // This is the device module's own node map on the host side, not the camera's, which
  // getRemoteNodeMap() gives.
  EXPECT_EQ(qzg::getString(d.getNodeMap(), "DeviceID", true), "cam0");
  d.close();

  // Interface closed too: nothing to ask.
  itf->close();
  // Needed because the closed device above already asked through the interface. From here a count
  // of 0 shows that the empty answers come without a call to the producer.
  resetCounts(path);
  EXPECT_EQ(d.getVendor(), "");
  EXPECT_EQ(d.getAccessStatus(), "");
  EXPECT_EQ(d.getTimestampFrequency(), 0u);
  EXPECT_EQ(count(path, "IFGetDeviceInfo"), 0);
}

TEST_F(Devices, AccessStatusTexts)
{
  // Codes 5 and 6 share one text, which is why the read-only device above reports OpenReadWrite.
  // Zero and codes outside 1 to 6 become Unknown.
  const std::pair<int32_t, const char*> cases[] = {{0, "Unknown"},       {1, "ReadWrite"}, {2, "ReadOnly"},
                                                   {3, "NoAccess"},      {4, "Busy"},      {5, "OpenReadWrite"},
                                                   {6, "OpenReadWrite"}, {7, "Unknown"},   {-1, "Unknown"}};
  for (const auto& c : cases)
    EXPECT_EQ(qzg::accessStatusText(c.first), c.second) << c.first;
}

TEST_F(Devices, ClosedDeviceHasNoNodeMapsOrStreams)
{
  useProducer();
  // Found but never opened: the getters answer with null or an empty list instead of throwing.
  std::shared_ptr<qzg::Device> d = device("cam0");
  EXPECT_EQ(d->getNodeMap(), nullptr);
  EXPECT_EQ(d->getRemoteNodeMap(), nullptr);
  EXPECT_TRUE(d->getStreams().empty());
}

TEST_F(Devices, RefusedRemotePortGivesNoNodeMapUntilItWorks)
{
  // The fault strikes only the first DevGetPort call.
  writeConfig("[producer]\nfault = DevGetPort -1001 once\n[interface if0]\n[camera cam0]\n");
  useProducer();
  std::shared_ptr<qzg::Device> d = device("cam0");
  d->open(qzg::Device::CONTROL);
  EXPECT_EQ(d->getRemoteNodeMap(), nullptr);
  // The failure is not remembered: the second call asks for the port again and succeeds without
  // reopening the device.
  EXPECT_NE(d->getRemoteNodeMap(), nullptr);
}

TEST_F(Devices, FindingDevicesAcrossProducers)
{
  // Producer a.cti sees cam0 and dev:x; b.cti sees these and cam1 on the interface solo. That
  // makes the five devices expected below.
  writeConfig("[interface shared]\n[interface solo]\nonly = b.cti\n[interface ifA]\n"
              "[camera cam0]\ninterface = shared\nserial = 100\n"
              "[camera cam1]\nonly = b.cti\ninterface = solo\nserial = 100\n"
              "[camera dev:x]\ninterface = ifA\n");
  const std::string a = install("a.cti");
  const std::string b = install("b.cti");
  const std::string both = a + ":" + b;
  ASSERT_TRUE(qzg::System::setSystemsPath(both.c_str(), nullptr));

  EXPECT_EQ(qzg::getDevices().size(), 5u);
  EXPECT_EQ(qzg::getDevice(""), nullptr);
  EXPECT_EQ(qzg::getDevice(nullptr), nullptr);

  testing::internal::CaptureStderr();
  // Serial 100 fits cam0 through both producers and cam1 through b.cti. An ambiguous name gives no
  // device and an error line, not the first match.
  EXPECT_EQ(qzg::getDevice("100"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Finding device '100' through different producers.\n");

  // The interface name before the colon narrows the search: solo exists only in b.cti and holds
  // one camera with this serial.
  std::shared_ptr<qzg::Device> solo = qzg::getDevice("solo:100");
  ASSERT_NE(solo, nullptr);
  EXPECT_EQ(solo->getID(), "cam1");
  // Everything after the first colon names the device.
  resetCounts(a);
  testing::internal::CaptureStderr();
  EXPECT_EQ(qzg::getDevice("ifA:dev:x"), nullptr); // on both producers
  testing::internal::GetCapturedStderr();
  // Only the named interface is searched: a.cti also has the interface shared, whose device list
  // is not updated.
  EXPECT_EQ(count(a, "IFUpdateDeviceList"), 1);
  // dev:x hangs on ifA, so the search on solo finds nothing.
  EXPECT_EQ(qzg::getDevice("solo:dev:x"), nullptr);
}

} // namespace
} // namespace qzgtest
