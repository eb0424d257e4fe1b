// The system module through the exported functions: TL information, system
// registers, the interface list and TLOpenInterface.
#include "producer_fixture.h"

using namespace qztest;

namespace {
const uint64_t kNrInterfaces = 0x10000004, kSelector = 0x10000008, kInterfaceId = 0x10000010;
}

TEST_F(ProducerTest, SystemInfo)
{
  TL_HANDLE system = OpenSystem();
  struct Case
  {
    int32_t cmd;
    INFO_DATATYPE type;
    uint32_t value;
  } const numbers[] = {{TL_INFO_CHAR_ENCODING, INFO_DATATYPE_INT32, 1},
                       {TL_INFO_GENTL_VER_MAJOR, INFO_DATATYPE_UINT32, 1},
                       {TL_INFO_GENTL_VER_MINOR, INFO_DATATYPE_UINT32, 6},
                       {3301, INFO_DATATYPE_UINT32, 0}};
  for (const Case& c : numbers) {
    uint32_t v = 99;
    size_t size = 4;
    INFO_DATATYPE type = 0;
    ASSERT_EQ(p.TLGetInfo(system, c.cmd, &type, &v, &size), GC_ERR_SUCCESS) << c.cmd;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(v, c.value);
  }
  for (int32_t cmd : {11, 999, 1000, -1}) {
    size_t size = 4;
    uint32_t v = 0;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(p.TLGetInfo(system, cmd, &type, &v, &size), GC_ERR_NOT_IMPLEMENTED) << cmd;
    ExpectLastError(GC_ERR_NOT_IMPLEMENTED, "GetTLInfo: unknown system info command requested");
  }
  char text[16];
  size_t size = sizeof text;
  INFO_DATATYPE type = 0;
  ASSERT_EQ(p.TLGetInfo(system, 3300, &type, text, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(size, 11u);
  EXPECT_STREQ(text, "gentl_core");
  const std::string id = InfoText(p.TLGetInfo, system, TL_INFO_ID);
  EXPECT_EQ(id, InfoText(p.TLGetInfo, system, TL_INFO_PATHNAME));
  EXPECT_EQ(InfoText(p.TLGetInfo, system, TL_INFO_NAME), "libqz_test_producer.cti");
  EXPECT_EQ(ReadText(system, 0x0, 512), id);
  EXPECT_EQ(ReadText(system, 0x400, 32), "Test vendor");
  EXPECT_EQ(ReadU32(system, 0x494), 6u);
}

TEST_F(ProducerTest, SystemPortAndUrl)
{
  TL_HANDLE system = OpenSystem();
  EXPECT_EQ(InfoText(p.GCGetPortInfo, system, PORT_INFO_MODULE), "TLSystem");
  EXPECT_EQ(InfoText(p.GCGetPortInfo, system, PORT_INFO_PORTNAME), "TLPort");
  for (int32_t cmd : {PORT_INFO_ACCESS_READ, PORT_INFO_ACCESS_WRITE, PORT_INFO_ACCESS_NA, PORT_INFO_ACCESS_NI}) {
    bool8_t v = 2;
    size_t size = 1;
    INFO_DATATYPE type = 0;
    ASSERT_EQ(p.GCGetPortInfo(system, cmd, &type, &v, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(v, cmd <= PORT_INFO_ACCESS_WRITE) << cmd;
  }
  uint32_t urls = 0;
  ASSERT_EQ(p.GCGetNumPortURLs(system, &urls), GC_ERR_SUCCESS);
  EXPECT_EQ(urls, 1u);
  const std::string xml = "<RegisterDescription ModelName=\"TestSystem\"/>";
  char url[128] = {};
  size_t size = sizeof url;
  ASSERT_EQ(p.GCGetPortURL(system, url, &size), GC_ERR_SUCCESS);
  const std::string expected = "local:TestSystem.xml;f0000000;" + [&] {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%zx", xml.size());
    return std::string(hex);
  }();
  EXPECT_EQ(std::string(url), expected + "?SchemaVersion=1.1.0");
  EXPECT_EQ(size, expected.size() + 20 + 2);
  uint8_t digest[20] = {};
  size = sizeof digest;
  INFO_DATATYPE type = 0;
  ASSERT_EQ(p.GCGetPortURLInfo(system, 0, URL_INFO_FILE_SHA1_HASH, &type, digest, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
  EXPECT_EQ(digest[19], 0x11);
  EXPECT_EQ(ReadText(system, 0xF0000000, xml.size()), xml);
}

TEST_F(ProducerTest, SystemRegisters)
{
  TL_HANDLE system = OpenSystem();
  // No interface yet.
  EXPECT_TRUE(InterfaceIds(system).empty());
  char id[64];
  size_t size = sizeof id;
  EXPECT_EQ(p.TLGetInterfaceID(system, 0, id, &size), GC_ERR_INVALID_INDEX);
  ExpectLastError(GC_ERR_INVALID_INDEX, "GetInterfaceID: invalid interface index, exceeding number of interfaces");
  EXPECT_EQ(ReadU32(system, kNrInterfaces), 0u);
  EXPECT_EQ(ReadU32(system, kSelector), 0u);
  EXPECT_EQ(ReadText(system, kInterfaceId, 128), "");

  UpdateInterfaces(system, "A,B,C");
  ASSERT_EQ(WriteU32(system, kSelector, 7), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadU32(system, kSelector), 2u);
  EXPECT_EQ(ReadU32(system, kSelector), 2u);
  EXPECT_EQ(ReadText(system, kInterfaceId, 128), "C");

  // The test registers.
  ASSERT_EQ(WriteU32(system, 0xE0000004, 77), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadU32(system, 0xE000000C), 77u);
  uint32_t v = 0;
  EXPECT_EQ(ReadU32(system, 0xE0000004, v), GC_ERR_ACCESS_DENIED);
  size = 6;
  ASSERT_EQ(p.GCWritePort(system, 0xE0000020, "hello", &size), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadText(system, 0xE0000060, 32), "hello");
  ASSERT_EQ(WriteU32(system, 0xE0000080, 5), GC_ERR_SUCCESS);
  ASSERT_EQ(WriteU32(system, 0xE0000000, 1), GC_ERR_SUCCESS);

  // The update command succeeds whatever the discovery answers.
  p.SetDiscovery("system", "!fail");
  EXPECT_EQ(WriteU32(system, 0x10000000, 1), GC_ERR_SUCCESS);
  EXPECT_EQ(InterfaceIds(system), (std::vector<std::string>{"A", "B", "C"}));
  p.SetDiscovery("system", "D");
  EXPECT_EQ(WriteU32(system, 0x10000000, 1), GC_ERR_SUCCESS);
  EXPECT_EQ(InterfaceIds(system), (std::vector<std::string>{"D"}));

  // A reopened system starts without interfaces.
  ASSERT_EQ(p.TLClose(system), GC_ERR_SUCCESS);
  ASSERT_EQ(p.TLOpen(&system), GC_ERR_SUCCESS);
  EXPECT_TRUE(InterfaceIds(system).empty());
}

TEST_F(ProducerTest, InterfaceListMerge)
{
  TL_HANDLE system = OpenSystem();
  EXPECT_EQ(UpdateInterfaces(system, "B,D"), 1);
  IF_HANDLE b = nullptr, d = nullptr;
  ASSERT_EQ(p.TLOpenInterface(system, "B", &b), GC_ERR_SUCCESS);
  ASSERT_EQ(p.TLOpenInterface(system, "D", &d), GC_ERR_SUCCESS);
  ASSERT_EQ(p.IFClose(d), GC_ERR_SUCCESS);

  EXPECT_EQ(UpdateInterfaces(system, "A,B,C"), 1);
  EXPECT_EQ(InterfaceIds(system), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(InfoText(p.IFGetInfo, b, INTERFACE_INFO_ID), "B"); // the open handle is the same object

  EXPECT_EQ(UpdateInterfaces(system, "A,B,C"), 0);
  EXPECT_EQ(InterfaceIds(system), (std::vector<std::string>{"B", "A", "C"}));
  IF_HANDLE again = nullptr;
  EXPECT_EQ(p.TLOpenInterface(system, "B", &again), GC_ERR_RESOURCE_IN_USE);

  // A failing discovery changes nothing and writes no changed flag.
  EXPECT_EQ(UpdateInterfaces(system, "!fail", GC_ERR_IO), 2);
  EXPECT_EQ(InterfaceIds(system), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(p.TLUpdateInterfaceList(system, nullptr, 0), GC_ERR_IO);

  // An empty identity is skipped; two candidates of one interface give one object.
  EXPECT_EQ(UpdateInterfaces(system, "-,B,B,C"), 1);
  EXPECT_EQ(InterfaceIds(system), (std::vector<std::string>{"B", "C"}));

  // B vanishes while open: unpublished, refused, dropped after its close.
  EXPECT_EQ(UpdateInterfaces(system, "C"), 1);
  EXPECT_EQ(InterfaceIds(system), (std::vector<std::string>{"C"}));
  EXPECT_EQ(p.TLOpenInterface(system, "B", &again), GC_ERR_ACCESS_DENIED);
  ExpectLastError(GC_ERR_ACCESS_DENIED,
                  "ItfOpen: the requested interface exists in the list, but is marked as inaccessible");
  size_t size = 0;
  INFO_DATATYPE type = 0;
  EXPECT_EQ(p.TLGetInterfaceInfo(system, "B", INTERFACE_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_ID);
  ExpectLastError(GC_ERR_INVALID_ID, "GetInterfaceInfo: invalid interface ID, no such interface exists: B");
  ASSERT_EQ(p.IFClose(b), GC_ERR_SUCCESS);
  EXPECT_EQ(UpdateInterfaces(system, "C,B"), 1);
  ASSERT_EQ(p.TLOpenInterface(system, "B", &b), GC_ERR_SUCCESS);
}

TEST_F(ProducerTest, TLOpenInterfaceSearch)
{
  TL_HANDLE system = OpenSystem();
  UpdateInterfaces(system, "A");
  const int before = p.Count("discover:system");
  IF_HANDLE iface = nullptr;
  EXPECT_EQ(p.TLOpenInterface(system, nullptr, &iface), GC_ERR_INVALID_PARAMETER);
  ExpectLastError(GC_ERR_INVALID_PARAMETER, "ItfOpen: invalid interface ID pointer");
  EXPECT_EQ(p.Count("discover:system"), before);
  EXPECT_EQ(p.TLOpenInterface(system, "Z", &iface), GC_ERR_INVALID_ID);
  ExpectLastError(GC_ERR_INVALID_ID, "ItfOpen: invalid interface ID, no such interface exists");
  EXPECT_EQ(p.Count("discover:system"), before + 1);

  // Found by a discovery without update: opened, but not published yet.
  p.SetDiscovery("system", "A,E");
  ASSERT_EQ(p.TLOpenInterface(system, "E", &iface), GC_ERR_SUCCESS);
  EXPECT_EQ(InterfaceIds(system), (std::vector<std::string>{"A"}));
  ASSERT_EQ(p.IFClose(iface), GC_ERR_SUCCESS);
  // A probe ID names the interface by its probe key.
  ASSERT_EQ(p.TLOpenInterface(system, "@name@A", &iface), GC_ERR_SUCCESS);
  EXPECT_EQ(InfoText(p.IFGetInfo, iface, INTERFACE_INFO_ID), "A");
  EXPECT_EQ(p.TLOpenInterface(system, "@size@A", &iface), GC_ERR_INVALID_ID);
}

TEST_F(ProducerTest, PublishedCountStaysWithinAShortenedList)
{
  TL_HANDLE system = OpenSystem();
  UpdateInterfaces(system, "A,B");
  // A discovery without update that finds only C marks A and B inaccessible.
  p.SetDiscovery("system", "C");
  IF_HANDLE c = nullptr;
  ASSERT_EQ(p.TLOpenInterface(system, "C", &c), GC_ERR_SUCCESS);
  ASSERT_EQ(p.IFClose(c), GC_ERR_SUCCESS);
  // The update drops A and B, then fails creating X: only C is left.
  UpdateInterfaces(system, "C,X/null", GC_ERR_OUT_OF_MEMORY);
  ExpectLastError(GC_ERR_OUT_OF_MEMORY, "DiscoverAndUpdateInterfaces: the interface object for X could not be "
                                        "created (out of memory or refused by the producer)");
  EXPECT_EQ(InterfaceIds(system), (std::vector<std::string>{"C"}));
  char id[16];
  size_t size = sizeof id;
  EXPECT_EQ(p.TLGetInterfaceID(system, 1, id, &size), GC_ERR_INVALID_INDEX);
  EXPECT_EQ(ReadU32(system, kNrInterfaces), 1u);
}
