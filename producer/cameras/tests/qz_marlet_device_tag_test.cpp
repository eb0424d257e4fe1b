// Discovery and device tags of the network stereo camera.
#include <support/qz_marlet_fixture.h>

#include <cameras/genicam/interface_enumeration.h>
#include <cameras/stereo_camera_device.h>

#include <gtest/gtest.h>

namespace {

using GenTLCore::qz_depth_engine::DeviceTagQZMarlet;
using GenTLCore::qz_depth_engine::discoverQZMarletDevices;
using qzmarlettest::QZMarletTest;

TEST_F(QZMarletTest, DiscoveryPicksTheCamerasByVendorAndModelPrefix)
{
  writeConfig("[interface eth0]\n"
              "[camera a]\nvendor = Basler AG\nmodel = qz_marlet 4000 GigE\nuserName = frontL\n"
              "[camera b]\nvendor = Tarvello GmbH\nmodel = qz_kelvore\n"
              "[camera c]\nvendor = Tarvello GmbH\nmodel = qz_marlet\ndisplayName = shown\n"
              "[camera d]\nvendor = Someone\nmodel = qz_marlet\n"
              "[camera e]\nvendor = Tarvello GmbH\nmodel = qz_marle\n"
              "[camera f]\nvendor = Basler\nmodel = qz_marlet\n");
  useProducer();
  std::shared_ptr<qzg::Interface> interface = onlyInterface();
  interface->open();
  const auto tags = discoverQZMarletDevices(interface->getDevices());
  interface->close();
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0]->GetID(), "eth0#a");
  EXPECT_EQ(tags[0]->GetVendorName(), "Basler AG");
  EXPECT_EQ(tags[0]->GetManufacturerInfo(), "Basler AG");
  EXPECT_EQ(tags[0]->GetModelName(), "qz_marlet 4000 GigE");
  EXPECT_EQ(tags[0]->GetUserDefinedName(), "frontL");
  EXPECT_EQ(tags[0]->GetTLVersionMajor(), 1);
  EXPECT_EQ(tags[0]->GetTLVersionMinor(), 5);
  EXPECT_TRUE(tags[0]->IsAvailableReadWrite());
  EXPECT_TRUE(tags[0]->IsAvailableReadOnly());
  EXPECT_FALSE(tags[0]->IsInaccessible());
  EXPECT_EQ(tags[1]->GetID(), "eth0#c");
  // Without a user-defined name the display name stands in.
  EXPECT_EQ(tags[1]->GetUserDefinedName(), "shown");
  EXPECT_TRUE(tags[0]->IsSameDevice(tags[0].operator->()));
  EXPECT_FALSE(tags[0]->IsSameDevice(tags[1].operator->()));
  EXPECT_FALSE(tags[0]->IsSameDevice(nullptr));
}

// The producer's discovery on a GenICam interface offers the camera, and its
// tag opens the driver.
TEST_F(QZMarletTest, InterfaceDiscoveryOffersTheCamera)
{
  useCamera("21.04.0");
  const std::vector<GenTLCore::HandlePtr<GenTLCore::qz_depth_engine::InterfaceTagQZST>> interfaces =
    GenTLCore::qz_depth_engine::enumerateGenICamInterfaces();
  ASSERT_EQ(interfaces.size(), 1u);
  const auto devices = interfaces[0]->discoverDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0]->GetID(), "eth0#m0");
  GenTLCore::HandlePtr<GenTLCore::qz_depth_engine::StereoCameraDevice> driver = devices[0]->createDevice();
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->getDeviceTag()->GetVersion(), "21.04.0");
  EXPECT_EQ(driver->getTLType(), 0);
}

TEST_F(QZMarletTest, UpdateTakesOverARediscoveredCamera)
{
  useCamera("21.04.0");
  std::shared_ptr<DeviceTagQZMarlet> first = tag();
  std::shared_ptr<DeviceTagQZMarlet> again = tag();
  ASSERT_TRUE(first && again);
  first->setVersion("old");
  first->setUserDefinedName("renamed");
  first->Update(again.get());
  EXPECT_EQ(first->GetVersion(), again->GetVersion());
  EXPECT_EQ(first->GetUserDefinedName(), "front");
  EXPECT_EQ(first->getDevice(), again->getDevice());
}

TEST_F(QZMarletTest, CreateDeviceLogsAndAnswersEmptyWhenTheCameraIsRefused)
{
  useCamera("20.10.3");
  std::shared_ptr<DeviceTagQZMarlet> t = tag();
  ASSERT_TRUE(t);
  {
    qztest::ScopedLogger logger("2", logPath().c_str());
    EXPECT_FALSE(t->createDevice());
  }
  EXPECT_NE(log().find("QZMarlet: qz_marlet version 20.10.3 is below 21.04.0"), std::string::npos) << log();
  setenv("QZ_DEPTH_ENGINE_ACCEPT_UNSUPPORTED", "1", 1);
  EXPECT_TRUE(t->createDevice());
}

} // namespace
