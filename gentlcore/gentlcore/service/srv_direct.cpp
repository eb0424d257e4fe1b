#include <gentlcore/service/srv_direct.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/stream/buffer.h>
#include <gentlcore/stream/data_stream.h>
#include <gentlcore/events/event.h>
#include <gentlcore/events/event_src.h>
#include <gentlcore/modules/interface.h>
#include <gentlcore/modules/local_device.h>
#include <gentlcore/modules/port.h>
#include <gentlcore/modules/remote_device.h>
#include <gentlcore/modules/system.h>
#include <gentlcore/os/tls_control.h>

#include <cstring>

namespace GenTLCore {
namespace {

// Libraries kept alive because the consumer never closed them; they stay
// reachable for the rest of the process.
struct KeptLibrary
{
  HandlePtr<GenTLLibrary> library;
  KeptLibrary* next;
};
std::atomic<KeptLibrary*> g_keptLibraries{nullptr};

void KeepForever(const HandlePtr<GenTLLibrary>& library)
{
  auto* kept = new KeptLibrary{library, g_keptLibraries.load()};
  while (!g_keptLibraries.compare_exchange_weak(kept->next, kept)) {
  }
}

} // namespace

GenTLSrvDirect::GenTLSrvDirect(const HandlePtr<GenTLLibrary>& library, bool closeLibOnUnload)
    : m_library(library), m_closeLibOnUnload(closeLibOnUnload)
{
}

GenTLSrvDirect::~GenTLSrvDirect()
{
  try {
    if (m_library && m_library->IsInitialized()) {
      if (m_closeLibOnUnload)
        m_library->CloseLib();
      else
        KeepForever(m_library);
    }
  } catch (...) {
  }
}

template <class K, class F>
GC_ERROR GenTLSrvDirect::WithObject(void* handle, GC_ERROR (GenTLLibrary::*lookup)(void*, HandlePtr<K>&), F&& body)
{
  HandlePtr<K> object;
  GC_ERROR rc = (m_library.Get()->*lookup)(handle, object);
  if (rc != GC_ERR_SUCCESS)
    return rc;
  return body(*object);
}

template <class K>
GC_ERROR GenTLSrvDirect::Register(const HandlePtr<K>& object, void* parent, void** out)
{
  return m_library->RegisterHandle(HandlePtr<GenTLHandle>(object), parent, out);
}

GC_ERROR GenTLSrvDirect::GCGetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
  return CallGuarded("GCGetInfo", [&] { return m_library->GetLibInfo(iInfoCmd, piType, pBuffer, piSize); });
}

GC_ERROR GenTLSrvDirect::GCGetLastError(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize)
{
  return CallGuarded("GCGetLastError", [&] { return GetLastErrorLocked(piErrorCode, sErrText, piSize); });
}

// Reads the thread's record out; its own failures are logged, never stored.
GC_ERROR GenTLSrvDirect::GetLastErrorLocked(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize)
{
  const bool lenient = BrandingControl::GetBranding().IsLenientParameterCheck();
  if (!lenient && !m_library->IsInitialized()) {
    TLSControl::LogCallFailure(GC_ERR_NOT_INITIALIZED, "Library not properly initialized");
    return GC_ERR_NOT_INITIALIZED;
  }
  LastErrorRecord record;
  if (!TLSControl::GetLastError(record)) {
    TLSControl::LogCallFailure(GC_ERR_ERROR, "Internal error when querying last error info");
    return GC_ERR_ERROR;
  }
  const size_t needed = record.text.size() + 1;
  if (!piErrorCode && !lenient) {
    TLSControl::LogCallFailure(GC_ERR_INVALID_PARAMETER,
                               "The parameter specifying the error code value destintation was invalid.");
    return GC_ERR_INVALID_PARAMETER;
  }
  if (!piSize) {
    if (!sErrText && lenient) {
      if (piErrorCode)
        *piErrorCode = record.code;
      return GC_ERR_SUCCESS;
    }
    TLSControl::LogCallFailure(GC_ERR_INVALID_PARAMETER, "The parameter specifying the error text size was invalid.");
    return GC_ERR_INVALID_PARAMETER;
  }
  if (!sErrText) {
    if (piErrorCode)
      *piErrorCode = record.code;
    *piSize = needed;
    return GC_ERR_SUCCESS;
  }
  if (*piSize < needed) {
    TLSControl::LogCallFailure(GC_ERR_BUFFER_TOO_SMALL,
                               "The passed buffer was too small to hold the requested information.");
    return GC_ERR_BUFFER_TOO_SMALL;
  }
  if (piErrorCode)
    *piErrorCode = record.code;
  std::memcpy(sErrText, record.text.c_str(), needed);
  *piSize = needed;
  return GC_ERR_SUCCESS;
}

GC_ERROR GenTLSrvDirect::GCInitLib(void)
{
  return CallGuarded("GCInitLib", [&] { return m_library->InitLib(); });
}

GC_ERROR GenTLSrvDirect::GCCloseLib(void)
{
  return CallGuarded("GCCloseLib", [&] { return m_library->CloseLib(); });
}

GC_ERROR GenTLSrvDirect::GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize)
{
  return CallGuarded("GCReadPort", [&] {
    return WithObject(hPort, &GenTLLibrary::LookupPort,
                      [&](GenTLPort& p) { return p.ReadPort(iAddress, pBuffer, piSize); });
  });
}

GC_ERROR GenTLSrvDirect::GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
  return CallGuarded("GCWritePort", [&] {
    return WithObject(hPort, &GenTLLibrary::LookupPort,
                      [&](GenTLPort& p) { return p.WritePort(iAddress, pBuffer, piSize); });
  });
}

GC_ERROR GenTLSrvDirect::GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize)
{
  return CallGuarded("GCGetPortURL", [&] {
    return WithObject(hPort, &GenTLLibrary::LookupPort, [&](GenTLPort& p) { return p.GetPortURL(sURL, piSize); });
  });
}

GC_ERROR GenTLSrvDirect::GCGetPortInfo(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                       void* pBuffer, size_t* piSize)
{
  return CallGuarded("GCGetPortInfo", [&] {
    return WithObject(hPort, &GenTLLibrary::LookupPort,
                      [&](GenTLPort& p) { return p.GetPortInfoLocked(iInfoCmd, piType, pBuffer, piSize); });
  });
}

GC_ERROR GenTLSrvDirect::GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent)
{
  return CallGuarded("GCRegisterEvent", [&] {
    return WithObject(hEventSrc, &GenTLLibrary::LookupEventSource, [&](GenTLEventSrc& src) {
      HandlePtr<GenTLEvent> event;
      GC_ERROR rc = src.RegisterEvent(iEventID, event);
      if (rc != GC_ERR_SUCCESS)
        return rc;
      rc = Register(event, hEventSrc, phEvent);
      if (rc != GC_ERR_SUCCESS)
        src.UndoRegisterEvent(iEventID);
      return rc;
    });
  });
}

GC_ERROR GenTLSrvDirect::GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID)
{
  return CallGuarded("GCUnregisterEvent", [&] {
    return WithObject(hEventSrc, &GenTLLibrary::LookupEventSource, [&](GenTLEventSrc& src) {
      HandlePtr<GenTLEvent> event;
      GC_ERROR rc = src.UnregisterEvent(iEventID, event);
      if (rc == GC_ERR_SUCCESS || event) {
        GC_ERROR closeRc = m_library->CloseEventHandle(event ? event->AsHandle() : nullptr);
        if (closeRc != GC_ERR_SUCCESS)
          rc = closeRc;
      }
      return rc;
    });
  });
}

GC_ERROR GenTLSrvDirect::EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
  return CallGuarded("EventGetData", [&] {
    return WithObject(hEvent, &GenTLLibrary::LookupEvent,
                      [&](GenTLEvent& e) { return e.GetEventData(pBuffer, piSize, iTimeout); });
  });
}

GC_ERROR GenTLSrvDirect::EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer, size_t iInSize,
                                          EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pOutBuffer,
                                          size_t* piOutSize)
{
  return CallGuarded("EventGetDataInfo", [&] {
    return WithObject(hEvent, &GenTLLibrary::LookupEvent, [&](GenTLEvent& e) {
      return e.GetEventDataInfo(pInBuffer, iInSize, iInfoCmd, piType, pOutBuffer, piOutSize);
    });
  });
}

GC_ERROR GenTLSrvDirect::EventGetInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                      void* pBuffer, size_t* piSize)
{
  return CallGuarded("EventGetInfo", [&] {
    return WithObject(hEvent, &GenTLLibrary::LookupEvent,
                      [&](GenTLEvent& e) { return e.GetEventInfo(iInfoCmd, piType, pBuffer, piSize); });
  });
}

GC_ERROR GenTLSrvDirect::EventFlush(EVENT_HANDLE hEvent)
{
  return CallGuarded("EventFlush", [&] {
    return WithObject(hEvent, &GenTLLibrary::LookupEvent, [&](GenTLEvent& e) { return e.FlushEvent(); });
  });
}

GC_ERROR GenTLSrvDirect::EventKill(EVENT_HANDLE hEvent)
{
  return CallGuarded("EventKill", [&] {
    return WithObject(hEvent, &GenTLLibrary::LookupEvent, [&](GenTLEvent& e) { return e.KillEvent(); });
  });
}

GC_ERROR GenTLSrvDirect::TLOpen(TL_HANDLE* phTL)
{
  return CallGuarded("TLOpen", [&] {
    HandlePtr<GenTLSystem> system;
    GC_ERROR rc = m_library->SysOpen(system);
    if (rc != GC_ERR_SUCCESS)
      return rc;
    return Register(system, nullptr, phTL);
  });
}

GC_ERROR GenTLSrvDirect::TLClose(TL_HANDLE hTL)
{
  return CallGuarded("TLClose", [&] { return m_library->CloseSystemHandle(hTL); });
}

GC_ERROR GenTLSrvDirect::TLGetInfo(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                   size_t* piSize)
{
  return CallGuarded("TLGetInfo", [&] {
    return WithObject(hTL, &GenTLLibrary::LookupSystem,
                      [&](GenTLSystem& s) { return s.GetTLInfo(iInfoCmd, piType, pBuffer, piSize); });
  });
}

GC_ERROR GenTLSrvDirect::TLGetNumInterfaces(TL_HANDLE hTL, uint32_t* piNumIfaces)
{
  return CallGuarded("TLGetNumInterfaces", [&] {
    return WithObject(hTL, &GenTLLibrary::LookupSystem,
                      [&](GenTLSystem& s) { return s.GetNumInterfaces(piNumIfaces); });
  });
}

GC_ERROR GenTLSrvDirect::TLGetInterfaceID(TL_HANDLE hTL, uint32_t iIndex, char* sID, size_t* piSize)
{
  return CallGuarded("TLGetInterfaceID", [&] {
    return WithObject(hTL, &GenTLLibrary::LookupSystem,
                      [&](GenTLSystem& s) { return s.GetInterfaceID(iIndex, sID, piSize); });
  });
}

GC_ERROR GenTLSrvDirect::TLGetInterfaceInfo(TL_HANDLE hTL, const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd,
                                            INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
  return CallGuarded("TLGetInterfaceInfo", [&] {
    return WithObject(hTL, &GenTLLibrary::LookupSystem, [&](GenTLSystem& s) {
      return s.GetInterfaceInfo(sIfaceID, iInfoCmd, piType, pBuffer, piSize);
    });
  });
}

GC_ERROR GenTLSrvDirect::TLOpenInterface(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface)
{
  return CallGuarded("TLOpenInterface", [&] {
    return WithObject(hTL, &GenTLLibrary::LookupSystem, [&](GenTLSystem& s) {
      ScopedLock<GenTLLibrary> libraryLock(*m_library);
      ScopedLock<GenTLHandle> systemLock(s);
      HandlePtr<GenTLInterface> iface;
      GC_ERROR rc = s.ItfOpen(sIfaceID, iface);
      if (rc != GC_ERR_SUCCESS)
        return rc;
      return Register(iface, hTL, phIface);
    });
  });
}

GC_ERROR GenTLSrvDirect::TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t* pbChanged, uint64_t iTimeout)
{
  return CallGuarded("TLUpdateInterfaceList", [&] {
    return WithObject(hTL, &GenTLLibrary::LookupSystem,
                      [&](GenTLSystem& s) { return s.UpdateInterfaceList(pbChanged, iTimeout); });
  });
}

GC_ERROR GenTLSrvDirect::IFClose(IF_HANDLE hIface)
{
  return CallGuarded("IFClose", [&] { return m_library->CloseInterfaceHandle(hIface); });
}

GC_ERROR GenTLSrvDirect::IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                   void* pBuffer, size_t* piSize)
{
  return CallGuarded("IFGetInfo", [&] {
    return WithObject(hIface, &GenTLLibrary::LookupInterface,
                      [&](GenTLInterface& i) { return i.GetInterfaceInfo(iInfoCmd, piType, pBuffer, piSize); });
  });
}

GC_ERROR GenTLSrvDirect::IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices)
{
  return CallGuarded("IFGetNumDevices", [&] {
    return WithObject(hIface, &GenTLLibrary::LookupInterface,
                      [&](GenTLInterface& i) { return i.GetNumDevices(piNumDevices); });
  });
}

GC_ERROR GenTLSrvDirect::IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize)
{
  return CallGuarded("IFGetDeviceID", [&] {
    return WithObject(hIface, &GenTLLibrary::LookupInterface,
                      [&](GenTLInterface& i) { return i.GetDeviceID(iIndex, sIDeviceID, piSize); });
  });
}

GC_ERROR GenTLSrvDirect::IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout)
{
  return CallGuarded("IFUpdateDeviceList", [&] {
    return WithObject(hIface, &GenTLLibrary::LookupInterface,
                      [&](GenTLInterface& i) { return i.UpdateDeviceList(pbChanged, iTimeout); });
  });
}

GC_ERROR GenTLSrvDirect::IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd,
                                         INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
  return CallGuarded("IFGetDeviceInfo", [&] {
    return WithObject(hIface, &GenTLLibrary::LookupInterface, [&](GenTLInterface& i) {
      return i.GetDeviceInfo(sDeviceID, iInfoCmd, piType, pBuffer, piSize);
    });
  });
}

GC_ERROR GenTLSrvDirect::IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag,
                                      DEV_HANDLE* phDevice)
{
  return CallGuarded("IFOpenDevice", [&] {
    return WithObject(hIface, &GenTLLibrary::LookupInterface, [&](GenTLInterface& i) {
      ScopedLock<GenTLLibrary> libraryLock(*m_library);
      ScopedLock<GenTLHandle> interfaceLock(i);
      HandlePtr<GenTLLocalDevice> device;
      GC_ERROR rc = i.DevOpen(sDeviceID, iOpenFlag, device);
      if (rc != GC_ERR_SUCCESS)
        return rc;
      return Register(device, hIface, phDevice);
    });
  });
}

GC_ERROR GenTLSrvDirect::DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice)
{
  return CallGuarded("DevGetPort", [&] {
    return WithObject(hDevice, &GenTLLibrary::LookupDevice, [&](GenTLLocalDevice& d) {
      HandlePtr<GenTLRemoteDevice> remote;
      GC_ERROR rc = d.DevGetPort(remote);
      if (rc != GC_ERR_SUCCESS)
        return rc;
      return Register(remote, hDevice, phRemoteDevice);
    });
  });
}

GC_ERROR GenTLSrvDirect::DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams)
{
  return CallGuarded("DevGetNumDataStreams", [&] {
    return WithObject(hDevice, &GenTLLibrary::LookupDevice,
                      [&](GenTLLocalDevice& d) { return d.GetNumDataStreams(piNumDataStreams); });
  });
}

GC_ERROR GenTLSrvDirect::DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID,
                                            size_t* piSize)
{
  return CallGuarded("DevGetDataStreamID", [&] {
    return WithObject(hDevice, &GenTLLibrary::LookupDevice,
                      [&](GenTLLocalDevice& d) { return d.GetDataStreamID(iIndex, sDataStreamID, piSize); });
  });
}

GC_ERROR GenTLSrvDirect::DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID, DS_HANDLE* phDataStream)
{
  return CallGuarded("DevOpenDataStream", [&] {
    return WithObject(hDevice, &GenTLLibrary::LookupDevice, [&](GenTLLocalDevice& d) {
      HandlePtr<GenTLDataStream> stream;
      GC_ERROR rc = d.StmOpen(sDataStreamID, stream);
      if (rc != GC_ERR_SUCCESS)
        return rc;
      return Register(stream, hDevice, phDataStream);
    });
  });
}

GC_ERROR GenTLSrvDirect::DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                    void* pBuffer, size_t* piSize)
{
  return CallGuarded("DevGetInfo", [&] {
    return WithObject(hDevice, &GenTLLibrary::LookupDevice,
                      [&](GenTLLocalDevice& d) { return d.GetDeviceInfo(iInfoCmd, piType, pBuffer, piSize); });
  });
}

GC_ERROR GenTLSrvDirect::DevClose(DEV_HANDLE hDevice)
{
  return CallGuarded("DevClose", [&] { return m_library->CloseDeviceHandle(hDevice); });
}

// The three announce calls: the stream creates the buffer, the pool hands out
// its handle; a buffer that cannot be pooled is forgotten by the stream again.
#define QZ_ANNOUNCE_BODY(name, announce) \
  return CallGuarded(name, [&] { \
    return WithObject(hDataStream, &GenTLLibrary::LookupDataStream, [&](GenTLDataStream& ds) { \
      HandlePtr<GenTLBuffer> buffer; \
      GC_ERROR rc = announce; \
      if (rc != GC_ERR_SUCCESS) \
        return rc; \
      rc = Register(buffer, hDataStream, phBuffer); \
      if (rc != GC_ERR_SUCCESS) \
        ds.RemoveBuffer(buffer); \
      return rc; \
    }); \
  })

GC_ERROR GenTLSrvDirect::DSAnnounceBuffer(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate,
                                          BUFFER_HANDLE* phBuffer)
{
  QZ_ANNOUNCE_BODY("DSAnnounceBuffer", ds.AnnounceBuffer(pBuffer, iSize, pPrivate, buffer));
}

GC_ERROR GenTLSrvDirect::DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void* pPrivate,
                                                  BUFFER_HANDLE* phBuffer)
{
  QZ_ANNOUNCE_BODY("DSAllocAndAnnounceBuffer", ds.AllocAndAnnounceBuffer(iSize, pPrivate, buffer));
}

GC_ERROR GenTLSrvDirect::DSAnnounceCompositeBuffer(DS_HANDLE hDataStream, size_t iNumSegments, void** ppSegments,
                                                   size_t* piSizes, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
  QZ_ANNOUNCE_BODY("DSAnnounceCompositeBuffer",
                   ds.AnnounceCompositeBuffer(iNumSegments, ppSegments, piSizes, pPrivate, buffer));
}

#undef QZ_ANNOUNCE_BODY

// The stream calls that take the stream handle and pass the rest on unchanged.
#define QZ_STREAM_CALL(name, call) \
  return CallGuarded(name, [&] { \
    return WithObject(hDataStream, &GenTLLibrary::LookupDataStream, [&](GenTLDataStream& ds) { return call; }); \
  })

GC_ERROR GenTLSrvDirect::DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation)
{
  QZ_STREAM_CALL("DSFlushQueue", ds.FlushQueue(iOperation));
}

GC_ERROR GenTLSrvDirect::DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags,
                                            uint64_t iNumToAcquire)
{
  QZ_STREAM_CALL("DSStartAcquisition", ds.StartAcquisition(iStartFlags, iNumToAcquire));
}

GC_ERROR GenTLSrvDirect::DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags)
{
  QZ_STREAM_CALL("DSStopAcquisition", ds.StopAcquisition(iStopFlags));
}

GC_ERROR GenTLSrvDirect::DSGetInfo(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                   void* pBuffer, size_t* piSize)
{
  QZ_STREAM_CALL("DSGetInfo", ds.GetStreamInfo(iInfoCmd, piType, pBuffer, piSize));
}

GC_ERROR GenTLSrvDirect::DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE* phBuffer)
{
  QZ_STREAM_CALL("DSGetBufferID", ds.GetBufferID(iIndex, phBuffer));
}

GC_ERROR GenTLSrvDirect::DSClose(DS_HANDLE hDataStream)
{
  return CallGuarded("DSClose", [&] { return m_library->CloseDataStreamHandle(hDataStream); });
}

GC_ERROR GenTLSrvDirect::DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer,
                                        void** pPrivate)
{
  return CallGuarded("DSRevokeBuffer", [&] {
    return WithObject(hDataStream, &GenTLLibrary::LookupDataStream, [&](GenTLDataStream& ds) {
      HandlePtr<GenTLBuffer> buffer;
      GC_ERROR rc = m_library->LookupBuffer(hBuffer, buffer);
      if (rc != GC_ERR_SUCCESS)
        return rc;
      rc = ds.RevokeBuffer(buffer, pBuffer, pPrivate);
      if (rc != GC_ERR_SUCCESS)
        return rc;
      return m_library->CloseBufferHandle(hBuffer);
    });
  });
}

GC_ERROR GenTLSrvDirect::DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
  QZ_STREAM_CALL("DSQueueBuffer", ds.QueueBuffer(hBuffer));
}

GC_ERROR GenTLSrvDirect::DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd,
                                         INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
  QZ_STREAM_CALL("DSGetBufferInfo", ds.GetBufferInfo(hBuffer, iInfoCmd, piType, pBuffer, piSize));
}

GC_ERROR GenTLSrvDirect::GCGetNumPortURLs(PORT_HANDLE hPort, uint32_t* piNumURLs)
{
  return CallGuarded("GCGetNumPortURLs", [&] {
    return WithObject(hPort, &GenTLLibrary::LookupPort, [&](GenTLPort& p) { return p.GetNumPortURLs(piNumURLs); });
  });
}

GC_ERROR GenTLSrvDirect::GCGetPortURLInfo(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd,
                                          INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
  return CallGuarded("GCGetPortURLInfo", [&] {
    return WithObject(hPort, &GenTLLibrary::LookupPort, [&](GenTLPort& p) {
      return p.GetPortURLInfo(iURLIndex, iInfoCmd, piType, pBuffer, piSize);
    });
  });
}

GC_ERROR GenTLSrvDirect::Stacked(const char* name, PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries,
                                 size_t* piNumEntries, bool write)
{
  return CallGuarded(name, [&] {
    HandlePtr<GenTLPort> port;
    GC_ERROR rc = m_library->LookupPort(hPort, port);
    if (rc != GC_ERR_SUCCESS) {
      if (piNumEntries)
        *piNumEntries = 0; // a port that is not found reports no entry done
      return rc;
    }
    return write ? port->WritePortStacked(pEntries, piNumEntries) : port->ReadPortStacked(pEntries, piNumEntries);
  });
}

GC_ERROR GenTLSrvDirect::GCReadPortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries,
                                           size_t* piNumEntries)
{
  return Stacked("GCReadPortStacked", hPort, pEntries, piNumEntries, false);
}

GC_ERROR GenTLSrvDirect::GCWritePortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries,
                                            size_t* piNumEntries)
{
  return Stacked("GCWritePortStacked", hPort, pEntries, piNumEntries, true);
}

GC_ERROR GenTLSrvDirect::DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                              SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks)
{
  QZ_STREAM_CALL("DSGetBufferChunkData", ds.GetBufferChunkData(hBuffer, pChunkData, piNumChunks));
}

GC_ERROR GenTLSrvDirect::IFGetParentTL(IF_HANDLE hIface, TL_HANDLE* phSystem)
{
  return CallGuarded("IFGetParentTL", [&] { return m_library->GetParent(hIface, phSystem); });
}

GC_ERROR GenTLSrvDirect::DevGetParentIF(DEV_HANDLE hDevice, IF_HANDLE* phIface)
{
  return CallGuarded("DevGetParentIF", [&] { return m_library->GetParent(hDevice, phIface); });
}

GC_ERROR GenTLSrvDirect::DSGetParentDev(DS_HANDLE hDataStream, DEV_HANDLE* phDevice)
{
  return CallGuarded("DSGetParentDev", [&] { return m_library->GetParent(hDataStream, phDevice); });
}

GC_ERROR GenTLSrvDirect::DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumParts)
{
  QZ_STREAM_CALL("DSGetNumBufferParts", ds.GetNumBufferParts(hBuffer, piNumParts));
}

GC_ERROR GenTLSrvDirect::DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex,
                                             BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                             size_t* piSize)
{
  QZ_STREAM_CALL("DSGetBufferPartInfo", ds.GetBufferPartInfo(hBuffer, iPartIndex, iInfoCmd, piType, pBuffer, piSize));
}

GC_ERROR GenTLSrvDirect::DSGetBufferInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                                DS_BUFFER_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
  QZ_STREAM_CALL("DSGetBufferInfoStacked", ds.GetBufferInfoStacked(hBuffer, pInfoStacked, iNumInfos));
}

GC_ERROR GenTLSrvDirect::DSGetBufferPartInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                                    DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
  QZ_STREAM_CALL("DSGetBufferPartInfoStacked", ds.GetBufferPartInfoStacked(hBuffer, pInfoStacked, iNumInfos));
}

GC_ERROR GenTLSrvDirect::DSGetNumFlows(DS_HANDLE hDataStream, uint32_t* piNumFlows)
{
  QZ_STREAM_CALL("DSGetNumFlows", ds.GetNumFlows(piNumFlows));
}

GC_ERROR GenTLSrvDirect::DSGetFlowInfo(DS_HANDLE hDataStream, uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd,
                                       INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
  QZ_STREAM_CALL("DSGetFlowInfo", ds.GetFlowInfo(iFlowIndex, iInfoCmd, piType, pBuffer, piSize));
}

GC_ERROR GenTLSrvDirect::DSGetNumBufferSegments(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                                uint32_t* piNumSegments)
{
  QZ_STREAM_CALL("DSGetNumBufferSegments", ds.GetNumBufferSegments(hBuffer, piNumSegments));
}

GC_ERROR GenTLSrvDirect::DSGetBufferSegmentInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                                                SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                                size_t* piSize)
{
  QZ_STREAM_CALL("DSGetBufferSegmentInfo",
                 ds.GetBufferSegmentInfo(hBuffer, iSegmentIndex, iInfoCmd, piType, pBuffer, piSize));
}

#undef QZ_STREAM_CALL

} // namespace GenTLCore
