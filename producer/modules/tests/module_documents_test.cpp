// The producer's module documents as a consumer reads them: every module's
// node map is built from its document and reads the framework's registers.
#include "cti_fixture.h"

#include <qzg/qzg.h>

#include <memory>

namespace {

using namespace qztest;

// Reads the producer through the consumer library and checks the node map of each module, going
// from the system to the interface, the device and the stream. The suite sets up one test folder
// and the path of the producer for all its tests. Each level has to be opened before its node map
// or children are used, and the test closes them again from the inside out.
class ModuleDocuments : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    folder = new std::string(MakeTestFolder());
    setenv("QZ_SGM_TEST_INTERFACE_DIR", folder->c_str(), 1);
    qzg::System::setSystemsPath(QZ_DEPTH_ENGINE_CTI, "");
  }
  static void TearDownTestSuite()
  {
    // The producer is let go before the folder behind its test interface is deleted.
    qzg::System::clearSystems();
    std::filesystem::remove_all(*folder);
    delete folder;
  }
  // Shared by the suite and held by pointer, so its lifetime runs exactly from the suite's set-up
  // to its tear-down.
  static std::string* folder;
};

std::string* ModuleDocuments::folder = nullptr;

TEST_F(ModuleDocuments, EveryModuleAnswersItsFeatures)
{
  const auto systems = qzg::System::getSystems();
  // Exactly one system is expected, as the search path names a single producer file.
  ASSERT_EQ(systems.size(), 1u);
  const auto system = systems.front();
  system->open();
  const qzg::NodeMapPtr tl = system->getNodeMap();
  ASSERT_TRUE(tl);
  EXPECT_EQ(qzg::getString(tl, "TLVendorName", true), "Tarvello GmbH");
  EXPECT_EQ(qzg::getString(tl, "TLModelName", true), "qz_depth_engine");
  EXPECT_EQ(qzg::getString(tl, "TLVersion", true), "23.01.2");
  EXPECT_EQ(qzg::getEnum(tl, "TLType", true), "GigEVision");
  EXPECT_EQ(qzg::getInteger(tl, "GenTLSFNCVersionMinor", nullptr, nullptr, true), 1);

  const auto interfaces = system->getInterfaces();
  ASSERT_EQ(interfaces.size(), 1u);
  const qzg::NodeMapPtr ifm = interfaces.front()->getNodeMap();
  ASSERT_TRUE(ifm);
  EXPECT_EQ(qzg::getString(ifm, "InterfaceID", true), "qz_test");
  const auto devices = interfaces.front()->getDevices();
  ASSERT_EQ(devices.size(), 1u);
  // The device features of the interface describe the selected device, so the selector is set
  // before they are read.
  qzg::setInteger(ifm, "DeviceSelector", 0, true);
  EXPECT_EQ(qzg::getString(ifm, "DeviceID", true), devices.front()->getID());
  EXPECT_EQ(qzg::getString(ifm, "DeviceVendorName", true), devices.front()->getVendor());

  const auto device = devices.front();
  device->open(qzg::Device::CONTROL);
  const qzg::NodeMapPtr dev = device->getNodeMap();
  ASSERT_TRUE(dev);
  EXPECT_EQ(qzg::getString(dev, "DeviceID", true), device->getID());
  EXPECT_EQ(qzg::getString(dev, "StreamID", true), "0");

  // This node map describes the camera itself, while the one above describes the producer's local
  // device module.
  const qzg::NodeMapPtr remote = device->getRemoteNodeMap();
  ASSERT_TRUE(remote);
  EXPECT_EQ(qzg::getInteger(remote, "Width", nullptr, nullptr, true), kWidth);
  EXPECT_EQ(qzg::getInteger(remote, "Height", nullptr, nullptr, true), kHeight);

  const auto stream = device->getStreams().front();
  stream->open();
  const qzg::NodeMapPtr ds = stream->getNodeMap();
  ASSERT_TRUE(ds);
  EXPECT_EQ(qzg::getString(ds, "StreamID", true), "0");
  EXPECT_EQ(qzg::getEnum(ds, "StreamBufferHandlingMode", true), "OldestFirst");
  // A consumer may take the buffer size from the stream module or from the camera, so both have to
  // give the same value.
  EXPECT_EQ(qzg::getInteger(ds, "PayloadSize", nullptr, nullptr, true),
            qzg::getInteger(remote, "PayloadSize", nullptr, nullptr, true));
  // The count is writable and keeps what was written. 3 is within its range, while 21 lies above
  // it and has to be refused with an exception.
  EXPECT_TRUE(qzg::setInteger(ds, "StreamAuxiliaryBufferCount", 3, true));
  EXPECT_EQ(qzg::getInteger(ds, "StreamAuxiliaryBufferCount", nullptr, nullptr, true), 3);
  EXPECT_THROW(qzg::setInteger(ds, "StreamAuxiliaryBufferCount", 21, true), std::exception);
  stream->close();
  device->close();
  system->close();
}

} // namespace
