// Every exported function with null pointers, zero sizes and one-byte buffers
// while every call is traced at level 6: the trace must not read past the
// sizes given (the sanitizer build watches), each call shows up in the trace
// with the result its caller got, and results stay the codes.
#include "producer_fixture.h"

#include <support/own_process.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qztest;

namespace {

struct Call
{
  std::string name;
  GC_ERROR result = 0;
  std::string outputs; // of the traced return line
};

GC_ERROR Record(std::vector<Call>& calls, const char* name, GC_ERROR result)
{
  calls.push_back({name, result, std::string()});
  return result;
}

std::string ReadFile(const char* path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The calls of a trace: "Called <name> (" lines, each with the
// "...returned <code> [<name>]<outputs>" line that follows it.
std::vector<Call> TracedCalls(const std::string& log)
{
  const std::string called = "TLCall: Called ";
  const std::string returned = "TLCall: ...returned ";
  std::vector<Call> calls;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = line.find(called);
    if (at != std::string::npos) {
      const size_t nameStart = at + called.size();
      calls.push_back({line.substr(nameStart, line.find(" (", nameStart) - nameStart), 1, std::string()});
      continue;
    }
    at = line.find(returned);
    if (at == std::string::npos)
      continue;
    EXPECT_FALSE(calls.empty()) << line;
    if (calls.empty())
      continue;
    calls.back().result = static_cast<GC_ERROR>(std::stol(line.substr(at + returned.size())));
    const size_t close = line.find(']', at);
    calls.back().outputs = close == std::string::npos ? line : line.substr(close + 1);
  }
  return calls;
}

} // namespace

TEST(ProducerTracedSweep, OwnProcess_NullsZeroSizesAndTinyBuffers)
{
  QZ_OWN_PROCESS_ONLY();
  const char* path = std::getenv("QZ_DEPTH_ENGINE_LOG");
  ASSERT_NE(path, nullptr);
  std::remove(path); // the producer opens the log at load, which happens here
  const Producer& p = Loaded();
  ASSERT_NE(p.library, nullptr) << dlerror();
  std::vector<Call> calls;
  // Every exported call goes through here: its name and result are kept.
#define CALL(fn, ...) Record(calls, #fn, p.fn(__VA_ARGS__))
  ASSERT_EQ(CALL(GCInitLib), GC_ERR_SUCCESS);
  TL_HANDLE tl = nullptr;
  ASSERT_EQ(CALL(TLOpen, &tl), GC_ERR_SUCCESS);
  ASSERT_EQ(CALL(TLUpdateInterfaceList, tl, nullptr, 0), GC_ERR_SUCCESS);
  IF_HANDLE iface = nullptr;
  ASSERT_EQ(CALL(TLOpenInterface, tl, "if0", &iface), GC_ERR_SUCCESS);
  ASSERT_EQ(CALL(IFUpdateDeviceList, iface, nullptr, 0), GC_ERR_SUCCESS);
  DEV_HANDLE dev = nullptr;
  ASSERT_EQ(CALL(IFOpenDevice, iface, "dev0", DEVICE_ACCESS_CONTROL, &dev), GC_ERR_SUCCESS);
  DS_HANDLE ds = nullptr;
  ASSERT_EQ(CALL(DevOpenDataStream, dev, "qz_STM0_dev0", &ds), GC_ERR_SUCCESS);
  EVENT_HANDLE ev = nullptr;
  ASSERT_EQ(CALL(GCRegisterEvent, ds, EVENT_NEW_BUFFER, &ev), GC_ERR_SUCCESS);
  std::unique_ptr<uint8_t[]> memory(new uint8_t[64]());
  BUFFER_HANDLE buf = nullptr;
  ASSERT_EQ(CALL(DSAnnounceBuffer, ds, memory.get(), 64, nullptr, &buf), GC_ERR_SUCCESS);

  // One-byte outputs in memory of exactly one byte; the sizes say 0 or 1.
  for (size_t declared : {size_t{0}, size_t{1}}) {
    std::unique_ptr<uint8_t[]> one(new uint8_t[1]());
    void* b = one.get();
    char* s = reinterpret_cast<char*>(one.get());
    std::unique_ptr<INFO_DATATYPE> type(new INFO_DATATYPE(INFO_DATATYPE_UINT64)); // a type wider than the byte
    size_t size = declared;
    GC_ERROR code = 0;
    uint32_t n32 = 0;
    for (void* port : {static_cast<void*>(tl), static_cast<void*>(iface), static_cast<void*>(dev),
                       static_cast<void*>(ds), static_cast<void*>(nullptr)}) {
      for (int32_t cmd : {0, 1, 5, 12, 1000}) {
        size = declared;
        CALL(GCGetInfo, cmd, type.get(), b, &size);
        size = declared;
        CALL(TLGetInfo, port, cmd, type.get(), b, &size);
        size = declared;
        CALL(IFGetInfo, port, cmd, type.get(), b, &size);
        size = declared;
        CALL(DevGetInfo, port, cmd, type.get(), b, &size);
        size = declared;
        CALL(DSGetInfo, port, cmd, type.get(), b, &size);
        size = declared;
        CALL(GCGetPortInfo, port, cmd, type.get(), b, &size);
        size = declared;
        CALL(GCGetPortURLInfo, port, 0, cmd, type.get(), b, &size);
        size = declared;
        CALL(DSGetBufferInfo, port, buf, cmd, type.get(), b, &size);
        size = declared;
        CALL(DSGetBufferPartInfo, port, buf, 0, cmd, type.get(), b, &size);
        size = declared;
        CALL(DSGetBufferSegmentInfo, port, buf, 0, cmd, type.get(), b, &size);
        size = declared;
        CALL(DSGetFlowInfo, port, 0, cmd, type.get(), b, &size);
        size = declared;
        CALL(EventGetInfo, ev, cmd, type.get(), b, &size);
        size = declared;
        CALL(EventGetDataInfo, ev, b, declared, cmd, type.get(), b, &size);
        size = declared;
        CALL(TLGetInterfaceInfo, port, "if0", cmd, type.get(), b, &size);
        size = declared;
        CALL(IFGetDeviceInfo, port, "dev0", cmd, type.get(), b, &size);
      }
      size = declared;
      CALL(GCReadPort, port, 0, b, &size);
      size = declared;
      CALL(GCWritePort, port, 0x0E000004, b, &size);
      size = declared;
      CALL(GCGetPortURL, port, s, &size);
      size = declared;
      CALL(TLGetInterfaceID, port, 0, s, &size);
      size = declared;
      CALL(IFGetDeviceID, port, 0, s, &size);
      size = declared;
      CALL(DevGetDataStreamID, port, 0, s, &size);
      size = declared;
      CALL(GCGetLastError, &code, s, &size);
      size = declared;
      CALL(EventGetData, ev, b, &size, 0);
      size = declared;
      CALL(GCReadPortStacked, port, nullptr, &size);
      size = declared;
      CALL(DSGetBufferChunkData, port, buf, nullptr, &size);
      CALL(GCGetNumPortURLs, port, &n32);
    }
  }

  // Null pointers and zero sizes everywhere.
  for (void* h : {static_cast<void*>(nullptr), static_cast<void*>(tl), static_cast<void*>(ds)}) {
    CALL(GCGetInfo, 0, nullptr, nullptr, nullptr);
    CALL(GCGetLastError, nullptr, nullptr, nullptr);
    CALL(GCReadPort, h, 0, nullptr, nullptr);
    CALL(GCWritePort, h, 0, nullptr, nullptr);
    CALL(GCGetPortURL, h, nullptr, nullptr);
    CALL(GCGetPortInfo, h, 0, nullptr, nullptr, nullptr);
    CALL(GCRegisterEvent, h, EVENT_ERROR, nullptr);
    CALL(GCUnregisterEvent, h, 99);
    CALL(EventGetData, h, nullptr, nullptr, 0);
    CALL(EventGetDataInfo, h, nullptr, 0, 0, nullptr, nullptr, nullptr);
    CALL(EventGetInfo, h, 0, nullptr, nullptr, nullptr);
    CALL(EventFlush, h);
    CALL(TLGetInfo, h, 0, nullptr, nullptr, nullptr);
    CALL(TLGetNumInterfaces, h, nullptr);
    CALL(TLGetInterfaceID, h, 0, nullptr, nullptr);
    CALL(TLGetInterfaceInfo, h, nullptr, 0, nullptr, nullptr, nullptr);
    CALL(TLOpenInterface, h, nullptr, nullptr);
    CALL(TLUpdateInterfaceList, h, nullptr, 0);
    CALL(IFGetInfo, h, 0, nullptr, nullptr, nullptr);
    CALL(IFGetNumDevices, h, nullptr);
    CALL(IFGetDeviceID, h, 0, nullptr, nullptr);
    CALL(IFUpdateDeviceList, h, nullptr, 0);
    CALL(IFGetDeviceInfo, h, nullptr, 0, nullptr, nullptr, nullptr);
    CALL(IFOpenDevice, h, nullptr, 0, nullptr);
    CALL(DevGetPort, h, nullptr);
    CALL(DevGetNumDataStreams, h, nullptr);
    CALL(DevGetDataStreamID, h, 0, nullptr, nullptr);
    CALL(DevOpenDataStream, h, nullptr, nullptr);
    CALL(DevGetInfo, h, 0, nullptr, nullptr, nullptr);
    CALL(DSAnnounceBuffer, h, nullptr, 0, nullptr, nullptr);
    CALL(DSAllocAndAnnounceBuffer, h, 0, nullptr, nullptr);
    CALL(DSGetInfo, h, 0, nullptr, nullptr, nullptr);
    CALL(DSGetBufferID, h, 0, nullptr);
    CALL(DSRevokeBuffer, h, nullptr, nullptr, nullptr);
    CALL(DSQueueBuffer, h, nullptr);
    CALL(DSGetBufferInfo, h, buf, 0, nullptr, nullptr, nullptr);
    CALL(GCGetNumPortURLs, h, nullptr);
    CALL(GCGetPortURLInfo, h, 0, 0, nullptr, nullptr, nullptr);
    CALL(GCReadPortStacked, h, nullptr, nullptr);
    CALL(GCWritePortStacked, h, nullptr, nullptr);
    CALL(DSGetBufferChunkData, h, buf, nullptr, nullptr);
    CALL(IFGetParentTL, h, nullptr);
    CALL(DevGetParentIF, h, nullptr);
    CALL(DSGetParentDev, h, nullptr);
    CALL(DSGetNumBufferParts, h, buf, nullptr);
    CALL(DSGetBufferPartInfo, h, buf, 0, 0, nullptr, nullptr, nullptr);
    CALL(DSAnnounceCompositeBuffer, h, 0, nullptr, nullptr, nullptr, nullptr);
    CALL(DSGetBufferInfoStacked, h, buf, nullptr, 0);
    CALL(DSGetBufferPartInfoStacked, h, buf, nullptr, 0);
    CALL(DSGetNumFlows, h, nullptr);
    CALL(DSGetFlowInfo, h, 0, 0, nullptr, nullptr, nullptr);
    CALL(DSGetNumBufferSegments, h, buf, nullptr);
    CALL(DSGetBufferSegmentInfo, h, buf, 0, 0, nullptr, nullptr, nullptr);
    CALL(DSFlushQueue, h, 9);
    CALL(DSStartAcquisition, h, 0, 0);
    CALL(DSStopAcquisition, h, 0);
  }
  // One segment given as a single pointer and size.
  void* segment = memory.get();
  size_t segmentSize = 1;
  BUFFER_HANDLE composite = nullptr;
  CALL(DSAnnounceCompositeBuffer, ds, 1, &segment, &segmentSize, nullptr, &composite);
  EXPECT_EQ(CALL(EventKill, ev), GC_ERR_SUCCESS);
  EXPECT_EQ(CALL(DSClose, ds), GC_ERR_SUCCESS);
  EXPECT_EQ(CALL(DevClose, dev), GC_ERR_SUCCESS);
  EXPECT_EQ(CALL(IFClose, iface), GC_ERR_SUCCESS);
  EXPECT_EQ(CALL(TLClose, tl), GC_ERR_SUCCESS);
  EXPECT_EQ(CALL(GCCloseLib), GC_ERR_SUCCESS);
#undef CALL

  // The trace shows each call, in order, with the result the caller got; a
  // function's outputs are shown after every call, whatever its result.
  const std::vector<Call> traced = TracedCalls(ReadFile(path));
  ASSERT_EQ(traced.size(), calls.size());
  std::map<std::string, bool> hasOutputs;
  for (const Call& c : traced)
    hasOutputs[c.name] = hasOutputs[c.name] || !c.outputs.empty();
  size_t failedWithOutputs = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i) + ": " + calls[i].name);
    EXPECT_EQ(traced[i].name, calls[i].name);
    EXPECT_EQ(traced[i].result, calls[i].result);
    EXPECT_EQ(!traced[i].outputs.empty(), hasOutputs[traced[i].name]) << traced[i].outputs;
    if (calls[i].result != GC_ERR_SUCCESS && !traced[i].outputs.empty())
      ++failedWithOutputs;
  }
  EXPECT_GT(failedWithOutputs, 0u);
  // The answer of a stream that is not multi-part is logged as an error like any other failure.
  const std::string log = ReadFile(path);
  const std::string notMultiPart = "] [qz_depth_engine]: TLErr: GenTL interface call failure: GC_ERR_NOT_IMPLEMENTED, "
                                   "GetNumBufferParts: this transport layer implementation does not support "
                                   "multi-part payloads.\n";
  size_t lines = 0;
  for (size_t at = log.find(notMultiPart); at != std::string::npos; at = log.find(notMultiPart, at + 1)) {
    ++lines;
    const size_t lineStart = log.rfind('\n', at) + 1;
    EXPECT_EQ(log.compare(lineStart, 8, "[ERROR]\t"), 0) << log.substr(lineStart, at - lineStart);
  }
  EXPECT_GT(lines, 0u);
}
