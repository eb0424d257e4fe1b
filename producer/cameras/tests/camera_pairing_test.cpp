#include <cameras/genicam/camera_pairing.h>
#include <cameras/genicam/interface_enumeration.h>
#include <cameras/genicam/interface_tag_genicam.h>

#include <support/genicam_fixture.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

namespace {

const VendorModel kSimCams[] = {{"SimCam", "SimCam Model"}, {nullptr, nullptr}};

class CameraPairing : public qzcamtest::GenICamTest
{
protected:
  // One camera section per (ID, user-defined name) on interface simif0.
  void cameras(const std::vector<std::pair<std::string, std::string>>& list, const std::string& extra = "")
  {
    std::string config = "[interface simif0]\n" + extra;
    for (const auto& c : list)
      config += "[camera " + c.first + "]\nuserName = " + c.second + "\n";
    writeConfig(config);
  }

  // The pairs as "leftID/rightID".
  std::vector<std::string> pairs()
  {
    std::vector<std::string> result;
    for (const CameraPair& p : findCameraPairs(allCameras(), kSimCams))
      result.push_back(p.first->getID() + "/" + p.second->getID());
    return result;
  }
  using Pairs = std::vector<std::string>;
};

} // namespace

TEST_F(CameraPairing, NamesWithLAndRPairWhateverTheOrder)
{
  cameras({{"c0", "stereoL"}, {"c1", "stereoR"}});
  EXPECT_EQ(pairs(), Pairs{"c0/c1"});
}

TEST_F(CameraPairing, RightCameraListedFirst)
{
  cameras({{"c0", "stereoR"}, {"c1", "other"}, {"c2", "stereoL"}});
  EXPECT_EQ(pairs(), Pairs{"c2/c0"});
}

TEST_F(CameraPairing, NamesThatDoNotFitGiveNoPair)
{
  const struct
  {
    std::string left, right;
    bool pairs;
  } cases[] = {
    {"camL", "camr", false}, {"aL", "bR", false}, {"L", "R", true},     {"xL", "xxR", false},
    {"xL", "xL", false},     {"xR", "xR", false}, {"stereol", "stereor", false},
  };
  for (const auto& c : cases) {
    cameras({{"c0", c.left}, {"c1", c.right}});
    qzg::System::clearSystems();
    EXPECT_EQ(pairs().size(), c.pairs ? 1u : 0u) << c.left << " " << c.right;
  }
}

TEST_F(CameraPairing, DisplayNameStandsInForAMissingUserName)
{
  writeConfig("[interface simif0]\n[camera c0]\ndisplayName = frontL\n[camera c1]\nuserName = frontR\n"
              "displayName = ignored\n");
  EXPECT_EQ(pairs(), Pairs{"c0/c1"});
}

TEST_F(CameraPairing, NamesMustBeUniqueAmongAllCameras)
{
  cameras({{"c0", "xL"}, {"c1", "xR"}, {"c2", "xL"}});
  startLog("3");
  EXPECT_TRUE(pairs().empty());
  logger.reset();
  EXPECT_EQ(logCount("GenICam: Skipping potential camera pair since names are nor uniquexL / xR\n"), 2u) << logText();
  EXPECT_NE(logText().find("[WARN]"), std::string::npos);
}

TEST_F(CameraPairing, ACameraOfAnotherVendorStillCountsForUniqueness)
{
  writeConfig("[interface simif0]\n[camera c0]\nuserName = xL\n[camera c1]\nuserName = xR\n"
              "[camera c2]\nuserName = xL\nvendor = Elsewhere\n");
  startLog("3");
  EXPECT_TRUE(pairs().empty());
  logger.reset();
  EXPECT_EQ(logCount("Skipping potential camera pair since names are nor uniquexL / xR"), 1u) << logText();
}

TEST_F(CameraPairing, DifferentModelsAreWarnedAndSkipped)
{
  writeConfig("[interface simif0]\n[camera c0]\nuserName = xR\n[camera c1]\nuserName = xL\n"
              "model = SimCam Model Two\n");
  startLog("3");
  EXPECT_TRUE(pairs().empty());
  logger.reset();
  EXPECT_EQ(logCount("GenICam: Skipping potential camera pair due to different model: xL / xR\n"), 1u) << logText();
}

TEST_F(CameraPairing, VendorAndModelPrefixOfTheList)
{
  writeConfig("[interface simif0]\n[camera a]\nvendor = Basler\nmodel = a2A2448-23gcBAS\n"
              "[camera b]\nvendor = Basler\nmodel = a2A2448\n[camera c]\nvendor = Basler AG\nmodel = a2A2448-23gmBAS\n"
              "[camera d]\nvendor = Basler\nmodel = a2A2448-23gmBAS-X\n");
  const VendorModel list[] = {{"Basler", "a2A2448-23gcBAS"}, {"Basler", "a2A2448-23gmBAS"}, {nullptr, nullptr}};
  const std::vector<std::shared_ptr<qzg::Device>> all = allCameras();
  EXPECT_TRUE(matchesVendorModel(*camera(all, "a"), list));
  EXPECT_FALSE(matchesVendorModel(*camera(all, "b"), list)); // shorter than the prefix
  EXPECT_FALSE(matchesVendorModel(*camera(all, "c"), list)); // vendor is compared whole
  EXPECT_TRUE(matchesVendorModel(*camera(all, "d"), list));
  const VendorModel none[] = {{nullptr, nullptr}};
  EXPECT_FALSE(matchesVendorModel(*camera(all, "a"), none));
}

namespace {

class Discovery : public CameraPairing
{
protected:
  // The only GenICam interface tag, with the given families.
  InterfaceTagGenICam tagWith(std::vector<GenICamFamilyDiscovery> families)
  {
    useProducer();
    const std::vector<HandlePtr<InterfaceTagQZST>> tags = enumerateGenICamInterfaces();
    EXPECT_EQ(tags.size(), 1u);
    const auto& genicam = dynamic_cast<const InterfaceTagGenICam&>(*tags.at(0));
    return InterfaceTagGenICam(genicam.GetID(), genicam.getInterfaces(), std::move(families));
  }

  static GenICamFamilyDiscovery simCamFamily()
  {
    return [](const CameraList& cameras) {
      std::vector<HandlePtr<DeviceTagQZST>> tags;
      for (const CameraPair& p : findCameraPairs(cameras, kSimCams))
        tags.push_back(HandlePtr<DeviceTagQZST>(new qzcamtest::PairTag(p.first, p.second)));
      return tags;
    };
  }
};

} // namespace

TEST_F(Discovery, PairsOfAllInterfacesOfTheTag)
{
  writeConfig("[interface eth0]\n[interface eth1]\n[camera left]\ninterface = eth1\nuserName = stereoL\n"
              "[camera right]\ninterface = eth0\nuserName = stereoR\n[camera lone]\ninterface = eth0\nuserName = loneL\n");
  InterfaceTagGenICam tag = tagWith({simCamFamily()});
  startLog("5");
  const std::vector<HandlePtr<DeviceTagQZST>> devices = tag.discoverDevices();
  logger.reset();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0]->GetID(), "eth1,eth0#left");
  EXPECT_EQ(devices[0]->GetUserDefinedName(), "stereo");
  EXPECT_NE(logText().find("GenICam: Started GenICam device discovery on interface: GEV\n"), std::string::npos);
  EXPECT_NE(logText().find("GenICam: Finished GenICam device discovery on interface: GEV\n"), std::string::npos);

  // Every opening of discovery was closed again: once the enumeration's own
  // opening is let go, the interfaces are closed.
  for (const std::shared_ptr<qzg::Interface>& itf : tag.getInterfaces()) {
    itf->close();
    EXPECT_EQ(itf->getHandle(), nullptr) << itf->getID();
  }
}

TEST_F(Discovery, FamiliesRunInOrderUntilOneThrows)
{
  cameras({{"c0", "pairL"}, {"c1", "pairR"}});
  std::vector<std::string> ran;
  auto family = [&ran](const std::string& name, bool fails) -> GenICamFamilyDiscovery {
    return [&ran, name, fails, found = simCamFamily()](const CameraList& cameras) {
      ran.push_back(name);
      if (fails)
        throw std::runtime_error("family " + name + " failed");
      return found(cameras);
    };
  };
  InterfaceTagGenICam tag = tagWith({family("first", false), family("second", false), family("third", true),
                                     family("fourth", false)});
  startLog("2");
  const std::vector<HandlePtr<DeviceTagQZST>> devices = tag.discoverDevices();
  logger.reset();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(devices.size(), 2u);
  EXPECT_EQ(logCount("GenICam: family third failed\n"), 1u) << logText();
  for (const std::shared_ptr<qzg::Interface>& itf : tag.getInterfaces()) {
    itf->close();
    EXPECT_EQ(itf->getHandle(), nullptr);
  }
}

TEST_F(Discovery, AnInterfaceThatFailsIsLeftOut)
{
  writeConfig("[interface eth0]\n[interface eth1]\n[camera a]\ninterface = eth0\nuserName = aL\n"
              "[camera b]\ninterface = eth1\nuserName = aR\n[camera c]\ninterface = eth1\nuserName = cL\n"
              "[camera d]\ninterface = eth1\nuserName = cR\n"
              "[producer]\nfault = IFUpdateDeviceList -1001 times=1\n");
  InterfaceTagGenICam tag = tagWith({simCamFamily()});
  startLog("2");
  const std::vector<HandlePtr<DeviceTagQZST>> devices = tag.discoverDevices();
  logger.reset();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0]->GetID(), "eth1,eth1#c");
  EXPECT_NE(logText().find("[ERROR]"), std::string::npos);
}
