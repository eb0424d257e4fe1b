/*
 * Builds a fake GenTL module tree whose shape and failures the tests set by script. Discovery
 * fetches the script stored under "system" or under the interface's ID and wraps its entries in
 * tags; the create methods then turn a tag into a module. A device keeps no settings of its own:
 * it asks the words of its tag's entry, such as "busy" or "nostream", whenever the framework
 * calls. CountEvent records discoveries, probes and closes under names that the tests count.
 */
#include "test_modules.h"

#include "fake_discovery.h"
#include "fake_stream_engine.h"

#include <gentlcore/stream/data_stream.h>
#include <gentlcore/modules/interface.h>
#include <gentlcore/modules/local_device.h>
#include <gentlcore/modules/module_ids.h>
#include <gentlcore/modules/remote_device.h>
#include <gentlcore/os/tls_control.h>

#include <cstring>
#include <new>
#include <stdexcept>

namespace GenTLCore {
namespace test_producer {

// The extern declarations in test_modules.h give these const pointers external linkage. Without
// that include they would be local to this file, and the branding that uses them would not link.
const char* const kVendor = "Test vendor";
const char* const kModel = "Test producer";

namespace {

// The discovery failures a script asks for; false when the run goes on.
bool ScriptFails(const FakeScript& script, GC_ERROR& rc, const char* what)
{
  // The first flag that is set wins. The first two leave by exception with rc untouched, so only a
  // scripted fail reaches the caller as a return code.
  if (script.outOfMemory)
    throw std::bad_alloc();
  if (script.throws)
    throw std::runtime_error("fake discovery broken");
  if (!script.fail)
    return false;
  rc = RecordError(GenTL::GC_ERR_IO, std::string("fake ") + what + " discovery failed");
  return true;
}

class TestInterfaceTag : public InterfaceTag
{
public:
  explicit TestInterfaceTag(const FakeEntry& e) : entry(e) {}
  std::string GetID() const override { return entry.id; }
  std::string GetDisplayName() const override { return "Fake " + entry.id; }
  bool IsSameInterface(const InterfaceTag* other) const override
  {
    // An empty ID matches nothing, not even another empty one, so two entries without identity are
    // never merged into one interface. With a non-empty ID, other must not be null.
    return !entry.id.empty() && other->GetID() == entry.id;
  }
  bool MatchesProbe(const std::string& key, const std::string& value) const override
  {
    return key == "name" && value == entry.id;
  }
  FakeEntry entry;
};

class TestDeviceTag : public DeviceTag
{
public:
  explicit TestDeviceTag(const FakeEntry& e) : entry(e) {}
  std::string GetID() const override { return entry.id; }
  bool IsSameDevice(const DeviceTag* other) const override { return !entry.id.empty() && other->GetID() == entry.id; }
  std::string GetVendorName() const override { return kVendor; }
  std::string GetModelName() const override { return "Test camera"; }
  std::string GetVersion() const override { return "2.0"; }
  // Derived from the ID, so entry "A" has serial "SN-A". MatchesProbe compares with this method,
  // which keeps the reported serial and the probed one alike.
  std::string GetSerialNumber() const override { return "SN-" + entry.id; }
  bool HasUserDefinedName() const override { return entry.Has("user"); }
  std::string GetUserDefinedName() const override { return entry.Has("user") ? "User " + entry.id : ""; }
  std::string GetManufacturerInfo() const override { return "fake"; }
  int32_t GetTLVersionMajor() const override { return 1; }
  int32_t GetTLVersionMinor() const override { return 6; }
  bool IsInaccessible() const override { return entry.Has("noaccess"); }
  // "busy" only changes the reported status; OpenDevice does not look at it, and DeviceTest opens
  // "cam/busy" with success.
  bool IsAvailableReadWrite() const override { return !entry.Has("busy"); }
  void Update(const DeviceTag* other) override
  {
    // Replaces the whole entry, words included, so a later discovery can change the reported
    // status. A null or foreign tag fails the cast and leaves the entry as it was.
    if (auto* t = dynamic_cast<const TestDeviceTag*>(other))
      entry = t->entry;
  }
  bool MatchesProbe(const std::string& key, const std::string& value) const override
  {
    return key == "serial" && value == GetSerialNumber();
  }
  FakeEntry entry;
};

// The one stream of a device: number 0, found by the probe "@number@0". It
// would also answer the key "unlisted", which the branding does not list.
class TestStreamTag : public StreamTag
{
public:
  // Takes the device's discovery ID, not a stream ID of its own: for device "cam" the published
  // stream ID becomes "qz_STM0_cam".
  explicit TestStreamTag(const std::string& deviceId) : id(deviceId) {}
  std::string GetID() const override { return id; }
  std::string GetStreamNumber() const override { return "0"; }
  std::string GetStreamTypeName() const override { return "Stream"; }
  bool MatchesProbe(const std::string& key, const std::string& value) const override
  {
    return (key == "number" || key == "unlisted") && value == GetStreamNumber();
  }
  const std::string id;
};

// Device memory of 256 bytes, served unchanged.
class TestGenuineRemote : public GenTLGenuineRemoteDevice
{
public:
  using GenTLGenuineRemoteDevice::GenTLGenuineRemoteDevice;

protected:
  bool IsLittleEndian() override { return false; }
  bool IsWritable() override { return true; }
  std::vector<PortURLEntry> GetManifestTable() override { return {}; }
  GC_ERROR ReadMemory(uint64_t a, void* b, size_t* s) override
  {
    // Testing the address first keeps the subtraction from wrapping. At 0xF0 there are 256 - 240 =
    // 16 bytes left, so a size of 16 passes and 17 is refused; address 256 passes only with size
    // 0.
    if (a > sizeof m_memory || *s > sizeof m_memory - a)
      return RecordError(GenTL::GC_ERR_INVALID_ADDRESS, "fake device memory: invalid address");
    std::memcpy(b, m_memory + a, *s);
    return GenTL::GC_ERR_SUCCESS;
  }
  GC_ERROR WriteMemory(uint64_t a, const void* b, size_t* s) override
  {
    // The same bounds as in ReadMemory. The check comes before the copy, so a refused write
    // changes no byte.
    if (a > sizeof m_memory || *s > sizeof m_memory - a)
      return RecordError(GenTL::GC_ERR_INVALID_ADDRESS, "fake device memory: invalid address");
    std::memcpy(m_memory + a, b, *s);
    return GenTL::GC_ERR_SUCCESS;
  }

private:
  uint8_t m_memory[256] = {};
};

class TestDevice : public GenTLLocalDevice
{
public:
  explicit TestDevice(const HandlePtr<DeviceTag>& tag) : GenTLLocalDevice(tag) {}

protected:
  // The cast relies on TestInterface, which makes the device tags as TestDeviceTag before
  // CreateDevice passes them on.
  const FakeEntry& Entry() { return static_cast<TestDeviceTag*>(GetTag().Get())->entry; }

  HandlePtr<GenTLEvent> CreateDeviceEvent() override
  {
    if (!Entry().Has("events"))
      return HandlePtr<GenTLEvent>();
    return HandlePtr<GenTLEvent>(new GenTLVirtualRemoteDeviceEvent(64));
  }
  HandlePtr<GenTLRemoteDevice> CreateRemoteDevice() override
  {
    // Tested before "genuine", so it wins when an entry has both words. The empty handle makes the
    // open fail with GC_ERR_OUT_OF_MEMORY.
    if (Entry().Has("noremote"))
      return HandlePtr<GenTLRemoteDevice>();
    if (Entry().Has("genuine"))
      return HandlePtr<GenTLRemoteDevice>(new TestGenuineRemote(GetTag()));
    return HandlePtr<GenTLRemoteDevice>(new GenTLVirtualRemoteDevice(GetTag()));
  }
  std::vector<HandlePtr<GenTLDataStream>> CreateDataStreams() override
  {
    std::vector<HandlePtr<GenTLDataStream>> streams;
    // The device still claims to have streams here, so the empty list makes the open fail.
    // "streamless" is the other case: HasDataStreams itself answers false.
    if (Entry().Has("nostream"))
      return streams;
    const HandlePtr<StreamTag> tag(new TestStreamTag(Entry().id));
    streams.push_back(CreateFakeStream(tag));
    // Both streams share one tag and therefore the same ID and number.
    if (Entry().Has("dupstream"))
      streams.push_back(CreateFakeStream(tag));
    return streams;
  }
  GC_ERROR OpenDevice(int32_t) override
  {
    if (Entry().Has("openfail"))
      return RecordError(GenTL::GC_ERR_IO, "fake device open failed");
    return GenTL::GC_ERR_SUCCESS;
  }
  // The name tells whether a tag was passed: "close:cam" or "closenull:cam". The ID comes from
  // Entry(), so a null argument is fine.
  void CloseDevice(DeviceTag* tag) override { CountEvent((tag ? "close:" : "closenull:") + Entry().id); }
  bool HasDataStreams() override { return !Entry().Has("streamless"); }
  bool HasMessageChannel() override { return Entry().Has("channel"); }
  GC_ERROR GetTimestampFrequency(uint64_t& f) override
  {
    f = 1000000000ull;
    return GenTL::GC_ERR_SUCCESS;
  }
  std::string GetUserDefinedName() override { return GetTag()->GetUserDefinedName(); }
  GC_ERROR StartMessageChannel(GenTLEvent*) override { return GenTL::GC_ERR_SUCCESS; }
  bool StopMessageChannel() override { return true; }
};

class TestInterface : public GenTLInterface
{
public:
  explicit TestInterface(const HandlePtr<InterfaceTag>& tag) : GenTLInterface(tag) {}

protected:
  GC_ERROR DiscoverDevices(std::vector<HandlePtr<DeviceTag>>& candidates, uint64_t) override
  {
    // Counted before the script is looked at, so failing runs count too.
    CountEvent("discover:" + GetID());
    // A copy for this run: replacing the script meanwhile does not disturb the loop below.
    const FakeScript script = GetScript(GetID());
    GC_ERROR rc = 0;
    // Leaves before the first candidate is added, so a failed run hands back nothing partial.
    if (ScriptFails(script, rc, "device"))
      return rc;
    for (const FakeEntry& e : script.entries)
      candidates.emplace_back(new TestDeviceTag(e));
    return GenTL::GC_ERR_SUCCESS;
  }
  GC_ERROR DirectProbeDevice(const std::string& key, const std::string& value, HandlePtr<DeviceTag>& tag) override
  {
    CountEvent("probe:" + GetID());
    // The first matching entry wins. Without a match the tag stays untouched and the call still
    // succeeds, so the caller must look at the tag. The script's failure flags are not consulted
    // here.
    for (const FakeEntry& e : GetScript(GetID()).entries) {
      HandlePtr<DeviceTag> candidate(new TestDeviceTag(e));
      if (candidate->MatchesProbe(key, value)) {
        tag = candidate;
        break;
      }
    }
    return GenTL::GC_ERR_SUCCESS;
  }
  HandlePtr<GenTLLocalDevice> CreateDevice(const HandlePtr<DeviceTag>& tag) override
  {
    // The word "null" lets discovery succeed but creation fail, which the device list update
    // reports as GC_ERR_OUT_OF_MEMORY.
    if (static_cast<TestDeviceTag*>(tag.Get())->entry.Has("null"))
      return HandlePtr<GenTLLocalDevice>();
    return HandlePtr<GenTLLocalDevice>(new TestDevice(tag));
  }
};

class TestSystem : public GenTLSystem
{
protected:
  GC_ERROR DiscoverInterfaces(std::vector<HandlePtr<InterfaceTag>>& candidates, uint64_t) override
  {
    CountEvent("discover:system");
    // Interfaces come from the fixed script name "system", while each interface reads the script
    // named after its own ID.
    const FakeScript script = GetScript("system");
    GC_ERROR rc = 0;
    if (ScriptFails(script, rc, "interface"))
      return rc;
    for (const FakeEntry& e : script.entries)
      candidates.emplace_back(new TestInterfaceTag(e));
    return GenTL::GC_ERR_SUCCESS;
  }
  HandlePtr<GenTLInterface> CreateInterface(const HandlePtr<InterfaceTag>& tag) override
  {
    if (static_cast<TestInterfaceTag*>(tag.Get())->entry.Has("null"))
      return HandlePtr<GenTLInterface>();
    return HandlePtr<GenTLInterface>(new TestInterface(tag));
  }
};

} // namespace

HandlePtr<GenTLSystem> CreateTestSystem() { return HandlePtr<GenTLSystem>(new TestSystem); }

} // namespace test_producer
} // namespace GenTLCore
