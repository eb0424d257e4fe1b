// The interface module through the exported functions: information, registers,
// the device list merge and IFOpenDevice.
#include "producer_fixture.h"

using namespace qztest;

namespace {
const uint64_t kUpdateList = 0x10000000, kNrDevices = 0x10000004, kSelector = 0x10000008, kAccess = 0x1000000C,
               kDeviceId = 0x10000010, kUserIdAvail = 0x10000190, kDeviceTLMajor = 0x10000194;

class DeviceListTest : public InterfaceTest
{
protected:
  DEV_HANDLE Open(const char* id, GC_ERROR expected = GC_ERR_SUCCESS)
  {
    DEV_HANDLE device = nullptr;
    EXPECT_EQ(p.IFOpenDevice(iface, id, DEVICE_ACCESS_CONTROL, &device), expected) << id;
    return device;
  }
};

} // namespace

TEST_F(DeviceListTest, InformationAndDisplayName)
{
  EXPECT_EQ(InfoText(p.IFGetInfo, iface, INTERFACE_INFO_DISPLAYNAME), "Fake if0 (if0)");
  EXPECT_EQ(InfoText(p.IFGetInfo, iface, INTERFACE_INFO_TLTYPE), "Custom");
  EXPECT_EQ(InfoText(p.GCGetPortInfo, iface, PORT_INFO_MODULE), "TLInterface");
  EXPECT_EQ(ReadText(iface, 0x80, 128), "Fake if0 (if0)");
  EXPECT_EQ(ReadU32(iface, 0x100), 0u); // TL versions are not available for the "Custom" TL type
  for (int32_t cmd : {3, 1000}) {
    char text[8];
    size_t size = sizeof text;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(p.IFGetInfo(iface, cmd, &type, text, &size), GC_ERR_NOT_IMPLEMENTED);
    ExpectLastError(GC_ERR_NOT_IMPLEMENTED, "GetInterfaceInfo: unknown interface info command requested");
  }
}

TEST_F(DeviceListTest, RegistersWithoutAndWithDevices)
{
  UpdateDevices(iface, "if0", "");
  ASSERT_EQ(WriteU32(iface, kSelector, 5), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadU32(iface, kSelector), 0u);
  EXPECT_EQ(ReadText(iface, kDeviceId, 128), "");
  for (uint64_t address : {kNrDevices, kAccess, kUserIdAvail, kDeviceTLMajor})
    EXPECT_EQ(ReadU32(iface, address), 0u) << std::hex << address;

  UpdateDevices(iface, "if0", "A,B/user/busy,C");
  EXPECT_EQ(ReadU32(iface, kNrDevices), 3u);
  ASSERT_EQ(WriteU32(iface, kSelector, 7), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadU32(iface, kSelector), 2u);
  EXPECT_EQ(ReadText(iface, kDeviceId, 128), "C");
  ASSERT_EQ(WriteU32(iface, kSelector, 1), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadU32(iface, kUserIdAvail), 1u);
  EXPECT_EQ(ReadU32(iface, kAccess), DEVICE_ACCESS_STATUS_BUSY);
  EXPECT_EQ(ReadText(iface, 0x10000150, 64), "User B");
  EXPECT_EQ(ReadU32(iface, kDeviceTLMajor), 1u);

  // The update command succeeds whatever the discovery answers.
  p.SetDiscovery("if0", "!fail");
  EXPECT_EQ(WriteU32(iface, kUpdateList, 1), GC_ERR_SUCCESS);
  EXPECT_EQ(DeviceIds(iface), (std::vector<std::string>{"A", "B", "C"}));
  p.SetDiscovery("if0", "C");
  EXPECT_EQ(WriteU32(iface, kUpdateList, 1), GC_ERR_SUCCESS);
  EXPECT_EQ(DeviceIds(iface), (std::vector<std::string>{"C"}));
}

TEST_F(DeviceListTest, DeviceListMerge)
{
  EXPECT_EQ(UpdateDevices(iface, "if0", "A,B,C"), 1);
  EXPECT_EQ(UpdateDevices(iface, "if0", "A,B,C"), 0);
  EXPECT_EQ(UpdateDevices(iface, "if0", "C,D"), 1);
  EXPECT_EQ(DeviceIds(iface), (std::vector<std::string>{"C", "D"}));

  // D open while it vanishes: kept behind the published ones, refused.
  EXPECT_EQ(UpdateDevices(iface, "if0", "B,C,D"), 1);
  DEV_HANDLE d = Open("D");
  EXPECT_EQ(UpdateDevices(iface, "if0", "B,C"), 1);
  EXPECT_EQ(DeviceIds(iface), (std::vector<std::string>{"C", "B"}));
  char id[16];
  size_t size = sizeof id;
  EXPECT_EQ(p.IFGetDeviceID(iface, 2, id, &size), GC_ERR_INVALID_INDEX);
  ExpectLastError(GC_ERR_INVALID_INDEX, "GetDeviceID: invalid device index, exceeding number of devices");
  INFO_DATATYPE type = 0;
  EXPECT_EQ(p.IFGetDeviceInfo(iface, "D", DEVICE_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_ID);
  Open("D", GC_ERR_ACCESS_DENIED);
  ExpectLastError(GC_ERR_ACCESS_DENIED,
                  "DevOpen: the requested device exists in the list, but is marked as inaccessible");
  ASSERT_EQ(p.DevClose(d), GC_ERR_SUCCESS);
  EXPECT_EQ(UpdateDevices(iface, "if0", "B,C,D"), 1);
  EXPECT_EQ(DeviceIds(iface), (std::vector<std::string>{"C", "B", "D"})); // D is a new object
  d = Open("D");
  ASSERT_EQ(p.DevClose(d), GC_ERR_SUCCESS);

  // A candidate without identity is skipped.
  EXPECT_EQ(UpdateDevices(iface, "if0", "B,-,E"), 1);
  EXPECT_EQ(DeviceIds(iface), (std::vector<std::string>{"B", "E"}));

  // A failing discovery changes nothing; an object that cannot be created ends the run.
  EXPECT_EQ(UpdateDevices(iface, "if0", "!fail", GC_ERR_IO), 2);
  EXPECT_EQ(UpdateDevices(iface, "if0", "B,E,F,G/null,H", GC_ERR_OUT_OF_MEMORY), 2);
  ExpectLastError(GC_ERR_OUT_OF_MEMORY, "DiscoverAndUpdateDevices: the device object for G could not be created "
                                        "(out of memory or refused by the producer)");
  EXPECT_EQ(DeviceIds(iface), (std::vector<std::string>{"B", "E"}));
  p.SetDiscovery("if0", "B,E");
  DEV_HANDLE f = Open("F"); // created by the failed run, behind the published ones
  EXPECT_NE(f, nullptr);
}

TEST_F(DeviceListTest, IFOpenDeviceSearch)
{
  UpdateDevices(iface, "if0", "A");
  const int before = p.Count("discover:if0");
  DEV_HANDLE device = nullptr;
  EXPECT_EQ(p.IFOpenDevice(iface, nullptr, DEVICE_ACCESS_CONTROL, &device), GC_ERR_INVALID_PARAMETER);
  ExpectLastError(GC_ERR_INVALID_PARAMETER, "DevOpen: invalid device ID pointer");
  EXPECT_EQ(p.Count("discover:if0"), before);
  Open("Z", GC_ERR_INVALID_ID);
  ExpectLastError(GC_ERR_INVALID_ID, "DevOpen: invalid device ID, no such device exists");

  // Found by a discovery without update: handed out but not published.
  p.SetDiscovery("if0", "A,N");
  device = Open("N");
  EXPECT_EQ(DeviceIds(iface), (std::vector<std::string>{"A"}));
  ASSERT_EQ(p.DevClose(device), GC_ERR_SUCCESS);

  // A probe ID with a known key probes directly; with another key a full discovery runs.
  const int probes = p.Count("probe:if0");
  device = Open("@serial@SN-A");
  EXPECT_EQ(InfoText(p.DevGetInfo, device, DEVICE_INFO_ID), "A");
  ASSERT_EQ(p.DevClose(device), GC_ERR_SUCCESS);
  Open("@serial@SN-Q", GC_ERR_INVALID_ID);
  EXPECT_EQ(p.Count("probe:if0"), probes + 1); // A was found without probing
  Open("@colour@red", GC_ERR_INVALID_ID);
  EXPECT_EQ(p.Count("probe:if0"), probes + 1);

  // A device that is open already is found again, and the pool refuses it.
  device = Open("A");
  Open("A", GC_ERR_RESOURCE_IN_USE);
}

TEST_F(DeviceListTest, ClosingTheInterfaceDropsItsDevices)
{
  UpdateDevices(iface, "if0", "A,B");
  DEV_HANDLE a = Open("A");
  ASSERT_EQ(p.IFClose(iface), GC_ERR_SUCCESS);
  void* parent = nullptr;
  EXPECT_EQ(p.DevGetParentIF(a, &parent), GC_ERR_INVALID_HANDLE);
  ASSERT_EQ(p.TLOpenInterface(system, "if0", &iface), GC_ERR_SUCCESS);
  EXPECT_TRUE(DeviceIds(iface).empty());
}
