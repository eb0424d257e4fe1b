// Every exported function with null pointers, zero sizes and one-byte buffers
// while every call is traced at level 6: the trace must not read past the
// sizes given (the sanitizer build watches), and results stay the codes.
#include "producer_fixture.h"

#include <cstdlib>
#include <memory>

using namespace qztest;

TEST(ProducerTracedSweep, DISABLED_NullsZeroSizesAndTinyBuffers)
{
  const Producer& p = Loaded();
  ASSERT_NE(p.library, nullptr) << dlerror();
  ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
  TL_HANDLE tl = nullptr;
  ASSERT_EQ(p.TLOpen(&tl), GC_ERR_SUCCESS);
  ASSERT_EQ(p.TLUpdateInterfaceList(tl, nullptr, 0), GC_ERR_SUCCESS);
  IF_HANDLE iface = nullptr;
  ASSERT_EQ(p.TLOpenInterface(tl, "if0", &iface), GC_ERR_SUCCESS);
  ASSERT_EQ(p.IFUpdateDeviceList(iface, nullptr, 0), GC_ERR_SUCCESS);
  DEV_HANDLE dev = nullptr;
  ASSERT_EQ(p.IFOpenDevice(iface, "dev0", DEVICE_ACCESS_CONTROL, &dev), GC_ERR_SUCCESS);
  DS_HANDLE ds = nullptr;
  ASSERT_EQ(p.DevOpenDataStream(dev, "qz_STM0_dev0", &ds), GC_ERR_SUCCESS);
  EVENT_HANDLE ev = nullptr;
  ASSERT_EQ(p.GCRegisterEvent(ds, EVENT_NEW_BUFFER, &ev), GC_ERR_SUCCESS);
  std::unique_ptr<uint8_t[]> memory(new uint8_t[64]());
  BUFFER_HANDLE buf = nullptr;
  ASSERT_EQ(p.DSAnnounceBuffer(ds, memory.get(), 64, nullptr, &buf), GC_ERR_SUCCESS);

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
        p.GCGetInfo(cmd, type.get(), b, &size);
        size = declared;
        p.TLGetInfo(port, cmd, type.get(), b, &size);
        size = declared;
        p.IFGetInfo(port, cmd, type.get(), b, &size);
        size = declared;
        p.DevGetInfo(port, cmd, type.get(), b, &size);
        size = declared;
        p.DSGetInfo(port, cmd, type.get(), b, &size);
        size = declared;
        p.GCGetPortInfo(port, cmd, type.get(), b, &size);
        size = declared;
        p.GCGetPortURLInfo(port, 0, cmd, type.get(), b, &size);
        size = declared;
        p.DSGetBufferInfo(port, buf, cmd, type.get(), b, &size);
        size = declared;
        p.DSGetBufferPartInfo(port, buf, 0, cmd, type.get(), b, &size);
        size = declared;
        p.DSGetBufferSegmentInfo(port, buf, 0, cmd, type.get(), b, &size);
        size = declared;
        p.DSGetFlowInfo(port, 0, cmd, type.get(), b, &size);
        size = declared;
        p.EventGetInfo(ev, cmd, type.get(), b, &size);
        size = declared;
        p.EventGetDataInfo(ev, b, declared, cmd, type.get(), b, &size);
        size = declared;
        p.TLGetInterfaceInfo(port, "if0", cmd, type.get(), b, &size);
        size = declared;
        p.IFGetDeviceInfo(port, "dev0", cmd, type.get(), b, &size);
      }
      size = declared;
      p.GCReadPort(port, 0, b, &size);
      size = declared;
      p.GCWritePort(port, 0x0E000004, b, &size);
      size = declared;
      p.GCGetPortURL(port, s, &size);
      size = declared;
      p.TLGetInterfaceID(port, 0, s, &size);
      size = declared;
      p.IFGetDeviceID(port, 0, s, &size);
      size = declared;
      p.DevGetDataStreamID(port, 0, s, &size);
      size = declared;
      p.GCGetLastError(&code, s, &size);
      size = declared;
      p.EventGetData(ev, b, &size, 0);
      size = declared;
      p.GCReadPortStacked(port, nullptr, &size);
      size = declared;
      p.DSGetBufferChunkData(port, buf, nullptr, &size);
      p.GCGetNumPortURLs(port, &n32);
    }
  }

  // Null pointers and zero sizes everywhere.
  for (void* h : {static_cast<void*>(nullptr), static_cast<void*>(tl), static_cast<void*>(ds)}) {
    p.GCGetInfo(0, nullptr, nullptr, nullptr);
    p.GCGetLastError(nullptr, nullptr, nullptr);
    p.GCReadPort(h, 0, nullptr, nullptr);
    p.GCWritePort(h, 0, nullptr, nullptr);
    p.GCGetPortURL(h, nullptr, nullptr);
    p.GCGetPortInfo(h, 0, nullptr, nullptr, nullptr);
    p.GCRegisterEvent(h, EVENT_ERROR, nullptr);
    p.GCUnregisterEvent(h, 99);
    p.EventGetData(h, nullptr, nullptr, 0);
    p.EventGetDataInfo(h, nullptr, 0, 0, nullptr, nullptr, nullptr);
    p.EventGetInfo(h, 0, nullptr, nullptr, nullptr);
    p.EventFlush(h);
    p.TLGetInfo(h, 0, nullptr, nullptr, nullptr);
    p.TLGetNumInterfaces(h, nullptr);
    p.TLGetInterfaceID(h, 0, nullptr, nullptr);
    p.TLGetInterfaceInfo(h, nullptr, 0, nullptr, nullptr, nullptr);
    p.TLOpenInterface(h, nullptr, nullptr);
    p.TLUpdateInterfaceList(h, nullptr, 0);
    p.IFGetInfo(h, 0, nullptr, nullptr, nullptr);
    p.IFGetNumDevices(h, nullptr);
    p.IFGetDeviceID(h, 0, nullptr, nullptr);
    p.IFUpdateDeviceList(h, nullptr, 0);
    p.IFGetDeviceInfo(h, nullptr, 0, nullptr, nullptr, nullptr);
    p.IFOpenDevice(h, nullptr, 0, nullptr);
    p.DevGetPort(h, nullptr);
    p.DevGetNumDataStreams(h, nullptr);
    p.DevGetDataStreamID(h, 0, nullptr, nullptr);
    p.DevOpenDataStream(h, nullptr, nullptr);
    p.DevGetInfo(h, 0, nullptr, nullptr, nullptr);
    p.DSAnnounceBuffer(h, nullptr, 0, nullptr, nullptr);
    p.DSAllocAndAnnounceBuffer(h, 0, nullptr, nullptr);
    p.DSGetInfo(h, 0, nullptr, nullptr, nullptr);
    p.DSGetBufferID(h, 0, nullptr);
    p.DSRevokeBuffer(h, nullptr, nullptr, nullptr);
    p.DSQueueBuffer(h, nullptr);
    p.DSGetBufferInfo(h, buf, 0, nullptr, nullptr, nullptr);
    p.GCGetNumPortURLs(h, nullptr);
    p.GCGetPortURLInfo(h, 0, 0, nullptr, nullptr, nullptr);
    p.GCReadPortStacked(h, nullptr, nullptr);
    p.GCWritePortStacked(h, nullptr, nullptr);
    p.DSGetBufferChunkData(h, buf, nullptr, nullptr);
    p.IFGetParentTL(h, nullptr);
    p.DevGetParentIF(h, nullptr);
    p.DSGetParentDev(h, nullptr);
    p.DSGetNumBufferParts(h, buf, nullptr);
    p.DSGetBufferPartInfo(h, buf, 0, 0, nullptr, nullptr, nullptr);
    p.DSAnnounceCompositeBuffer(h, 0, nullptr, nullptr, nullptr, nullptr);
    p.DSGetBufferInfoStacked(h, buf, nullptr, 0);
    p.DSGetBufferPartInfoStacked(h, buf, nullptr, 0);
    p.DSGetNumFlows(h, nullptr);
    p.DSGetFlowInfo(h, 0, 0, nullptr, nullptr, nullptr);
    p.DSGetNumBufferSegments(h, buf, nullptr);
    p.DSGetBufferSegmentInfo(h, buf, 0, 0, nullptr, nullptr, nullptr);
    p.DSFlushQueue(h, 9);
    p.DSStartAcquisition(h, 0, 0);
    p.DSStopAcquisition(h, 0);
  }
  // One segment given as a single pointer and size.
  void* segment = memory.get();
  size_t segmentSize = 1;
  BUFFER_HANDLE composite = nullptr;
  p.DSAnnounceCompositeBuffer(ds, 1, &segment, &segmentSize, nullptr, &composite);
  EXPECT_EQ(p.EventKill(ev), GC_ERR_SUCCESS);
  EXPECT_EQ(p.DSClose(ds), GC_ERR_SUCCESS);
  EXPECT_EQ(p.DevClose(dev), GC_ERR_SUCCESS);
  EXPECT_EQ(p.IFClose(iface), GC_ERR_SUCCESS);
  EXPECT_EQ(p.TLClose(tl), GC_ERR_SUCCESS);
  EXPECT_EQ(p.GCCloseLib(), GC_ERR_SUCCESS);
  const char* path = std::getenv("QZ_DEPTH_ENGINE_LOG");
  ASSERT_NE(path, nullptr);
  FILE* f = std::fopen(path, "r");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
}
