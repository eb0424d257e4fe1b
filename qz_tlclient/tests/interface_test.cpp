// Interfaces: counted opens, information, device listings with reuse and
// recovery from a stale handle, device lookup.
#include <support/simcam_fixture.h>

namespace qzgtest {
namespace {

using Interfaces = SimCamTest;

TEST_F(Interfaces, ClosedInterfaceListsNothing)
{
  const std::string path = useProducer();
  std::shared_ptr<qzg::Interface> itf = onlyInterface();
  itf->close(); // the opening of the listing
  // One close more than there were opens. The count must not go below zero, or the single open()
  // further down would not bring the handle back.
  itf->close();
  EXPECT_EQ(itf->getHandle(), nullptr);
  // Counting starts afresh here, so the zeros below show that the closed interface answers by
  // itself, without asking the producer for a listing or a name.
  resetCounts(path);
  EXPECT_TRUE(itf->getDevices().empty());
  EXPECT_EQ(count(path, "IFUpdateDeviceList"), 0);
  // With the system closed as well there is nothing to ask.
  EXPECT_EQ(itf->getDisplayName(), "");
  EXPECT_EQ(count(path, "TLGetInterfaceInfo"), 0);
  itf->open();
  EXPECT_EQ(itf->getDisplayName(), "SimCam interface (simif0)");
  EXPECT_EQ(itf->getTLType(), "GEV");
  EXPECT_EQ(itf->getDevices().size(), 1u);
}

TEST_F(Interfaces, HeldDevicesAreHandedOutAgain)
{
  writeConfig("[interface if0]\n[camera cam0]\n[camera cam1]\n");
  useProducer();
  std::shared_ptr<qzg::Interface> itf = onlyInterface();
  std::vector<std::shared_ptr<qzg::Device>> first = itf->getDevices();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1]->getID(), "cam1");
  std::weak_ptr<qzg::Device> dropped = first[1];
  std::shared_ptr<qzg::Device> kept = first[0];
  // Dropping the vector leaves cam0 held by kept and cam1 by nobody. That cam1 expires shows that
  // the interface keeps no owning reference to the devices it lists.
  first.clear();
  EXPECT_TRUE(dropped.expired());
  std::vector<std::shared_ptr<qzg::Device>> second = itf->getDevices();
  EXPECT_EQ(second[0], kept);
}

TEST_F(Interfaces, StaleHandleIsReplaced)
{
  // The fault hits the first update only. getDevices() has to open the interface again and repeat
  // the update, which makes two TLOpenInterface calls, the listing's and the recovery's, and two
  // updates, the failed one and the repeated one.
  writeConfig("[producer]\nfault = IFUpdateDeviceList -1006 once stale\n[interface if0]\n[camera cam0]\n");
  const std::string path = useProducer();
  std::shared_ptr<qzg::Interface> itf = onlyInterface();
  std::vector<std::shared_ptr<qzg::Device>> devices = itf->getDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(count(path, "TLOpenInterface"), 2);
  EXPECT_EQ(count(path, "IFUpdateDeviceList"), 2);
  // The node map's port follows the new handle.
  EXPECT_NE(itf->getNodeMap(), nullptr);
  EXPECT_EQ(qzg::getString(itf->getNodeMap(), "InterfaceID", true), "if0");
}

TEST_F(Interfaces, FailureAfterRecoveryIsReported)
{
  // The second fault lets one call pass, so it hits the repeated update. Recovery is tried once,
  // and an error after it reaches the caller.
  writeConfig("[producer]\nfault = IFUpdateDeviceList -1006 once stale\n"
              "fault = IFUpdateDeviceList -1010 after=1 once\n[interface if0]\n");
  useProducer();
  std::shared_ptr<qzg::Interface> itf = onlyInterface();
  try {
    itf->getDevices();
    FAIL() << "listed";
  } catch (const qzg::GenTLException& e) {
    const std::string msg = e.what();
    EXPECT_EQ(msg.rfind("Interface::getDevices() (1) if0 -1010: simcam: injected failure", 0), 0u) << msg;
  }
}

TEST_F(Interfaces, DevicesByNameSerialOrProbe)
{
  writeConfig("[interface if0]\n[camera cam0]\ndisplayName = Twin\n[camera cam1]\ndisplayName = Twin\n"
              "[camera cam2]\nserial = 4711\n");
  useProducer();
  std::shared_ptr<qzg::Interface> itf = onlyInterface();
  std::shared_ptr<qzg::Device> bySerial = itf->getDevice("4711");
  ASSERT_NE(bySerial, nullptr);
  EXPECT_EQ(bySerial->getID(), "cam2");
  EXPECT_EQ(itf->getDevice("cam1")->getID(), "cam1");

  testing::internal::CaptureStderr();
  // cam0 and cam1 share this name. An ambiguous name gives null and a line on stderr, not the
  // first match.
  EXPECT_EQ(itf->getDevice("Twin"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "There is more than one device with ID, serial number or user defined name: Twin\n");

  // Not listed under that name, but the producer opens it read-only.
  std::shared_ptr<qzg::Device> probed = itf->getDevice("@serial@4711");
  ASSERT_NE(probed, nullptr);
  EXPECT_EQ(probed->getID(), "@serial@4711");
  // probed is still held here, yet the listing must not hand it out, since the producer does not
  // list that ID.
  for (const std::shared_ptr<qzg::Device>& d : itf->getDevices())
    EXPECT_NE(d, probed);
  EXPECT_EQ(itf->getDevice("nobody"), nullptr);
}

} // namespace
} // namespace qzgtest
