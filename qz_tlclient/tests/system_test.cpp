// Systems: the search for producers, counted opens, TL information, the
// interface cache.
#include <support/simcam_fixture.h>

#include <GenApi/NodeMapRef.h>

namespace qzgtest {
namespace {

using Systems = SimCamTest;

// Turns a failed search into its message for comparison. If a system is found after all, the
// returned text matches no expected message, and the test fails there.
std::string searchFailure()
{
  try {
    qzg::System::getSystems();
  } catch (const qzg::GenTLException& e) {
    return e.what();
  }
  return "(found a system)";
}

TEST_F(Systems, NothingToSearch)
{
  // Without a path set and without the variable the path is empty, so nothing follows the colon.
  unsetenv("GENICAM_GENTL64_PATH");
  EXPECT_EQ(searchFailure(), "No transport layers found in path: ");

  // The producer's own file is skipped, also when an earlier search loaded it.
  const std::string own = install("own.cti");
  ASSERT_TRUE(qzg::System::setSystemsPath(own.c_str(), nullptr));
  EXPECT_EQ(qzg::System::getSystems().size(), 1u);
  // A new path is only accepted once the loaded systems are gone; the file's own name as second
  // argument then excludes it.
  qzg::System::clearSystems();
  ASSERT_TRUE(qzg::System::setSystemsPath(own.c_str(), "own.cti"));
  EXPECT_EQ(searchFailure(), "No transport layers found in path: " + own);
}

TEST_F(Systems, BrokenProducersAreCollected)
{
  const std::string good = install("good.cti");
  const std::string broken = dir + "/broken.cti";
  writeFile(broken, "not a library");

  const std::string both = broken + ":" + good;
  ASSERT_TRUE(qzg::System::setSystemsPath(both.c_str(), nullptr));
  std::vector<std::shared_ptr<qzg::System>> systems = qzg::System::getSystems();
  ASSERT_EQ(systems.size(), 1u);
  EXPECT_EQ(systems[0]->getFilename(), good);

  qzg::System::clearSystems();
  ASSERT_TRUE(qzg::System::setSystemsPath(broken.c_str(), nullptr));
  const std::string failure = searchFailure();
  // The reason given for the failed loading is not fixed here, so only the start and the closing
  // line with the path are compared.
  EXPECT_EQ(failure.rfind("Cannot open GenTL library: ", 0), 0u) << failure;
  const std::string tail = "\nNo transport layers found in path: " + broken;
  // A shorter message would make the unsigned difference below wrap and substr() throw.
  ASSERT_GE(failure.size(), tail.size());
  EXPECT_EQ(failure.substr(failure.size() - tail.size()), tail);
}

TEST_F(Systems, RefusedInitialisationIsCollected)
{
  writeConfig("[producer]\nfault = GCInitLib -1001\n");
  const std::string path = useProducer();
  // An uninitialised producer has no last error to tell.
  EXPECT_EQ(searchFailure(), "System::System()\nNo transport layers found in path: " + path);
}

TEST_F(Systems, SearchesHandOutTheSameObjects)
{
  const std::string a = install("a.cti");
  const std::string b = install("b.cti");
  ASSERT_TRUE(qzg::System::setSystemsPath(dir.c_str(), nullptr));
  std::vector<std::shared_ptr<qzg::System>> first = qzg::System::getSystems();
  ASSERT_EQ(first.size(), 2u);
  // The path is fixed while systems are loaded; it is accepted again after clearSystems() at the
  // end.
  EXPECT_FALSE(qzg::System::setSystemsPath(a.c_str(), nullptr));
  // The order in which a folder is searched is not relied on.
  if (first[0]->getFilename() != a)
    std::swap(first[0], first[1]);

  // With b.cti gone from the folder, the second search must leave out its system although first
  // still holds it, and give the same object for a.cti.
  ASSERT_EQ(std::remove(b.c_str()), 0);
  std::vector<std::shared_ptr<qzg::System>> second = qzg::System::getSystems();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], first[0]);

  qzg::System::clearSystems();
  EXPECT_TRUE(qzg::System::setSystemsPath(a.c_str(), nullptr));
}

TEST_F(Systems, AFileNamedTwiceIsOneSystem)
{
  const std::string a = install("a.cti");
  const std::string twice = a + ":" + a;
  ASSERT_TRUE(qzg::System::setSystemsPath(twice.c_str(), nullptr));
  EXPECT_EQ(qzg::System::getSystems().size(), 1u);
  // The second search finds the loaded system for both entries.
  EXPECT_EQ(qzg::System::getSystems().size(), 1u);
  EXPECT_EQ(count(a, "GCInitLib"), 1);
}

TEST_F(Systems, StandardPathWhenNoneIsSet)
{
  const std::string a = install("a.cti");
  setenv("GENICAM_GENTL64_PATH", dir.c_str(), 1);
  ASSERT_TRUE(qzg::System::setSystemsPath(nullptr, "a.cti"));
  std::vector<std::shared_ptr<qzg::System>> systems = qzg::System::getSystems();
  // Unset before the assertions: a failing ASSERT leaves the test at once, and the variable would
  // reach later tests.
  unsetenv("GENICAM_GENTL64_PATH");
  // The standard path replaces the name to skip as well.
  ASSERT_EQ(systems.size(), 1u);
  EXPECT_EQ(systems[0]->getFilename(), a);
}

TEST_F(Systems, CountedOpens)
{
  const std::string path = useProducer();
  std::shared_ptr<qzg::System> system = onlySystem();
  system->open();
  system->open();
  system->close();
  // Two opens need two closes: TLOpen ran only once, and the handle stays until the count is down
  // to zero. A surplus close must not call TLClose again.
  EXPECT_NE(system->getHandle(), nullptr);
  EXPECT_EQ(count(path, "TLOpen"), 1);
  system->close();
  EXPECT_EQ(system->getHandle(), nullptr);
  EXPECT_EQ(count(path, "TLClose"), 1);
  system->close();
  EXPECT_EQ(count(path, "TLClose"), 1);
}

TEST_F(Systems, InformationOpenAndClosed)
{
  writeConfig("[producer]\ntltype = U3V\nvendor = Vendor A\nmodel = Model B\nversion = 3.2\n");
  const std::string path = useProducer();
  std::shared_ptr<qzg::System> system = onlySystem();

  // Closed: the library-wide information, no node map, no interface listing.
  EXPECT_EQ(system->getVendor(), "Vendor A");
  EXPECT_EQ(system->getTLType(), "U3V");
  // One GCGetInfo call for each of the two answers; once the system is open, TLGetInfo is asked in
  // its place.
  EXPECT_EQ(count(path, "GCGetInfo"), 2);
  EXPECT_EQ(system->getNodeMap(), nullptr);
  EXPECT_TRUE(system->getInterfaces().empty());
  EXPECT_EQ(count(path, "TLGetNumInterfaces"), 0);

  system->open();
  EXPECT_EQ(system->getModel(), "Model B");
  EXPECT_EQ(system->getVersion(), "3.2");
  EXPECT_EQ(count(path, "TLGetInfo"), 2);
  EXPECT_EQ(system->getMajorVersion(), 1u);
  EXPECT_FALSE(system->isCharEncodingASCII()); // the framework answers UTF-8
  std::shared_ptr<GenApi::CNodeMapRef> nodeMap = system->getNodeMap();
  ASSERT_NE(nodeMap, nullptr);
  EXPECT_EQ(qzg::getString(nodeMap, "TLVendorName", true), "Vendor A");
  EXPECT_EQ(system->getNodeMap(), nodeMap);
  system->close();
}

TEST_F(Systems, OverlongInformationReadsEmpty)
{
  // 1100 characters are more than the reading side accepts, and the answer is empty, not cut or
  // thrown.
  writeConfig("[producer]\ndisplayName = " + std::string(1100, 'x') + "\n");
  useProducer();
  EXPECT_EQ(onlySystem()->getDisplayName(), "");
}

TEST_F(Systems, CachedInterfacesKeepTheTLOpen)
{
  writeConfig("[interface if0]\n[interface if1]\ndisplayName = Second\n");
  const std::string path = useProducer();
  std::shared_ptr<qzg::System> system = onlySystem();
  system->open();
  std::vector<std::shared_ptr<qzg::Interface>> interfaces = system->getInterfaces();
  ASSERT_EQ(interfaces.size(), 2u);
  EXPECT_EQ(interfaces[0]->getID(), "if0");
  EXPECT_EQ(interfaces[1]->getDisplayName(), "Second");
  EXPECT_EQ(interfaces[0]->getDisplayName(), "SimCam interface (if0)");
  EXPECT_EQ(system->getInterfaces(), interfaces);
  system->close();
  // The cached interfaces keep the TL open, so closing the only explicit open does not reach
  // TLClose.
  EXPECT_NE(system->getHandle(), nullptr);
  EXPECT_EQ(count(path, "TLClose"), 0);

  // Clearing closes both interfaces and the TL even though the test still holds the objects, so a
  // held system is left without a handle.
  qzg::System::clearSystems();
  EXPECT_EQ(system->getHandle(), nullptr);
  EXPECT_EQ(count(path, "IFClose"), 2);
  EXPECT_EQ(count(path, "TLClose"), 1);
}

} // namespace
} // namespace qzgtest
