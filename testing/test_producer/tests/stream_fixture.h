// An open data stream of the test producer with its registered new-buffer
// event, the fake engine's controls and small helpers for the buffer calls.
#pragma once

#include "producer_fixture.h"

#include "../fake_stream_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qztest;

// Counts of the stress tests, scaled down in sanitizer builds (QZ_STRESS_SCALE
// overrides the divisor; 1 runs the full counts).
inline size_t StressCount(size_t full)
{
  size_t divisor = 1;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  divisor = 3;
#endif
  if (const char* s = std::getenv("QZ_STRESS_SCALE"))
    divisor = std::max<size_t>(1, std::strtoul(s, nullptr, 10));
  return std::max<size_t>(1, full / divisor);
}

// Device "dev0" on interface "if0" of the default discovery, with its stream open.
class StreamTest : public ProducerTest
{
protected:
  void SetUp() override
  {
    ProducerTest::SetUp();
    if (HasFatalFailure())
      return;
    auto get = reinterpret_cast<PQzGetFakeStreamHooks>(dlsym(p.library, "QzGetFakeStreamHooks"));
    ASSERT_NE(get, nullptr);
    hooks = get();
    ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
    ASSERT_EQ(p.TLOpen(&system), GC_ERR_SUCCESS);
    ASSERT_EQ(p.TLOpenInterface(system, "if0", &iface), GC_ERR_SUCCESS);
    ASSERT_EQ(p.IFOpenDevice(iface, "dev0", DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
    OpenStream();
  }

  void OpenStream()
  {
    char id[128];
    size_t size = sizeof id;
    ASSERT_EQ(p.DevGetDataStreamID(device, 0, id, &size), GC_ERR_SUCCESS);
    ASSERT_EQ(p.DevOpenDataStream(device, id, &ds), GC_ERR_SUCCESS);
    ASSERT_EQ(p.GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
  }

  // Announces consumer memory of `size` bytes; the memory lives as long as the fixture.
  BUFFER_HANDLE Announce(size_t size = 256, void* user = nullptr)
  {
    memory.emplace_back(new uint8_t[size]());
    BUFFER_HANDLE b = nullptr;
    EXPECT_EQ(p.DSAnnounceBuffer(ds, memory.back().get(), size, user, &b), GC_ERR_SUCCESS);
    return b;
  }
  std::vector<BUFFER_HANDLE> AnnounceAndQueue(size_t n)
  {
    std::vector<BUFFER_HANDLE> v;
    for (size_t i = 0; i < n; ++i) {
      v.push_back(Announce());
      EXPECT_EQ(p.DSQueueBuffer(ds, v.back()), GC_ERR_SUCCESS);
    }
    return v;
  }
  // EventGetData on the new-buffer event: the handle, or null with the code in rc.
  BUFFER_HANDLE Next(uint64_t timeoutMs, GC_ERROR* rc = nullptr, void** user = nullptr)
  {
    S_EVENT_NEW_BUFFER item{};
    size_t size = sizeof item;
    GC_ERROR r = p.EventGetData(event, &item, &size, timeoutMs);
    if (rc)
      *rc = r;
    if (user)
      *user = item.pUserPointer;
    return r == GC_ERR_SUCCESS ? item.BufferHandle : nullptr;
  }
  std::vector<BUFFER_HANDLE> Drain()
  {
    std::vector<BUFFER_HANDLE> v;
    while (BUFFER_HANDLE b = Next(0))
      v.push_back(b);
    return v;
  }
  template <class T>
  T BufferInfo(BUFFER_HANDLE b, BUFFER_INFO_CMD cmd, GC_ERROR expect = GC_ERR_SUCCESS)
  {
    T value{};
    INFO_DATATYPE type = 0;
    size_t size = sizeof value;
    EXPECT_EQ(p.DSGetBufferInfo(ds, b, cmd, &type, &value, &size), expect) << "command " << cmd;
    return value;
  }
  template <class T>
  T StreamInfo(STREAM_INFO_CMD cmd)
  {
    T value{};
    INFO_DATATYPE type = 0;
    size_t size = sizeof value;
    EXPECT_EQ(p.DSGetInfo(ds, cmd, &type, &value, &size), GC_ERR_SUCCESS) << "command " << cmd;
    return value;
  }
  // The stream registers, written and read through the stream's port.
  GC_ERROR WriteStreamRegister(uint64_t address, uint32_t value)
  {
    size_t size = sizeof value;
    return p.GCWritePort(ds, address, &value, &size);
  }
  uint32_t ReadStreamRegister(uint64_t address, GC_ERROR expect = GC_ERR_SUCCESS)
  {
    uint32_t value = 0;
    size_t size = sizeof value;
    EXPECT_EQ(p.GCReadPort(ds, address, &value, &size), expect) << std::hex << address;
    return value;
  }
  // 1 when the register write was accepted.
  int SetBufferHandlingMode(uint32_t mode) { return WriteStreamRegister(0x10000008, mode) == GC_ERR_SUCCESS; }
  int SetAuxiliaryBufferCount(uint32_t count) { return WriteStreamRegister(0x20000010, count) == GC_ERR_SUCCESS; }
  uint64_t Dropped() { return StreamInfo<uint64_t>(STREAM_INFO_NUM_UNDERRUN); }
  bool Grabbing() { return StreamInfo<bool8_t>(STREAM_INFO_IS_GRABBING) != 0; }
  std::vector<void*> EngineLog()
  {
    std::vector<void*> v(256);
    v.resize(hooks->TakeEngineQueueLog(ds, v.data(), v.size()));
    return v;
  }

  const QzFakeStreamHooks* hooks = nullptr;
  TL_HANDLE system = nullptr;
  IF_HANDLE iface = nullptr;
  DEV_HANDLE device = nullptr;
  DS_HANDLE ds = nullptr;
  EVENT_HANDLE event = nullptr;
  std::vector<std::unique_ptr<uint8_t[]>> memory;
};

} // namespace
