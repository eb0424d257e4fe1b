// The framework as a consumer sees it: the test producer is loaded with dlopen
// and called through its exported GenTL functions.
#include "producer_fixture.h"

#include <support/own_process.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace GenTL;
using qztest::Loaded;
using qztest::ProducerTest;
using qztest::Producer;


TEST_F(ProducerTest, EveryFunctionIsExported)
{
  // Each expansion adds 1 for a bound pointer and 0 for a null one, so a single missing export
  // gives 63 instead of 64.
  int bound = 0;
#define QZ_COUNT_FUNCTION(name, params, args) bound += p.name != nullptr;
  QZ_GENTL_FUNCTIONS(QZ_COUNT_FUNCTION)
#undef QZ_COUNT_FUNCTION
  EXPECT_EQ(bound, 64);
  EXPECT_EQ(dlsym(p.library, "_ZN9GenTLCore11ActiveServiceEv"), nullptr); // framework symbols stay inside
}

// Takes the library from uninitialised to initialised, closed and initialised again. The first
// checks need it to be uninitialised on entry, which holds because every fixture test closes it in
// TearDown.
TEST_F(ProducerTest, InitialisationAndLastError)
{
  GC_ERROR code = 1;
  char text[64];
  size_t size = sizeof text;
  EXPECT_EQ(p.GCGetLastError(&code, text, &size), GC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(p.GCCloseLib(), GC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(p.GCGetInfo(TL_INFO_ID, nullptr, nullptr, &size), GC_ERR_NOT_INITIALIZED);

  ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS); // resets every thread's record
  ExpectLastError(0, "No Error");

  // The refused second call leaves the library initialised, and its failure becomes this thread's
  // record, which is read again after the helper thread has finished.
  EXPECT_EQ(p.GCInitLib(), GC_ERR_RESOURCE_IN_USE);
  ExpectLastError(GC_ERR_RESOURCE_IN_USE, "InitLib: attempt to initialize library, that is already initialized.");

  // A thread that never failed.
  std::thread([&] {
    // The value 5 is not a code the producer should answer here, so reading 0 afterwards proves
    // that the output was written.
    GC_ERROR c = 5;
    char t[16] = {};
    size_t s = sizeof t;
    EXPECT_EQ(p.GCGetLastError(&c, t, &s), GC_ERR_SUCCESS);
    EXPECT_EQ(c, 0);
    EXPECT_STREQ(t, "No Error");
    // The size counts the terminator: "No Error" has 8 characters, so 9 bytes are needed.
    EXPECT_EQ(s, 9u);
    // One byte short: the call must fail without touching its outputs, so the code stays 5 and the
    // size stays 8 instead of changing to the required 9.
    s = 8;
    c = 5;
    EXPECT_EQ(p.GCGetLastError(&c, t, &s), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(s, 8u);
    // With a null buffer the call is a size query: the incoming 0 does not matter and the required
    // 9 comes back.
    s = 0;
    EXPECT_EQ(p.GCGetLastError(&c, nullptr, &s), GC_ERR_SUCCESS);
    EXPECT_EQ(s, 9u);
    EXPECT_EQ(p.GCGetLastError(&c, t, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(p.GCGetLastError(nullptr, t, &s), GC_ERR_INVALID_PARAMETER);
  }).join();
  // The failed reads above changed no record.
  ExpectLastError(GC_ERR_RESOURCE_IN_USE, "InitLib: attempt to initialize library, that is already initialized.");

  // Closing brings back the not-initialised answers, and the next GCInitLib clears the record, so
  // the earlier RESOURCE_IN_USE failure is no longer reported.
  ASSERT_EQ(p.GCCloseLib(), GC_ERR_SUCCESS);
  size = sizeof text;
  EXPECT_EQ(p.GCGetInfo(TL_INFO_ID, nullptr, text, &size), GC_ERR_NOT_INITIALIZED);
  ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
  ExpectLastError(0, "No Error");
}

TEST_F(ProducerTest, InfoOutputThroughGetInfo)
{
  ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
  const std::string vendor = "Test vendor";
  INFO_DATATYPE type = 99;
  char buffer[32];
  std::memset(buffer, 'x', sizeof buffer);
  // "Test vendor" has 11 characters and needs 12 bytes with its terminator. Offering 11 must fail
  // and leave everything as it was: type 99, size 11 and the 'x' filling.
  size_t size = vendor.size();
  EXPECT_EQ(p.GCGetInfo(TL_INFO_VENDOR, &type, buffer, &size), GC_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(type, 99);
  EXPECT_EQ(size, vendor.size());
  EXPECT_EQ(buffer[0], 'x');
  ExpectLastError(GC_ERR_BUFFER_TOO_SMALL,
                  "A buffer passed to the get-info function is too small to hold given string value.");

  // With 12 bytes the same query succeeds, which pins the limit to exactly the text plus its
  // terminator.
  size = vendor.size() + 1;
  EXPECT_EQ(p.GCGetInfo(TL_INFO_VENDOR, &type, buffer, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(type, INFO_DATATYPE_STRING);
  EXPECT_EQ(std::string(buffer), vendor);

  uint32_t major = 0;
  size = sizeof major;
  EXPECT_EQ(p.GCGetInfo(TL_INFO_GENTL_VER_MAJOR, &type, &major, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(type, INFO_DATATYPE_UINT32);
  EXPECT_EQ(major, 1u);

  char path[4096];
  size = sizeof path;
  EXPECT_EQ(p.GCGetInfo(TL_INFO_ID, &type, path, &size), GC_ERR_SUCCESS);
  EXPECT_NE(std::string(path).find("libqz_test_producer.cti"), std::string::npos) << path;
}

TEST_F(ProducerTest, HandlePoolLookups)
{
  TL_HANDLE system = nullptr;
  EXPECT_EQ(p.TLOpen(&system), GC_ERR_NOT_INITIALIZED);
  uint32_t count = 0;
  // The address of a local is no valid handle, yet the answer is NOT_INITIALIZED: the check for
  // initialisation comes before the handle lookup.
  EXPECT_EQ(p.TLGetNumInterfaces(&count, &count), GC_ERR_NOT_INITIALIZED);

  ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
  ASSERT_EQ(p.TLOpen(&system), GC_ERR_SUCCESS);
  ASSERT_NE(system, nullptr);
  TL_HANDLE again = nullptr;
  EXPECT_EQ(p.TLOpen(&again), GC_ERR_RESOURCE_IN_USE);
  ExpectLastError(GC_ERR_RESOURCE_IN_USE, "Open/Register: requested object is already in use");

  // Its address is non-null but was never handed out by the producer, so it stands for an unknown
  // handle. Null must get the same code and the same text.
  int never = 0;
  void* const unknownHandles[] = {nullptr, &never};
  for (void* h : unknownHandles) {
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(p.DSGetInfo(h, STREAM_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    ExpectLastError(GC_ERR_INVALID_HANDLE, "Requested handle not found in the pool");
  }
  size_t entries = 5;
  PORT_REGISTER_STACK_ENTRY entry{};
  // On an unknown handle the entry count is set from 5 to 0, telling the caller that no entry was
  // processed.
  EXPECT_EQ(p.GCReadPortStacked(&never, &entry, &entries), GC_ERR_INVALID_HANDLE);
  EXPECT_EQ(entries, 0u);

  IF_HANDLE iface = nullptr;
  ASSERT_EQ(p.TLOpenInterface(system, "if0", &iface), GC_ERR_SUCCESS);
  // The failing call gets the same variable that the device open uses next, so the test also
  // depends on a refused open leaving the earlier interface handle in place.
  EXPECT_EQ(p.TLOpenInterface(system, "if9", &iface), GC_ERR_INVALID_ID);
  DEV_HANDLE device = nullptr;
  ASSERT_EQ(p.IFOpenDevice(iface, "dev0", DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);

  INFO_DATATYPE type = 0;
  size_t size = 0;
  // The device handle is in the pool but is no stream. The code is the same as for an unknown
  // handle, and only the recorded text tells the two cases apart.
  EXPECT_EQ(p.DSGetInfo(device, STREAM_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
  ExpectLastError(GC_ERR_INVALID_HANDLE, "Requested handle is of unexpected type");
  // Closing checks the type as well and records its own text; the device stays open, as the parent
  // lookups below need it.
  EXPECT_EQ(p.IFClose(device), GC_ERR_INVALID_HANDLE);
  ExpectLastError(GC_ERR_INVALID_HANDLE, "Close/Unregister: requested handle is of unexpected type");

  // Parents: any handle in the pool, answered with the handle it was opened under.
  void* parent = &never;
  // The system is the root, so its parent is null. Starting from a non-null address proves that
  // the null was really written.
  EXPECT_EQ(p.IFGetParentTL(system, &parent), GC_ERR_SUCCESS);
  EXPECT_EQ(parent, nullptr);
  EXPECT_EQ(p.DSGetParentDev(iface, &parent), GC_ERR_SUCCESS);
  EXPECT_EQ(parent, system);
  EXPECT_EQ(p.DevGetParentIF(device, &parent), GC_ERR_SUCCESS);
  EXPECT_EQ(parent, iface);
  EXPECT_EQ(p.DSGetParentDev(&never, &parent), GC_ERR_INVALID_HANDLE);
  ExpectLastError(GC_ERR_INVALID_HANDLE, "GetParent: requested handle not found in the pool");
  EXPECT_EQ(p.DSGetParentDev(device, nullptr), GC_ERR_INVALID_PARAMETER);

  // Closing the system closes the whole tree, children first.
  EXPECT_EQ(p.TLClose(system), GC_ERR_SUCCESS);
  EXPECT_EQ(p.DevGetParentIF(device, &parent), GC_ERR_INVALID_HANDLE);
  EXPECT_EQ(p.IFGetParentTL(iface, &parent), GC_ERR_INVALID_HANDLE);
  // Opening again succeeds because TLClose released the system; while it was open, the same call
  // answered RESOURCE_IN_USE.
  ASSERT_EQ(p.TLOpen(&again), GC_ERR_SUCCESS);
  EXPECT_EQ(again, system); // the same system object until GCCloseLib
  ASSERT_EQ(p.TLOpenInterface(system, "if0", &iface), GC_ERR_SUCCESS);
  ASSERT_EQ(p.IFOpenDevice(iface, "dev0", DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
  EXPECT_EQ(p.DevClose(device), GC_ERR_SUCCESS);
  // Closing a device removes only its own handle: the interface above it can still be looked up.
  EXPECT_EQ(p.DevGetParentIF(device, &parent), GC_ERR_INVALID_HANDLE);
  EXPECT_EQ(p.DSGetParentDev(iface, &parent), GC_ERR_SUCCESS);

  // GCCloseLib closes what is still open; the old handles are gone afterwards.
  ASSERT_EQ(p.GCCloseLib(), GC_ERR_SUCCESS);
  ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
  // The old pointer only serves as a value to look up. The new initialisation starts without the
  // interface, so the handle is unknown even though it was never closed explicitly.
  EXPECT_EQ(p.IFGetParentTL(iface, &parent), GC_ERR_INVALID_HANDLE);
}

TEST_F(ProducerTest, EventRegistration)
{
  ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
  TL_HANDLE system = nullptr;
  ASSERT_EQ(p.TLOpen(&system), GC_ERR_SUCCESS);
  EVENT_HANDLE event = nullptr;
  // The system module offers EVENT_ERROR but not EVENT_NEW_BUFFER, which is later registered on a
  // stream.
  EXPECT_EQ(p.GCRegisterEvent(system, EVENT_NEW_BUFFER, &event), GC_ERR_NOT_IMPLEMENTED);
  ExpectLastError(GC_ERR_NOT_IMPLEMENTED, "RegisterEvent: requested event type not implemented for given module.");

  ASSERT_EQ(p.GCRegisterEvent(system, EVENT_ERROR, &event), GC_ERR_SUCCESS);
  void* parent = nullptr;
  // An event handle sits in the same pool as module handles, and its parent is the module it was
  // registered on.
  EXPECT_EQ(p.DSGetParentDev(event, &parent), GC_ERR_SUCCESS);
  EXPECT_EQ(parent, system);
  EVENT_HANDLE second = nullptr;
  // One registration per event type and module can be active at a time; unregistering below makes
  // the type available again.
  EXPECT_EQ(p.GCRegisterEvent(system, EVENT_ERROR, &second), GC_ERR_RESOURCE_IN_USE);
  // A system handle is valid in the pool but is not an event, so the event call refuses it.
  EXPECT_EQ(p.EventFlush(system), GC_ERR_INVALID_HANDLE);
  EXPECT_EQ(p.GCUnregisterEvent(system, EVENT_ERROR), GC_ERR_SUCCESS);
  EXPECT_EQ(p.DSGetParentDev(event, &parent), GC_ERR_INVALID_HANDLE);
  ASSERT_EQ(p.GCRegisterEvent(system, EVENT_ERROR, &second), GC_ERR_SUCCESS);
  EXPECT_EQ(second, event); // the module keeps one event object per type
}

TEST_F(ProducerTest, ExceptionsStopAtTheBoundary)
{
  TL_HANDLE system = OpenSystem();
  IF_HANDLE iface = nullptr;
  ASSERT_EQ(p.TLOpenInterface(system, "if0", &iface), GC_ERR_SUCCESS);
  bool8_t changed = 0;
  // A script starting with "!" makes the discovery itself fail. The exported function must turn
  // that into a code and a record that begins with its own name: "!oom" gives OUT_OF_MEMORY,
  // "!throw" gives ERROR with the exception's text.
  p.SetDiscovery("if0", "!oom");
  EXPECT_EQ(p.IFUpdateDeviceList(iface, &changed, 0), GC_ERR_OUT_OF_MEMORY);
  ExpectLastError(GC_ERR_OUT_OF_MEMORY, "IFUpdateDeviceList: out of memory");
  p.SetDiscovery("if0", "!throw");
  EXPECT_EQ(p.IFUpdateDeviceList(iface, &changed, 0), GC_ERR_ERROR);
  ExpectLastError(GC_ERR_ERROR, "IFUpdateDeviceList: fake discovery broken");
  // The module's lock was released on the way out.
  p.SetDiscovery("if0", "dev0");
  DEV_HANDLE device = nullptr;
  EXPECT_EQ(p.IFOpenDevice(iface, "dev0", DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
}

TEST_F(ProducerTest, UnsupportedOperationsAnswerNotImplemented)
{
  TL_HANDLE system = OpenSystem();
  IF_HANDLE iface = nullptr;
  DEV_HANDLE device = nullptr;
  DS_HANDLE stream = nullptr;
  // The whole chain from interface to stream is opened because DSGetNumFlows has to receive a
  // valid stream handle; otherwise the handle check could answer first.
  ASSERT_EQ(p.TLOpenInterface(system, "if0", &iface), GC_ERR_SUCCESS);
  ASSERT_EQ(p.IFOpenDevice(iface, "dev0", DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
  ASSERT_EQ(p.DevOpenDataStream(device, "qz_STM0_dev0", &stream), GC_ERR_SUCCESS);
  uint32_t flows = 0;
  EXPECT_EQ(p.DSGetNumFlows(stream, &flows), GC_ERR_NOT_IMPLEMENTED);
  ExpectLastError(GC_ERR_NOT_IMPLEMENTED, "GetNumFlows: this transport layer implementation does not support flows");
}

// Runs in its own process with QZ_DEPTH_ENGINE_LOGGING set (empty), level 4 and
// a log file: every call is traced and every recorded failure logged.
TEST(ProducerTraced, OwnProcess_CallsAndFailuresAreLogged)
{
  // Loaded() loads the producer once per process, so this must run where nothing has loaded it
  // yet. Using ProducerTest as the fixture would not do: its member p loads the library during
  // construction, before the old log is removed.
  QZ_OWN_PROCESS_ONLY();
  const char* path = std::getenv("QZ_DEPTH_ENGINE_LOG");
  ASSERT_NE(path, nullptr);
  std::remove(path); // the producer opens the log at load, which happens here
  const Producer& p = Loaded();
  ASSERT_NE(p.library, nullptr) << dlerror();
  size_t size = 0;
  // Fails before initialisation on purpose; it supplies the NOT_INITIALIZED failure line that the
  // list below looks for.
  EXPECT_EQ(p.GCGetInfo(TL_INFO_ID, nullptr, nullptr, &size), GC_ERR_NOT_INITIALIZED);
  ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
  int never = 0;
  uint32_t count = 0;
  EXPECT_EQ(p.TLGetNumInterfaces(&never, &count), GC_ERR_INVALID_HANDLE);
  TL_HANDLE system = nullptr;
  ASSERT_EQ(p.TLOpen(&system), GC_ERR_SUCCESS);
  // Discoveries with a candidate that has no identity, and an event thread query.
  p.SetDiscovery("system", "-,if0");
  ASSERT_EQ(p.TLUpdateInterfaceList(system, nullptr, 0), GC_ERR_SUCCESS);
  IF_HANDLE iface = nullptr;
  ASSERT_EQ(p.TLOpenInterface(system, "if0", &iface), GC_ERR_SUCCESS);
  p.SetDiscovery("if0", "-,dev0");
  ASSERT_EQ(p.IFUpdateDeviceList(iface, nullptr, 0), GC_ERR_SUCCESS);
  DEV_HANDLE device = nullptr;
  ASSERT_EQ(p.IFOpenDevice(iface, "dev0", DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
  int32_t priority = 0;
  size = 4;
  ASSERT_EQ(p.GCReadPort(device, 0x2000000C, &priority, &size), GC_ERR_SUCCESS);
  // This is the largest int32_t value. The log is expected to contain a line about the failed
  // priority query.
  EXPECT_EQ(priority, 2147483647);
  // Values that the trace renders.
  EXPECT_EQ(p.GCInitLib(), GC_ERR_RESOURCE_IN_USE);
  EXPECT_EQ(p.GCGetInfo(TL_INFO_ID, nullptr, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
  // Four-byte data is traced as bytes and as a number, both unsigned and signed. 42 reads the same
  // either way, while 0xFFFFFFFF shows 4294967295U and -1S.
  for (uint32_t value : {42u, 0xFFFFFFFFu}) {
    size = 4;
    ASSERT_EQ(p.GCWritePort(system, 0xE0000008, &value, &size), GC_ERR_SUCCESS);
    uint32_t back = 0;
    size = 4;
    ASSERT_EQ(p.GCReadPort(system, 0xE0000008, &back, &size), GC_ERR_SUCCESS);
  }
  uint8_t bytes[300] = {};
  // The register still holds 0xFFFFFFFF from the loop, so three bytes show as "ff ff ff", without
  // the number rendering that four bytes get.
  size = 3;
  ASSERT_EQ(p.GCReadPort(system, 0xE0000008, bytes, &size), GC_ERR_SUCCESS);
  size = 300;
  ASSERT_EQ(p.GCReadPort(system, 0, bytes, &size), GC_ERR_SUCCESS);
  // Longer than the trace prints: the expected line holds the first 128 characters followed by
  // "...".
  const std::string longId(300, 'i');
  IF_HANDLE none = nullptr;
  EXPECT_EQ(p.TLOpenInterface(system, longId.c_str(), &none), GC_ERR_INVALID_ID);
  GC_ERROR code = 0;
  char text[256];
  size = sizeof text;
  // Must directly follow the refused TLOpenInterface, so that the traced output shows INVALID_ID,
  // code -1007.
  EXPECT_EQ(p.GCGetLastError(&code, text, &size), GC_ERR_SUCCESS);
  DS_HANDLE stream = nullptr;
  ASSERT_EQ(p.DevOpenDataStream(device, "qz_STM0_dev0", &stream), GC_ERR_SUCCESS);
  INFO_DATATYPE type = 0;
  size = 8;
  // Command 1000 has no name in the trace and must appear as "[Unknown]"; bytes is large enough
  // for the 8 bytes offered.
  EXPECT_EQ(p.DSGetInfo(stream, 1000, &type, bytes, &size), GC_ERR_NOT_IMPLEMENTED);
  // A buffer without user pointer; a failed call whose outputs hold leftovers;
  // the expected answer of a stream that is not multi-part.
  BUFFER_HANDLE buffer = nullptr;
  ASSERT_EQ(p.DSAllocAndAnnounceBuffer(stream, 64, nullptr, &buffer), GC_ERR_SUCCESS);
  // A recognisable value that is only passed by address. Index 7 is out of range with one buffer
  // announced, so the call leaves it alone and the trace prints it as *phBuffer=0x1000.
  BUFFER_HANDLE leftover = reinterpret_cast<BUFFER_HANDLE>(uintptr_t{0x1000});
  EXPECT_EQ(p.DSGetBufferID(stream, 7, &leftover), GC_ERR_INVALID_INDEX);
  // Another leftover: the failing query does not write the type, so the trace shows 32758 as
  // "[Unknown]".
  type = 32758;
  size = 8;
  EXPECT_EQ(p.DSGetBufferInfo(stream, buffer, BUFFER_INFO_SIZE_FILLED, &type, bytes, &size), GC_ERR_NOT_AVAILABLE);
  uint32_t parts = 0;
  EXPECT_EQ(p.DSGetNumBufferParts(stream, buffer, &parts), GC_ERR_NOT_IMPLEMENTED);
  // A wait that times out: its outputs are shown all the same.
  EVENT_HANDLE event = nullptr;
  ASSERT_EQ(p.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
  const uint8_t marks[4] = {0xde, 0xad, 0xbe, 0xef};
  // These bytes are in the buffer before the wait. With timeout 0 and nothing delivered, the call
  // leaves them and the size 4 alone, and the trace prints exactly them.
  std::memcpy(bytes, marks, sizeof marks);
  size = sizeof marks;
  EXPECT_EQ(p.EventGetData(event, bytes, &size, 0), GC_ERR_TIMEOUT);
  // Closing comes before the log is read because the list also expects the GCCloseLib call and the
  // removal of the system handle. No fixture closes the library for this test.
  ASSERT_EQ(p.GCCloseLib(), GC_ERR_SUCCESS);

  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  const std::string log = s.str();
  // Each string only has to occur somewhere; order and number are not checked. The pieces leave
  // out what varies between runs, so some stop right after "0x", before the address.
  for (const std::string& expected : std::vector<std::string>{
           "] [qz_depth_engine]: TLCall: Called GCInitLib ()\n",
           "] [qz_depth_engine]: TLCall: ...returned 0 [GC_ERR_SUCCESS]\n",
           "TLCall: ...returned -1004 [GC_ERR_RESOURCE_IN_USE]\n",
           "TLCall: Called GCGetInfo (iInfoCmd=0 [TL_INFO_ID], piType=0, pBuffer=0, piSize=0x",
           // Failed calls show their outputs as they are at the return.
           "TLCall: ...returned -1006 [GC_ERR_INVALID_HANDLE], *piNumIfaces=0\n",
           "Stream: Announcing buffer (producer alloc'd), 1 segments, total size 64 bytes, user ptr 0, log-id qz_",
           "TLCall: ...returned -1017 [GC_ERR_INVALID_INDEX], *phBuffer=0x1000\n",
           "TLCall: ...returned -1014 [GC_ERR_NOT_AVAILABLE], *piType=32758 [Unknown]",
           "TLCall: ...returned -1003 [GC_ERR_NOT_IMPLEMENTED], *piNumParts=0\n",
           "TLCall: ...returned -1011 [GC_ERR_TIMEOUT], *pBuffer={ de ad be ef }, *piSize=4\n",
           ", iAddress=0xe0000008, *pBuffer={ 2a 00 00 00 } [42U, 42S], piSize=0x",
           "*pBuffer={ 2a 00 00 00 } [42U, 42S], *piSize=4\n",
           "*pBuffer={ ff ff ff ff } [4294967295U, -1S], *piSize=4\n",
           "*pBuffer={ ff ff ff }, *piSize=3\n",
           ", *piSize=300\n",
           "TLCall: Called TLOpenInterface (hTL=0x",
           std::string(", *sIfaceID=") + std::string(128, 'i') + "..., phIface=0x",
           "*piErrorCode=-1007 [GC_ERR_INVALID_ID], *sErrText=",
           "TLCall: Called DSGetInfo (hDataStream=0x",
           "iInfoCmd=1000 [Unknown]",
           "] [qz_depth_engine]: Library: Initializing the GenTL Producer: Test vendor Test producer 1.0 "
           "(GenTL Core version 3.1)\n",
           "[ERROR]\t[",
           "TLErr: GenTL interface call failure: GC_ERR_NOT_INITIALIZED, GetLibInfo: the library is not "
           "initialized.\n",
           "] [qz_depth_engine]: TLErr: GenTL interface call failure: GC_ERR_INVALID_HANDLE, Requested handle not "
           "found in the pool\n",
           "] [qz_depth_engine]: HPool: Handle added to the pool: qz_SYSTEM\n",
           "] [qz_depth_engine]: HPool: Handle to be removed from the pool: qz_SYSTEM\n",
           "TLCall: Called GCCloseLib ()\n",
           "DevDisc: Started new interface discovery procedure including update of the published interface list\n",
           "[ERROR]\t[", "DevDisc: An interface could not be added to the list due to missing identity (unique string).\n",
           "DevDisc: Added the interface to the list as if0\n",
           "DevDisc: Started new device discovery procedure including update of the published device list\n",
           "DevDisc: A device could not be added to the list due to missing identity (unique string).\n",
           "DevDisc: Added the device to the list as dev0\n",
           "Event: Failed to query thread priority parameters\n",
       })
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n--- log ---\n" << log;
  // A null user pointer must print as plain "0", as the announcement line in the list has it, and
  // not as "0x0".
  EXPECT_EQ(log.find("user ptr 0x0,"), std::string::npos) << log;
  // The not-multi-part answer is a failure like any other: logged as an error.
  const std::string notMultiPart = "GetNumBufferParts: this transport layer implementation does not support "
                                   "multi-part payloads.\n";
  const size_t end = log.find(notMultiPart);
  ASSERT_NE(end, std::string::npos) << log;
  // Steps back to the start of the line holding the message. If no newline precedes it, rfind
  // answers npos and adding 1 wraps to 0, the start of the log.
  const size_t begin = log.rfind('\n', end) + 1;
  // Searching backwards from position 0 can only match at the very start, so this tests that the
  // line begins with the error prefix.
  EXPECT_EQ(log.substr(begin, end - begin).rfind("[ERROR]\t[", 0), 0u) << log.substr(begin, end - begin);
  EXPECT_NE(log.find("TLErr: GenTL interface call failure: GC_ERR_NOT_IMPLEMENTED, " + notMultiPart), std::string::npos);
}
