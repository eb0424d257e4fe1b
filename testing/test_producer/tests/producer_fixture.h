// The test producer as a consumer sees it: loaded once per process with dlopen,
// its GenTL functions and its discovery controls bound by name.
#pragma once

#include <support/gentl_library.h>

#include <GenTL/GenTL.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

namespace qztest {

using namespace GenTL;

// The GenTL functions and the test producer's discovery controls.
struct Producer : GenTLLibrary
{
  // The scope picks whose discovery is scripted: "system" for the interface list, or an interface
  // ID such as "if0" for its devices. The script lists candidate IDs separated by commas.
  void (*SetDiscovery)(const char* scope, const char* script) = nullptr;
  int (*Count)(const char* name) = nullptr;
};

// The static is filled on the first call and shared by every later caller, so a failed load is
// kept too and shows up as a null library in SetUp. Producer state carries over from test to test
// in one process, which is why TearDown closes the library.
inline const Producer& Loaded()
{
  static const Producer p = [] {
    Producer r;
    // Load answers only the base part, so the cast assigns just that and leaves the two control
    // pointers for the lookups below.
    static_cast<GenTLLibrary&>(r) = GenTLLibrary::Load(QZ_TEST_PRODUCER);
    r.SetDiscovery = r.Symbol<void (*)(const char*, const char*)>("QzTestSetDiscovery");
    r.Count = r.Symbol<int (*)(const char*)>("QzTestCount");
    return r;
  }();
  return p;
}

struct LastError
{
  GC_ERROR code = 0;
  std::string text;
};

// Call this on the thread whose failure is of interest, since the producer keeps one record per
// thread.
inline LastError ReadLastError(const Producer& p)
{
  LastError e;
  char text[1024] = {};
  size_t size = sizeof text;
  EXPECT_EQ(p.GCGetLastError(&e.code, text, &size), GC_ERR_SUCCESS);
  e.text = text;
  return e;
}

// A changed flag whose byte reads 2 until the producer writes it.
struct ChangedFlag
{
  // A plain byte can hold 2 and be compared as a number, so "not written" stays distinct from 0
  // and 1.
  alignas(bool8_t) unsigned char byte = 2;
  bool8_t* Pointer() { return reinterpret_cast<bool8_t*>(&byte); }
  int Value() const { return byte; }
};

class ProducerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_NE(Loaded().library, nullptr) << dlerror();
    ASSERT_NE(p.GCInitLib, nullptr);
    ASSERT_NE(p.SetDiscovery, nullptr);
  }
  // The result is ignored because a test may leave the library uninitialised, in which case the
  // call just answers an error.
  void TearDown() override { p.GCCloseLib(); }

  void ExpectLastError(GC_ERROR code, const std::string& text)
  {
    LastError e = ReadLastError(p);
    EXPECT_EQ(e.code, code);
    EXPECT_EQ(e.text, text);
  }

  // GCInitLib and TLOpen.
  TL_HANDLE OpenSystem()
  {
    // EXPECT is used because ASSERT cannot return from a non-void function; after a failure the
    // caller may therefore receive null.
    EXPECT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
    TL_HANDLE system = nullptr;
    EXPECT_EQ(p.TLOpen(&system), GC_ERR_SUCCESS);
    return system;
  }

  // TLUpdateInterfaceList with the given discovery; answers the changed flag (2 when not written).
  int UpdateInterfaces(TL_HANDLE system, const char* script, GC_ERROR expected = GC_ERR_SUCCESS)
  {
    p.SetDiscovery("system", script);
    ChangedFlag changed;
    EXPECT_EQ(p.TLUpdateInterfaceList(system, changed.Pointer(), 100), expected) << script;
    return changed.Value();
  }

  // The scope must be the ID of the interface behind iface, otherwise the script does not apply to
  // the list being updated.
  int UpdateDevices(IF_HANDLE iface, const char* scope, const char* script, GC_ERROR expected = GC_ERR_SUCCESS)
  {
    p.SetDiscovery(scope, script);
    ChangedFlag changed;
    EXPECT_EQ(p.IFUpdateDeviceList(iface, changed.Pointer(), 100), expected) << script;
    return changed.Value();
  }

  std::vector<std::string> InterfaceIds(TL_HANDLE system)
  {
    std::vector<std::string> ids;
    uint32_t n = 0;
    EXPECT_EQ(p.TLGetNumInterfaces(system, &n), GC_ERR_SUCCESS);
    for (uint32_t i = 0; i < n; ++i) {
      char id[128] = {};
      // The size is both input and output, so it is set back to the full buffer for each ID.
      size_t size = sizeof id;
      EXPECT_EQ(p.TLGetInterfaceID(system, i, id, &size), GC_ERR_SUCCESS);
      ids.push_back(id);
    }
    return ids;
  }

  std::vector<std::string> DeviceIds(IF_HANDLE iface)
  {
    std::vector<std::string> ids;
    uint32_t n = 0;
    EXPECT_EQ(p.IFGetNumDevices(iface, &n), GC_ERR_SUCCESS);
    for (uint32_t i = 0; i < n; ++i) {
      char id[128] = {};
      size_t size = sizeof id;
      EXPECT_EQ(p.IFGetDeviceID(iface, i, id, &size), GC_ERR_SUCCESS);
      ids.push_back(id);
    }
    return ids;
  }

  GC_ERROR ReadU32(void* port, uint64_t address, uint32_t& value)
  {
    size_t size = 4;
    return p.GCReadPort(port, address, &value, &size);
  }
  uint32_t ReadU32(void* port, uint64_t address)
  {
    // The non-zero start value keeps a read that wrote nothing from passing as a register holding
    // 0.
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(ReadU32(port, address, value), GC_ERR_SUCCESS) << std::hex << address;
    return value;
  }
  GC_ERROR WriteU32(void* port, uint64_t address, uint32_t value)
  {
    size_t size = 4;
    return p.GCWritePort(port, address, &value, &size);
  }
  std::string ReadText(void* port, uint64_t address, size_t length)
  {
    // The 'x' filling exposes bytes the producer did not write. The text ends at the first zero
    // byte, or after length characters: with length 4, the bytes 'a', 'b', 0, 0 give "ab".
    std::vector<char> buffer(length + 1, 'x');
    size_t size = length;
    EXPECT_EQ(p.GCReadPort(port, address, buffer.data(), &size), GC_ERR_SUCCESS) << std::hex << address;
    buffer[length] = 0;
    return std::string(buffer.data());
  }
  std::string InfoText(GC_ERROR (*query)(void*, int32_t, INFO_DATATYPE*, void*, size_t*), void* handle, int32_t cmd)
  {
    char text[512] = {};
    size_t size = sizeof text;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(query(handle, cmd, &type, text, &size), GC_ERR_SUCCESS) << cmd;
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    return text;
  }

  const Producer& p = Loaded();
};

// A fixture with the system open and the interface "if0" open.
class InterfaceTest : public ProducerTest
{
protected:
  void SetUp() override
  {
    ProducerTest::SetUp();
    system = OpenSystem();
    ASSERT_EQ(p.TLOpenInterface(system, "if0", &iface), GC_ERR_SUCCESS);
  }
  // Neither handle is closed here; GCCloseLib in the inherited TearDown closes what is still open.
  TL_HANDLE system = nullptr;
  IF_HANDLE iface = nullptr;
};

} // namespace qztest
