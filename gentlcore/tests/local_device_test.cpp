// The local device module in-process: closed and open states, streams, the
// remote device, module registers, device events and the event thread settings.
#include <support/scoped_logger.h>

#include <gentlcore/stream/data_stream.h>
#include <gentlcore/modules/local_device.h>
#include <gentlcore/modules/module_ids.h>
#include <gentlcore/modules/remote_device.h>
#include <gentlcore/os/tls_control.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace GenTLCore;
using namespace GenTL;

namespace {

// Removes the file on every way out of the test, a failed assertion included.
struct RemovedAtEnd
{
  // Clears a leftover of an earlier run as well, so a test that searches the log finds only its
  // own lines. Declare it outside the logger's block: the file then goes away after the logger has
  // let go of it and the last check has read it.
  explicit RemovedAtEnd(const std::string& p) : path(p) { std::remove(path.c_str()); }
  ~RemovedAtEnd() { std::remove(path.c_str()); }
  const std::string path;
};

// The identity handed to a device under test. The fields stay writable after the device is built,
// so a test can change the access state and see whether the device asks the tag again.
struct FakeTag : DeviceTag
{
  std::string id = "cam";
  bool inaccessible = false;
  bool readWrite = true;
  bool user = false;
  std::string GetID() const override { return id; }
  // Compares IDs only and reads the other tag unchecked, so it needs a non-null argument.
  bool IsSameDevice(const DeviceTag* o) const override { return o->GetID() == id; }
  std::string GetVendorName() const override { return "Vendor"; }
  std::string GetModelName() const override { return "Model"; }
  std::string GetVersion() const override { return "3"; }
  std::string GetSerialNumber() const override { return "SN1"; }
  bool HasUserDefinedName() const override { return user; }
  std::string GetUserDefinedName() const override { return user ? "Mine" : ""; }
  std::string GetManufacturerInfo() const override { return "info"; }
  int32_t GetTLVersionMajor() const override { return 1; }
  int32_t GetTLVersionMinor() const override { return 6; }
  bool IsInaccessible() const override { return inaccessible; }
  // Decides the access status of a closed device: true is reported as READWRITE, false as BUSY.
  bool IsAvailableReadWrite() const override { return readWrite; }
  void Update(const DeviceTag*) override {}
  bool MatchesProbe(const std::string&, const std::string&) const override { return false; }
};

// A stream that is only listed and opened, never started.
struct NamedStream : GenTLDataStream
{
  // TestDevice creates its streams by plain ID; the discovery record test uses the constructor
  // below, which takes a tag.
  explicit NamedStream(const std::string& id) : GenTLDataStream(id) {}
  explicit NamedStream(const HandlePtr<StreamTag>& tag) : GenTLDataStream(tag) {}
  bool IsPayloadSizeDefined() override { return false; }
  bool EnforcesPayloadSize() override { return false; }
  void CreateBufferObject(HandlePtr<GenTLBuffer>&, void*, size_t, void*, bool) override {}
  GC_ERROR PrepareAcquisition() override { return GC_ERR_NOT_IMPLEMENTED; }
  bool PrepareBuffer(GenTLBuffer*) override { return false; }
  bool UnprepareAcquisition() override { return true; }
  GC_ERROR StartStreaming() override { return GC_ERR_NOT_IMPLEMENTED; }
  bool StopStreaming() override { return true; }
  void AbortWait() override {}
  void OnAcquisitionStarted() override {}
  void EngineQueueBuffer(GenTLBuffer*) override {}
  int32_t WaitForFilledBuffer(GenTLBuffer**) override { return EngineStopped; }
  void CollectEngineBuffers(std::vector<GenTLBuffer*>&) override {}
  uint64_t GetEngineCounter(int) override { return 0; }
  GC_ERROR ResetEngineCounters() override { return GC_ERR_SUCCESS; }
  void OnStreamClose() override {}
};

// A branding with the event engine switched on and a remote-device XML.
struct EngineBranding : DefaultBranding
{
  // With this on, the remote device and event tests get the registers and log lines of the event
  // engine.
  bool HasDeviceEventEngineControl() const override { return true; }
  // Exactly 12 bytes long; the port test reads that many, so a change here needs a new length
  // there.
  std::string GetRemoteDeviceXml() const override { return "<RemoteXml/>"; }
  std::string GetModuleIdPrefix() const override { return "qz"; }
};

// A local device whose backend hooks answer from public fields. A test sets the fields to choose
// the answers, drives the base class through its public calls and then reads the counters to see
// which hooks ran and with what arguments.
class TestDevice : public GenTLLocalDevice
{
public:
  explicit TestDevice(const HandlePtr<DeviceTag>& tag) : GenTLLocalDevice(tag) {}
  std::vector<std::string> streamIds = {"s0", "s1"};
  bool withEvent = false;
  bool channel = false;
  bool queryOk = false;
  // The base class passes the tag when it closes an open device and null when it backs out of a
  // failed open; two counters keep these cases apart.
  int closedWithTag = 0;
  int closedWithNull = 0;
  int configured = 0;
  int32_t configuredPolicy = 0, configuredPriority = 0;

  // The size goes in as the capacity and may come back changed, so each call starts with a fresh
  // 4.
  GC_ERROR Read32(uint64_t address, uint32_t& v)
  {
    size_t size = 4;
    return ReadPort(address, &v, &size);
  }
  GC_ERROR Write32(uint64_t address, uint32_t v)
  {
    size_t size = 4;
    return WritePort(address, &v, &size);
  }
  // Uses EXPECT because a fatal ASSERT works only in a function that returns void. The zeroed
  // buffer keeps the text terminated as long as the register is shorter than 128 bytes.
  std::string ReadText(uint64_t address)
  {
    char text[128] = {};
    size_t size = sizeof text;
    EXPECT_EQ(ReadPort(address, text, &size), GC_ERR_SUCCESS);
    return text;
  }

protected:
  HandlePtr<GenTLEvent> CreateDeviceEvent() override
  {
    // Without withEvent the handle is empty, which stands for a device that has no event object.
    return withEvent ? HandlePtr<GenTLEvent>(new GenTLVirtualRemoteDeviceEvent(64)) : HandlePtr<GenTLEvent>();
  }
  HandlePtr<GenTLRemoteDevice> CreateRemoteDevice() override
  {
    // Built on the device's own tag, so its ID derives from the same "cam" and reads "_DEV_cam".
    return HandlePtr<GenTLRemoteDevice>(new GenTLVirtualRemoteDevice(GetTag()));
  }
  // Makes one stream for each entry, repeated IDs included, and leaves dropping them to the base
  // class. An empty list gives an empty vector, which makes the open fail.
  std::vector<HandlePtr<GenTLDataStream>> CreateDataStreams() override
  {
    std::vector<HandlePtr<GenTLDataStream>> out;
    for (const std::string& id : streamIds)
      out.emplace_back(new NamedStream(id));
    return out;
  }
  GC_ERROR OpenDevice(int32_t) override { return GC_ERR_SUCCESS; }
  void CloseDevice(DeviceTag* tag) override { ++(tag ? closedWithTag : closedWithNull); }
  bool HasDataStreams() override { return true; }
  // Read on each call, so a test can switch the channel on after the device has been initialized.
  bool HasMessageChannel() override { return channel; }
  GC_ERROR GetTimestampFrequency(uint64_t& f) override
  {
    f = 1000;
    return GC_ERR_SUCCESS;
  }
  std::string GetUserDefinedName() override { return GetTag()->GetUserDefinedName(); }
  // Reports success without starting any source of events; the test pushes the packets itself.
  GC_ERROR StartMessageChannel(GenTLEvent*) override { return GC_ERR_SUCCESS; }
  bool StopMessageChannel() override { return true; }
  // Keeps the values exactly as the base class passed them and touches no real thread, so the test
  // can compare them with what it wrote to the registers.
  bool ConfigureEventThreadPriority(int32_t policy, int32_t priority) override
  {
    ++configured;
    configuredPolicy = policy;
    configuredPriority = priority;
    return true;
  }
  // Fills in 1 and 9 even when it reports failure. A caller that ignored the result would
  // therefore show a priority of 9, which the event test tells apart from the unset value.
  bool QueryEventThreadPriority(int32_t& policy, int32_t& priority) override
  {
    policy = 1;
    priority = 9;
    return queryOk;
  }
};

// Members are initialized in the order they are declared, and each needs the one before it: the
// raw pointer, the handle that owns it, then the device. The raw pointer is only for changing the
// fake's fields; it must not be deleted.
struct Fixture
{
  FakeTag* tag = new FakeTag;
  HandlePtr<DeviceTag> tagHolder{tag};
  HandlePtr<TestDevice> device{new TestDevice(tagHolder)};
  // Called on the finished object, since virtual calls made inside the base constructor would not
  // reach the overrides of TestDevice.
  Fixture() { device->InitializeOnce(); }
};

// Fetches the record as it is now, so call it directly after the call whose text is checked,
// before another failure can replace it.
LastErrorRecord Last()
{
  LastErrorRecord r;
  TLSControl::GetLastError(r);
  return r;
}

// For 4-byte integer answers only. The start value of -1 exposes a call that reports success
// without writing anything.
int32_t InfoInt(GenTLLocalDevice& d, int32_t cmd)
{
  int32_t v = -1;
  size_t size = 4;
  INFO_DATATYPE type = 0;
  EXPECT_EQ(d.GetDeviceInfo(cmd, &type, &v, &size), GC_ERR_SUCCESS);
  return v;
}

} // namespace

TEST(LocalDevice, ClosedDeviceAnswers)
{
  Fixture f;
  TestDevice& d = *f.device;
  // A start value other than 0 proves that the call on a closed device really writes the count.
  uint32_t n = 9;
  EXPECT_EQ(d.GetNumDataStreams(&n), GC_ERR_SUCCESS);
  EXPECT_EQ(n, 0u);
  char id[32];
  size_t size = sizeof id;
  EXPECT_EQ(d.GetDataStreamID(0, id, &size), GC_ERR_NOT_IMPLEMENTED);
  HandlePtr<GenTLDataStream> stream;
  EXPECT_EQ(d.StmOpen(nullptr, stream), GC_ERR_NOT_IMPLEMENTED); // the stream check comes first
  HandlePtr<GenTLRemoteDevice> remote;
  EXPECT_EQ(d.DevGetPort(remote), GC_ERR_ERROR);
  EXPECT_EQ(Last().text, "DevGetPort: no remote device instantiated for this local device");

  EXPECT_EQ(InfoInt(d, DEVICE_INFO_ACCESS_STATUS), DEVICE_ACCESS_STATUS_READWRITE);
  // Changed behind the device's back: the BUSY answer below shows that the status is taken from
  // the tag at each query and not kept from construction.
  f.tag->readWrite = false;
  EXPECT_EQ(InfoInt(d, DEVICE_INFO_ACCESS_STATUS), DEVICE_ACCESS_STATUS_BUSY);
  uint32_t status = 9;
  EXPECT_EQ(d.Read32(0x280, status), GC_ERR_SUCCESS);
  EXPECT_EQ(status, 0u); // the register shows only the open states

  char text[64];
  size = sizeof text;
  INFO_DATATYPE type = 0;
  // The fake has no user-defined name, and the device reports that as not available instead of
  // returning an empty text.
  EXPECT_EQ(d.GetDeviceInfo(DEVICE_INFO_USER_DEFINED_NAME, &type, text, &size), GC_ERR_NOT_AVAILABLE);
  EXPECT_EQ(d.GetDeviceInfo(DEVICE_INFO_SERIAL_NUMBER, &type, text, &size), GC_ERR_SUCCESS);
  EXPECT_STREQ(text, "SN1");
  EXPECT_EQ(d.GetDeviceInfo(999, &type, text, &size), GC_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(d.GetDeviceInfo(1000, &type, text, &size), GC_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(Last().text, "GetDeviceInfo: unknown device info command requested");
  // The text joins vendor, model and, in brackets, the module ID, which is the tag's "cam" behind
  // "_DEV_".
  EXPECT_EQ(d.ReadText(0x200), "Vendor Model (_DEV_cam)");

  // An inaccessible tag makes Open fail with its own text, although OpenDevice of the fake would
  // succeed.
  f.tag->inaccessible = true;
  EXPECT_EQ(d.Open(), GC_ERR_ACCESS_DENIED);
  EXPECT_EQ(Last().text, "DeviceOpen: the device is currently not accessible");
}

TEST(LocalDevice, OpenStreamsRemoteAndClose)
{
  Fixture f;
  TestDevice& d = *f.device;
  // Set before Open, because the streams are created there; of the three entries two remain.
  d.streamIds = {"s0", "s0", "s1"}; // a repeated ID is dropped
  d.SetRequestedAccess(DEVICE_ACCESS_CONTROL);
  ASSERT_EQ(d.Open(), GC_ERR_SUCCESS);
  EXPECT_EQ(InfoInt(d, DEVICE_INFO_ACCESS_STATUS), DEVICE_ACCESS_STATUS_OPEN_READWRITE);
  uint32_t n = 0;
  EXPECT_EQ(d.GetNumDataStreams(&n), GC_ERR_SUCCESS);
  EXPECT_EQ(n, 2u);

  HandlePtr<GenTLRemoteDevice> a, b;
  ASSERT_EQ(d.DevGetPort(a), GC_ERR_SUCCESS);
  ASSERT_EQ(d.DevGetPort(b), GC_ERR_SUCCESS);
  // Both calls hand out one shared object, not a new remote device each time.
  EXPECT_EQ(a.Get(), b.Get());

  // With two streams the valid selector values are 0 and 1. Writing 7 succeeds but selects the
  // last stream, so the ID register gives "s1" and the selector reads back as 1.
  EXPECT_EQ(d.Write32(0x10000004, 7), GC_ERR_SUCCESS);
  EXPECT_EQ(d.ReadText(0x10000010), "s1");
  uint32_t selector = 0;
  EXPECT_EQ(d.Read32(0x10000004, selector), GC_ERR_SUCCESS);
  EXPECT_EQ(selector, 1u);

  HandlePtr<GenTLDataStream> stream;
  // Stream IDs are compared with regard to case: "S0" is unknown while "s0" opens.
  EXPECT_EQ(d.StmOpen("S0", stream), GC_ERR_INVALID_ID);
  EXPECT_EQ(d.StmOpen("s0", stream), GC_ERR_SUCCESS);
  EXPECT_EQ(stream->GetID(), "s0");

  ASSERT_EQ(d.Close(), GC_ERR_SUCCESS);
  EXPECT_EQ(d.closedWithTag, 1);
  EXPECT_EQ(d.GetNumDataStreams(&n), GC_ERR_SUCCESS);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(d.DevGetPort(b), GC_ERR_ERROR);
  EXPECT_EQ(a->GetID(), "_DEV_cam"); // a handed-out remote device outlives the close

  d.streamIds.clear(); // a device with streams that creates none fails to open
  EXPECT_EQ(d.Open(), GC_ERR_OUT_OF_MEMORY);
  // OpenDevice had already succeeded when the missing streams were noticed, so the base class
  // undoes it by calling CloseDevice with null.
  EXPECT_EQ(d.closedWithNull, 1);
  EXPECT_FALSE(d.IsOpen());
}

// The stream's ID is made from two of these answers, the device ID "dev" and the stream number
// "3".
struct TypedStreamTag : StreamTag
{
  std::string GetID() const override { return "dev"; }
  std::string GetStreamNumber() const override { return "3"; }
  std::string GetStreamTypeName() const override { return "Depth"; }
  bool MatchesProbe(const std::string&, const std::string&) const override { return true; }
};

TEST(DataStream, FromItsDiscoveryRecord)
{
  const std::string log = qztest::TempPath("stream_tag.log");
  const RemovedAtEnd removed(log);
  {
    qztest::ScopedLogger logger("4", log.c_str());
    HandlePtr<NamedStream> tagged(new NamedStream(HandlePtr<StreamTag>(new TypedStreamTag)));
    EXPECT_EQ(tagged->GetID(), MakeStreamModuleId("dev", "3"));
    EXPECT_EQ(tagged->GetStreamTypeName(), "Depth");
    EXPECT_FALSE(tagged->IsNonFunctional());
    EXPECT_FALSE(tagged->IsInaccessible());
    // Checked before the second stream exists, so that the message found at the end can only come
    // from the stream without a record.
    EXPECT_EQ(qztest::ReadFile(log).find("Data stream not fully constructed"), std::string::npos);

    // Without a record the stream cannot work: it says so and is marked.
    HandlePtr<NamedStream> bare(new NamedStream(HandlePtr<StreamTag>()));
    EXPECT_EQ(bare->GetID(), "");
    EXPECT_EQ(bare->GetStreamTypeName(), "");
    EXPECT_TRUE(bare->IsNonFunctional());
    EXPECT_TRUE(bare->IsInaccessible());
    EXPECT_FALSE(bare->MatchesProbe("any", "thing"));
  }
  EXPECT_NE(qztest::ReadFile(log).find("] [qz_depth_engine]: Assert: Data stream not fully constructed due to an "
                                       "internal error.\n"),
            std::string::npos)
      << qztest::ReadFile(log);
}

TEST(RemoteDevice, VirtualPortInformationAndXml)
{
  StaticInitContext context;
  context.branding = HandlePtr<GenTLBranding>(new EngineBranding);
  // The branding sits in a process-wide singleton and is installed before the device is built, so
  // the "qz" prefix and the XML are in place when the device uses them.
  BrandingControl::Instance()->Init(context);

  FakeTag* tag = new FakeTag;
  HandlePtr<DeviceTag> holder(tag);
  HandlePtr<GenTLVirtualRemoteDevice> remote(new GenTLVirtualRemoteDevice(holder));
  remote->InitializeOnce();
  GenTLPort& port = *remote;

  char text[64] = {};
  size_t size = sizeof text;
  INFO_DATATYPE type = 0;
  ASSERT_EQ(port.GetPortInfoLocked(PORT_INFO_MODULE, &type, text, &size), GC_ERR_SUCCESS);
  EXPECT_STREQ(text, "Device");
  size = sizeof text;
  ASSERT_EQ(port.GetPortInfoLocked(PORT_INFO_PORTNAME, &type, text, &size), GC_ERR_SUCCESS);
  EXPECT_STREQ(text, "Device");
  // Made up of the branding's prefix "qz", the marker "_RMT_" and the tag's plain ID "cam".
  EXPECT_EQ(remote->GetHandleName(), "qz_RMT_cam");
  size = sizeof text;
  EXPECT_EQ(port.GetPortInfoLocked(13, &type, text, &size), GC_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(Last().text, "GetPortInfo: unknown port info command requested for remote device");

  // The flag is one byte and starts at 2, so an answer that was never written matches neither 0
  // nor 1. The cast makes a failed check print a number instead of a character.
  auto flag = [&](int32_t cmd) {
    bool8_t v = 2;
    size_t s = 1;
    EXPECT_EQ(port.GetPortInfoLocked(cmd, &type, &v, &s), GC_ERR_SUCCESS);
    return static_cast<int>(v);
  };
  EXPECT_EQ(flag(PORT_INFO_LITTLE_ENDIAN), 1);
  EXPECT_EQ(flag(PORT_INFO_BIG_ENDIAN), 0);
  EXPECT_EQ(flag(PORT_INFO_ACCESS_WRITE), 1);
  // Takes effect on the next query: read and write turn to 0 and "not available" to 1, while "not
  // implemented" stays 0, because the port exists and merely cannot be reached.
  remote->MarkInaccessible();
  EXPECT_EQ(flag(PORT_INFO_ACCESS_READ), 0);
  EXPECT_EQ(flag(PORT_INFO_ACCESS_WRITE), 0);
  EXPECT_EQ(flag(PORT_INFO_ACCESS_NA), 1);
  EXPECT_EQ(flag(PORT_INFO_ACCESS_NI), 0);

  char xml[12] = {};
  // The XML fills the buffer completely and leaves no room for a terminator, hence the string
  // built with an explicit length. The read works even though the port is now marked inaccessible;
  // the write below is refused.
  size = 12;
  ASSERT_EQ(port.ReadPort(0xF0000000, xml, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(std::string(xml, 12), "<RemoteXml/>");
  size = 4;
  EXPECT_EQ(port.WritePort(0xF0000000, xml, &size), GC_ERR_ACCESS_DENIED);
  uint32_t urls = 0;
  EXPECT_EQ(port.GetNumPortURLs(&urls), GC_ERR_SUCCESS);
  EXPECT_EQ(urls, 1u);
}

TEST(LocalDevice, DeviceEventsAndEventThread)
{
  StaticInitContext context;
  context.branding = HandlePtr<GenTLBranding>(new EngineBranding);
  BrandingControl::Instance()->Init(context);
  const std::string log = qztest::TempPath("device_events.log");
  const RemovedAtEnd removed(log);
  {
    qztest::ScopedLogger logger("2", log.c_str());
    FakeTag* tag = new FakeTag;
    HandlePtr<DeviceTag> holder(tag);
    HandlePtr<TestDevice> device(new TestDevice(holder));
    // Set before InitializeOnce, so the base class gets an event object whenever it first asks for
    // one.
    device->withEvent = true;
    device->InitializeOnce();
    TestDevice& d = *device;

    HandlePtr<GenTLEvent> event;
    // The event object alone is not enough: without a message channel the registration is refused.
    // The error event further down needs no channel and succeeds.
    EXPECT_EQ(d.RegisterEvent(EVENT_REMOTE_DEVICE, event), GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(Last().text, "RegisterEvent: the message channel not available on this device.");
    EXPECT_EQ(d.UnregisterEvent(EVENT_REMOTE_DEVICE, event), GC_ERR_ERROR);
    EXPECT_EQ(d.RegisterEvent(EVENT_ERROR, event), GC_ERR_SUCCESS);

    // Nothing has been written yet and the query fails, so the register gives the largest int32 as
    // its "unset" value and not the 9 left by the failed query. This read also causes the log line
    // checked at the end.
    int32_t priority = 0;
    size_t size = 4;
    ASSERT_EQ(d.ReadPort(0x2000000C, &priority, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(priority, 2147483647);
    uint32_t engine = 9;
    EXPECT_EQ(d.Read32(0x20000000, engine), GC_ERR_SUCCESS);
    EXPECT_EQ(engine, 0u); // no message channel

    // With the channel both settings written are applied as they are, without a query.
    d.channel = true;
    ASSERT_EQ(d.RegisterEvent(EVENT_REMOTE_DEVICE, event), GC_ERR_SUCCESS);
    // Leaves one packet in the queue, so the count of 0 after unregistering shows that the queue
    // was emptied.
    EXPECT_TRUE(d.PushDeviceEventPacket("x", 1));
    // One write of 8 bytes covers two neighbouring registers: policy 2 at 0x20000008 and priority
    // 5 at 0x2000000C. The write of 1 to 0x20000010 then applies them, and both reach the hook in
    // a single call.
    const int32_t settings[2] = {2, 5};
    size = 8;
    ASSERT_EQ(d.WritePort(0x20000008, settings, &size), GC_ERR_SUCCESS);
    ASSERT_EQ(d.Write32(0x20000010, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(d.configured, 1);
    EXPECT_EQ(d.configuredPolicy, 2);
    EXPECT_EQ(d.configuredPriority, 5);
    ASSERT_EQ(d.UnregisterEvent(EVENT_REMOTE_DEVICE, event), GC_ERR_SUCCESS);
    EXPECT_EQ(static_cast<GenTLRemoteDeviceEvent&>(*event).GetNumInQueue(), 0u);

    // After a close the settings are unset again; a successful query completes them.
    d.SetRequestedAccess(DEVICE_ACCESS_CONTROL);
    ASSERT_EQ(d.Open(), GC_ERR_SUCCESS);
    ASSERT_EQ(d.Close(), GC_ERR_SUCCESS);
    d.queryOk = true;
    size = 4;
    // The priority of 5 written earlier is gone; the 9 comes from the query, which now succeeds.
    ASSERT_EQ(d.ReadPort(0x2000000C, &priority, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(priority, 9);
  }
  EXPECT_NE(qztest::ReadFile(log).find("Event: Failed to query thread priority parameters\n"), std::string::npos);
}
