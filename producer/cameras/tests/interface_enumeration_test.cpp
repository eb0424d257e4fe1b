/*
 * Checks which interface tags an enumeration returns, in what order and under which IDs. Each test
 * first writes a configuration and selects the producers to load, then enumerates and compares the
 * (ID, display name) pairs. The producer path and the environment variables belong to the whole
 * process, so they have to be set before the enumeration that is meant to see them. Further tests
 * cover logging, a failing producer and the test interface.
 */
#include <cameras/genicam/interface_enumeration.h>
#include <cameras/genicam/interface_tag_genicam.h>
#include <cameras/interface_tags.h>

#include <support/genicam_fixture.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

namespace {

class InterfaceEnumeration : public qzcamtest::GenICamTest
{
protected:
  // (ID, display name) of every tag.
  static std::vector<std::pair<std::string, std::string>> names(const std::vector<HandlePtr<InterfaceTagQZST>>& tags)
  {
    std::vector<std::pair<std::string, std::string>> result;
    for (const HandlePtr<InterfaceTagQZST>& tag : tags)
      result.emplace_back(tag->GetID(), tag->GetDisplayName());
    return result;
  }
  using Names = std::vector<std::pair<std::string, std::string>>;
};

} // namespace

TEST_F(InterfaceEnumeration, FilterAdmitsListedInterfacesInTheProducersOrder)
{
  writeConfig("[interface eth0]\n[interface eth1]\n[interface eth2]\n");
  useProducer();
  // The filter selects members but does not order them: "eth1,eth0" still gives "eth0, eth1".
  // Unknown IDs are skipped, and if nothing else is listed, as with "eth9", there is no tag at
  // all. A filter of separators only acts like an unset one.
  const struct
  {
    const char* filter;
    Names tags;
  } cases[] = {
    {nullptr, {{"GEV", "eth0, eth1, eth2"}}},
    {" ,\t, ", {{"GEV", "eth0, eth1, eth2"}}},
    {"eth1,eth0", {{"GEV", "eth0, eth1"}}},
    {"eth9 eth2", {{"GEV", "eth2"}}},
    {"eth9", {}},
  };
  for (const auto& c : cases) {
    // A null entry stands for an unset variable, which setenv cannot express.
    if (c.filter)
      setenv("QZ_DEPTH_ENGINE_TL_INTERFACES", c.filter, 1);
    else
      unsetenv("QZ_DEPTH_ENGINE_TL_INTERFACES");
    EXPECT_EQ(names(enumerateGenICamInterfaces()), c.tags) << (c.filter ? c.filter : "(unset)");
  }
}

TEST_F(InterfaceEnumeration, InterfacesOfOneTypeFormOneTagInFirstMemberOrder)
{
  // The types alternate so that grouping shows: a and c join in GEV, b and d in U3V. GEV comes
  // first because a precedes b.
  writeConfig("[interface a]\ntltype = GEV\n[interface b]\ntltype = U3V\n[interface c]\ntltype = GEV\n"
              "[interface d]\ntltype = U3V\n");
  useProducer();
  const std::vector<HandlePtr<InterfaceTagQZST>> tags = enumerateGenICamInterfaces();
  EXPECT_EQ(names(tags), (Names{{"GEV", "a, c"}, {"U3V", "b, d"}}));

  // The cast to a reference throws if the tag has another type, which fails the test instead of
  // going on with a null pointer.
  const InterfaceTagGenICam& gev = dynamic_cast<const InterfaceTagGenICam&>(*tags.at(0));
  // Has to stop the test on a mismatch, since the next line indexes the second element.
  ASSERT_EQ(gev.getInterfaces().size(), 2u);
  EXPECT_EQ(gev.getInterfaces()[1]->getID(), "c");
  EXPECT_FALSE(gev.MatchesProbe("ID", "GEV"));
}

TEST_F(InterfaceEnumeration, TagsOfLaterProducersWithTheSameTypeAreNumbered)
{
  writeConfig("[producer]\ntltype = U3V\n[interface usb0]\n");
  // Three producers share one configuration, so each offers U3V with usb0. The first keeps the
  // plain type as its ID; the later ones get 1 and 2 appended, which keeps the IDs distinct.
  const std::string path = install("first.cti") + ":" + install("second.cti") + ":" + install("third.cti");
  qzg::System::setSystemsPath(path.c_str(), nullptr);
  const std::vector<HandlePtr<InterfaceTagQZST>> tags = enumerateGenICamInterfaces();
  EXPECT_EQ(names(tags), (Names{{"U3V", "usb0"}, {"U3V1", "usb0"}, {"U3V2", "usb0"}}));
  // Equal display names do not make two tags the same interface, because their IDs "U3V" and
  // "U3V1" differ.
  EXPECT_FALSE(tags.at(0)->IsSameInterface(tags.at(1).Get()));
  EXPECT_FALSE(tags.at(0)->IsSameInterface(nullptr));

  // Listed again, a tag stands for the interface with its ID.
  const std::vector<HandlePtr<InterfaceTagQZST>> again = enumerateGenICamInterfaces();
  ASSERT_EQ(again.size(), 3u);
  EXPECT_TRUE(again.at(1)->IsSameInterface(tags.at(1).Get()));
}

TEST_F(InterfaceEnumeration, NoProducerIsLoggedAndGivesNoTag)
{
  // A path without any producer gives an empty list and an error in the log rather than an
  // exception, and the closing message is still written.
  qzg::System::setSystemsPath((dir + "/empty").c_str(), nullptr);
  startLog("5");
  EXPECT_TRUE(enumerateGenICamInterfaces().empty());
  logger.reset();
  const std::string log = logText();
  EXPECT_NE(log.find("[DEBUG]"), std::string::npos) << log;
  EXPECT_NE(log.find("GenICam: Started GenICam interface enumeration"), std::string::npos) << log;
  EXPECT_NE(log.find("[ERROR]"), std::string::npos) << log;
  EXPECT_NE(log.find("GenICam: No transport layers found in path: "), std::string::npos) << log;
  EXPECT_NE(log.find("GenICam: Finished GenICam interface enumeration"), std::string::npos) << log;
}

TEST_F(InterfaceEnumeration, ASystemThatFailsKeepsTheTagsBuiltBefore)
{
  // The fault is limited to the second producer, so the first one opens its interface normally.
  // The failed one adds no tag, not even an empty one.
  writeConfig("[interface eth0]\n[producer]\nonly = second.cti\nfault = TLOpenInterface -1001\n");
  const std::string path = install("first.cti") + ":" + install("second.cti");
  qzg::System::setSystemsPath(path.c_str(), nullptr);
  startLog("2");
  EXPECT_EQ(names(enumerateGenICamInterfaces()), (Names{{"GEV", "eth0"}}));
  logger.reset();
  EXPECT_NE(logText().find("GenICam: "), std::string::npos);

  // The failing system was closed again: it is opened anew next time.
  const int64_t opens = count(dir + "/second.cti", "TLOpen");
  enumerateGenICamInterfaces();
  EXPECT_EQ(count(dir + "/second.cti", "TLOpen"), opens + 1);
}

TEST_F(InterfaceEnumeration, TestInterfaceComesFirst)
{
  writeConfig("[interface eth0]\n");
  useProducer();
  // The directory is passed without a trailing slash, but the tag's display name ends in one.
  setenv("QZ_SGM_TEST_INTERFACE_DIR", dir.c_str(), 1);
  EXPECT_EQ(names(getInterfaceTags()), (Names{{"qz_test", dir + "/"}, {"GEV", "eth0"}}));
  // Also keeps the variable from reaching tests that run later in the same process.
  unsetenv("QZ_SGM_TEST_INTERFACE_DIR");
  EXPECT_EQ(names(getInterfaceTags()), (Names{{"GEV", "eth0"}}));
}
