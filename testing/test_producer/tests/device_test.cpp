// The local and remote device through the exported functions.
#include "producer_fixture.h"

using namespace qztest;

namespace {

class DeviceTest : public InterfaceTest
{
protected:
  // Discovers the device of the script entry and opens it.
  DEV_HANDLE Open(const char* script, GC_ERROR expected = GC_ERR_SUCCESS)
  {
    // Replaces the whole script of if0, so later discoveries find this device alone.
    p.SetDiscovery("if0", script);
    DEV_HANDLE device = nullptr;
    // The ID is the text before the first slash: "cam/busy" gives "cam". Without a slash find
    // answers npos and substr keeps the whole text.
    const std::string id = std::string(script).substr(0, std::string(script).find('/'));
    EXPECT_EQ(p.IFOpenDevice(iface, id.c_str(), DEVICE_ACCESS_CONTROL, &device), expected) << script;
    return device;
  }
};

} // namespace

TEST_F(DeviceTest, InfoAndAccessStatus)
{
  // The info query below searches the published list, so the device must be published first. Open
  // needs no such step, as it runs a discovery itself.
  UpdateDevices(iface, "if0", "cam/busy");
  int32_t status = 0;
  size_t size = 4;
  INFO_DATATYPE type = 0;
  ASSERT_EQ(p.IFGetDeviceInfo(iface, "cam", DEVICE_INFO_ACCESS_STATUS, &type, &status, &size), GC_ERR_SUCCESS);
  // Before the open the status comes from the entry's word "busy"; once this client has the device
  // open, its own access mode is reported instead.
  EXPECT_EQ(status, DEVICE_ACCESS_STATUS_BUSY);
  DEV_HANDLE device = Open("cam/busy");
  ASSERT_EQ(p.DevGetInfo(device, DEVICE_INFO_ACCESS_STATUS, &type, &status, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(status, DEVICE_ACCESS_STATUS_OPEN_READWRITE);
  EXPECT_EQ(ReadU32(device, 0x280), uint32_t(DEVICE_ACCESS_STATUS_OPEN_READWRITE));
  EXPECT_EQ(InfoText(p.DevGetInfo, device, DEVICE_INFO_DISPLAYNAME), "Test vendor Test camera (cam)");
  EXPECT_EQ(InfoText(p.GCGetPortInfo, device, PORT_INFO_PORTNAME), "DevicePort");
  EXPECT_EQ(ReadText(device, 0x80, 64), "SN-cam");
  char text[32];
  size = sizeof text;
  EXPECT_EQ(p.DevGetInfo(device, DEVICE_INFO_USER_DEFINED_NAME, &type, text, &size), GC_ERR_NOT_AVAILABLE);
  ExpectLastError(GC_ERR_NOT_AVAILABLE, "GetDeviceInfo: user defined name not supported by the device");
  uint64_t frequency = 0;
  // The size is both input and output, and the frequency takes eight bytes where the status took
  // four.
  size = 8;
  ASSERT_EQ(p.DevGetInfo(device, DEVICE_INFO_TIMESTAMP_FREQUENCY, &type, &frequency, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(frequency, 1000000000u);
  // The device publishes no digest of its XML.
  uint8_t digest[20];
  size = sizeof digest;
  EXPECT_EQ(p.GCGetPortURLInfo(device, 0, URL_INFO_FILE_SHA1_HASH, &type, digest, &size), GC_ERR_NOT_AVAILABLE);
  // Each failing case uses an ID of its own, so no device object left by an earlier case can
  // answer for it.
  Open("gone/noaccess", GC_ERR_ACCESS_DENIED);
  ExpectLastError(GC_ERR_ACCESS_DENIED, "DeviceOpen: the device is currently not accessible");
  Open("broken/openfail", GC_ERR_IO);
  // Out of memory, with a text that names what could not be made.
  Open("lost/noremote", GC_ERR_OUT_OF_MEMORY);
  ExpectLastError(GC_ERR_OUT_OF_MEMORY, "DeviceOpen: the remote device could not be created");
  // The count proves that the failed open still went through CloseDevice, and with a null tag.
  EXPECT_EQ(p.Count("closenull:lost"), 1);
  Open("dry/nostream", GC_ERR_OUT_OF_MEMORY);
  ExpectLastError(GC_ERR_OUT_OF_MEMORY, "DeviceOpen: no data stream could be created for the device");
}

TEST_F(DeviceTest, RemotePortAndStreams)
{
  DEV_HANDLE device = Open("cam");
  PORT_HANDLE remote = nullptr, again = nullptr;
  ASSERT_EQ(p.DevGetPort(device, &remote), GC_ERR_SUCCESS);
  ASSERT_EQ(p.DevGetPort(device, &again), GC_ERR_SUCCESS);
  // The remote port is one object per open device, so asking twice must not create a second
  // handle.
  EXPECT_EQ(remote, again);
  EXPECT_EQ(InfoText(p.GCGetPortInfo, remote, PORT_INFO_MODULE), "Device");
  EXPECT_EQ(InfoText(p.GCGetPortInfo, remote, PORT_INFO_ID), InfoText(p.DevGetInfo, device, DEVICE_INFO_ID));
  const std::string xml = "<RegisterDescription ModelName=\"TestRemote\"/>";
  EXPECT_EQ(ReadText(remote, 0xF0000000, xml.size()), xml);
  // The XML of the virtual remote device can be read but not overwritten.
  EXPECT_EQ(WriteU32(remote, 0xF0000000, 1), GC_ERR_ACCESS_DENIED);

  uint32_t n = 0;
  ASSERT_EQ(p.DevGetNumDataStreams(device, &n), GC_ERR_SUCCESS);
  EXPECT_EQ(n, 1u);
  char id[32];
  size_t size = sizeof id;
  ASSERT_EQ(p.DevGetDataStreamID(device, 0, id, &size), GC_ERR_SUCCESS);
  EXPECT_STREQ(id, "qz_STM0_cam");
  EXPECT_EQ(p.DevGetDataStreamID(device, 1, id, &size), GC_ERR_INVALID_INDEX);
  DS_HANDLE stream = nullptr;
  ASSERT_EQ(p.DevOpenDataStream(device, "qz_STM0_cam", &stream), GC_ERR_SUCCESS);
  // Gives the stream children, so that the close below has three levels to remove. The memory
  // belongs to the test and stays valid until after DevClose.
  uint8_t memory[2][16];
  BUFFER_HANDLE buffers[2] = {};
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(p.DSAnnounceBuffer(stream, memory[i], sizeof memory[i], nullptr, &buffers[i]), GC_ERR_SUCCESS);

  // Closing the device removes its children first.
  ASSERT_EQ(p.DevClose(device), GC_ERR_SUCCESS);
  void* parent = nullptr;
  for (void* h : {buffers[0], buffers[1], stream, remote, device})
    EXPECT_EQ(p.DSGetParentDev(h, &parent), GC_ERR_INVALID_HANDLE);
  EXPECT_EQ(p.DevGetNumDataStreams(device, &n), GC_ERR_INVALID_HANDLE);
  // Exactly one regular close, counted under "close:" because a tag was passed.
  EXPECT_EQ(p.Count("close:cam"), 1);

  // A genuine remote device with an empty manifest offers no URL.
  device = Open("real/genuine");
  ASSERT_EQ(p.DevGetPort(device, &remote), GC_ERR_SUCCESS);
  // Starts at 9 so that the zero expected below can only come from the call.
  uint32_t urls = 9;
  ASSERT_EQ(p.GCGetNumPortURLs(remote, &urls), GC_ERR_SUCCESS);
  EXPECT_EQ(urls, 0u);
  // Writes into the fake's 256 bytes and reads them back; 0x1000 further down is 4096, beyond the
  // end, and is refused.
  ASSERT_EQ(WriteU32(remote, 0x10, 0xABCD), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadU32(remote, 0x10), 0xABCDu);
  uint32_t v = 0;
  EXPECT_EQ(ReadU32(remote, 0x1000, v), GC_ERR_INVALID_ADDRESS);
}

// The stream ID is made of the stream's discovery record; a probe ID names the
// stream through the keys that the branding lists for streams.
TEST_F(DeviceTest, StreamsByIdAndByProbe)
{
  DEV_HANDLE device = Open("cam");
  struct Case
  {
    const char* id;
    GC_ERROR result;
  };
  // Both accepted forms name the same stream. The refused ones cover a wrong number, an unlisted
  // key, a probe without a value and a difference in letter case.
  const Case cases[] = {
      {"@number@0", GC_ERR_SUCCESS},
      {"qz_STM0_cam", GC_ERR_SUCCESS},
      {"@number@1", GC_ERR_INVALID_ID},
      {"@unlisted@0", GC_ERR_INVALID_ID}, // the record would agree, the branding does not list the key
      {"@number", GC_ERR_INVALID_ID},
      {"qz_STM0_CAM", GC_ERR_INVALID_ID},
  };
  for (const Case& c : cases) {
    DS_HANDLE stream = nullptr;
    ASSERT_EQ(p.DevOpenDataStream(device, c.id, &stream), c.result) << c.id;
    // A refused open yields no stream, so the queries and the close below must be skipped.
    if (c.result != GC_ERR_SUCCESS) {
      ExpectLastError(GC_ERR_INVALID_ID, "StmOpen: invalid datastream ID, no such datastream exists");
      continue;
    }
    EXPECT_EQ(InfoText(p.DSGetInfo, stream, STREAM_INFO_ID), "qz_STM0_cam") << c.id;
    // Closed in each successful round, so the next case can open the same stream again.
    ASSERT_EQ(p.DSClose(stream), GC_ERR_SUCCESS);
  }
}

TEST_F(DeviceTest, DeviceEvents)
{
  DEV_HANDLE device = Open("cam/events");
  EVENT_HANDLE event = nullptr;
  // The word "events" gives the device an event object, but the remote device event also needs
  // "channel". The error event registered next does not.
  EXPECT_EQ(p.GCRegisterEvent(device, EVENT_REMOTE_DEVICE, &event), GC_ERR_NOT_AVAILABLE);
  ExpectLastError(GC_ERR_NOT_AVAILABLE, "RegisterEvent: the message channel not available on this device.");
  ASSERT_EQ(p.GCRegisterEvent(device, EVENT_ERROR, &event), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadU32(device, 0x20000000), 0u);
  int32_t priority = 0;
  size_t size = 4;
  ASSERT_EQ(p.GCReadPort(device, 0x2000000C, &priority, &size), GC_ERR_SUCCESS);
  // The largest int32 value is the priority before anything is written.
  EXPECT_EQ(priority, 2147483647);
  priority = 5;
  ASSERT_EQ(p.GCWritePort(device, 0x2000000C, &priority, &size), GC_ERR_SUCCESS);
  // Cleared before reading back, so the 5 must come from the register and not from the variable.
  priority = 0;
  ASSERT_EQ(p.GCReadPort(device, 0x2000000C, &priority, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(priority, 5);

  // With both words the registration succeeds. The first device stays open although its entry is
  // gone from the script.
  DEV_HANDLE other = Open("msg/events/channel");
  ASSERT_EQ(p.GCRegisterEvent(other, EVENT_REMOTE_DEVICE, &event), GC_ERR_SUCCESS);
  EXPECT_EQ(p.GCUnregisterEvent(other, EVENT_REMOTE_DEVICE), GC_ERR_SUCCESS);
}
