// The traced operations: for each exported function the arguments of its call
// line and the outputs of its return line. Nothing is formatted below level 4.
#include <gentlcore/service/srv_logged.h>

#include <gentlcore/os/log.h>
#include <gentlcore/service/trace_line.h>

namespace GenTLCore {
namespace {

using L = TraceNameList;

template <class In, class Call, class Out>
GC_ERROR Traced(const char* name, In&& in, Call&& call, Out&& out) noexcept
{
  return CallGuarded(name, [&] {
    if (IsLogLevel(LOG_LEVEL_INFO)) {
      TraceLine args;
      in(args);
      TLLogMessage line("TLCall", LOG_LEVEL_INFO);
      line << "Called " << name << " (" << args.str() << ")" << std::endl;
    }
    const GC_ERROR rc = call();
    if (IsLogLevel(LOG_LEVEL_INFO)) {
      // Shown whatever the result: after a failure they hold what the output
      // arguments hold at that moment.
      TraceLine outputs;
      out(outputs);
      TLLogMessage line("TLCall", LOG_LEVEL_INFO);
      line << "...returned " << rc << " [" << ErrorCodeName(rc) << "]";
      if (!outputs.empty())
        line << ", " << outputs.str();
      line << std::endl;
    }
    return rc;
  });
}

const size_t kStackEntry = 24;
const size_t kInfoStackedEntry = 28;

} // namespace

GenTLSrvLogged::~GenTLSrvLogged() = default;

// Call-line arguments (QZ_IN_<name>) and return-line outputs (QZ_OUT_<name>),
// each a chain of TraceLine calls.
#define QZ_INFO_ARGS .P("piType", piType).P("pBuffer", pBuffer).PS("piSize", piSize)
#define QZ_INFO_OUT .I(piType, pBuffer, piSize)

#define QZ_IN_GCGetInfo .C("iInfoCmd", iInfoCmd, L::TLInfo) QZ_INFO_ARGS
#define QZ_OUT_GCGetInfo QZ_INFO_OUT
#define QZ_IN_GCGetLastError .P("piErrorCode", piErrorCode).P("sErrText", sErrText).PS("piSize", piSize)
#define QZ_OUT_GCGetLastError .E("*piErrorCode", piErrorCode).T("*sErrText", sErrText, piSize)
#define QZ_IN_GCInitLib
#define QZ_OUT_GCInitLib
#define QZ_IN_GCCloseLib
#define QZ_OUT_GCCloseLib
#define QZ_IN_GCReadPort .P("hPort", hPort).X("iAddress", iAddress).P("pBuffer", pBuffer).PS("piSize", piSize)
#define QZ_OUT_GCReadPort .R("*pBuffer", pBuffer, piSize).S("*piSize", piSize)
#define QZ_IN_GCWritePort .P("hPort", hPort).X("iAddress", iAddress).R("*pBuffer", pBuffer, piSize).PS("piSize", piSize)
#define QZ_OUT_GCWritePort .S("*piSize", piSize)
#define QZ_IN_GCGetPortURL .P("hPort", hPort).P("sURL", sURL).PS("piSize", piSize)
#define QZ_OUT_GCGetPortURL .T("*sURL", sURL, piSize)
#define QZ_IN_GCGetPortInfo .P("hPort", hPort).C("iInfoCmd", iInfoCmd, L::PortInfo) QZ_INFO_ARGS
#define QZ_OUT_GCGetPortInfo QZ_INFO_OUT
#define QZ_IN_GCRegisterEvent .P("hEventSrc", hEventSrc).C("iEventID", iEventID, L::EventType).P("phEvent", phEvent)
#define QZ_OUT_GCRegisterEvent .H("*phEvent", phEvent)
#define QZ_IN_GCUnregisterEvent .P("hEventSrc", hEventSrc).C("iEventID", iEventID, L::EventType)
#define QZ_OUT_GCUnregisterEvent
#define QZ_IN_EventGetData .P("hEvent", hEvent).P("pBuffer", pBuffer).PS("piSize", piSize).D("iTimeout", iTimeout)
#define QZ_OUT_EventGetData .M("*pBuffer", pBuffer, piSize).S("*piSize", piSize)
#define QZ_IN_EventGetDataInfo \
  .P("hEvent", hEvent).M("*pInBuffer", pInBuffer, &iInSize).D("iInSize", iInSize) \
      .C("iInfoCmd", iInfoCmd, L::EventDataInfo).P("piType", piType).P("pBuffer", pOutBuffer).PS("piSize", piOutSize)
#define QZ_OUT_EventGetDataInfo .I(piType, pOutBuffer, piOutSize)
#define QZ_IN_EventGetInfo .P("hEvent", hEvent).C("iInfoCmd", iInfoCmd, L::EventInfo) QZ_INFO_ARGS
#define QZ_OUT_EventGetInfo QZ_INFO_OUT
#define QZ_IN_EventFlush .P("hEvent", hEvent)
#define QZ_OUT_EventFlush
#define QZ_IN_EventKill .P("hEvent", hEvent)
#define QZ_OUT_EventKill
#define QZ_IN_TLOpen .P("phTL", phTL)
#define QZ_OUT_TLOpen .H("*phTL", phTL)
#define QZ_IN_TLClose .P("hTL", hTL)
#define QZ_OUT_TLClose
#define QZ_IN_TLGetInfo .P("hTL", hTL).C("iInfoCmd", iInfoCmd, L::TLInfo) QZ_INFO_ARGS
#define QZ_OUT_TLGetInfo QZ_INFO_OUT
#define QZ_IN_TLGetNumInterfaces .P("hTL", hTL).P("piNumIfaces", piNumIfaces)
#define QZ_OUT_TLGetNumInterfaces .N("*piNumIfaces", piNumIfaces)
#define QZ_IN_TLGetInterfaceID .P("hTL", hTL).D("iIndex", iIndex).P("sInterfaceID", sID).PS("piSize", piSize)
#define QZ_OUT_TLGetInterfaceID .T("*sInterfaceID", sID, piSize).S("*piSize", piSize)
#define QZ_IN_TLGetInterfaceInfo .P("hTL", hTL).C("iInfoCmd", iInfoCmd, L::InterfaceInfo) QZ_INFO_ARGS
#define QZ_OUT_TLGetInterfaceInfo QZ_INFO_OUT
#define QZ_IN_TLOpenInterface .P("hTL", hTL).TIn("*sIfaceID", sIfaceID).P("phIface", phIface)
#define QZ_OUT_TLOpenInterface .H("*phIface", phIface)
#define QZ_IN_TLUpdateInterfaceList .P("hTL", hTL).P("pbChanged", pbChanged).D("iTimeout", iTimeout)
#define QZ_OUT_TLUpdateInterfaceList .F("pbChanged", pbChanged)
#define QZ_IN_IFClose .P("hIface", hIface)
#define QZ_OUT_IFClose
#define QZ_IN_IFGetInfo .P("hIface", hIface).C("iInfoCmd", iInfoCmd, L::InterfaceInfo) QZ_INFO_ARGS
#define QZ_OUT_IFGetInfo QZ_INFO_OUT
#define QZ_IN_IFGetNumDevices .P("hIface", hIface).P("piNumDevices", piNumDevices)
#define QZ_OUT_IFGetNumDevices .N("*piNumDevices", piNumDevices)
#define QZ_IN_IFGetDeviceID .P("hIface", hIface).D("iIndex", iIndex).P("sIDeviceID", sIDeviceID).PS("piSize", piSize)
#define QZ_OUT_IFGetDeviceID .T("*sIDeviceID", sIDeviceID, piSize).S("*piSize", piSize)
#define QZ_IN_IFUpdateDeviceList .P("hIface", hIface).P("pbChanged", pbChanged).D("iTimeout", iTimeout)
#define QZ_OUT_IFUpdateDeviceList .F("pbChanged", pbChanged)
#define QZ_IN_IFGetDeviceInfo .P("hIface", hIface).C("iInfoCmd", iInfoCmd, L::DeviceInfo) QZ_INFO_ARGS
#define QZ_OUT_IFGetDeviceInfo QZ_INFO_OUT
#define QZ_IN_IFOpenDevice \
  .P("hIface", hIface).TIn("*sDeviceID", sDeviceID).C("iOpenFlag", iOpenFlag, L::DeviceAccess).P("phDevice", phDevice)
#define QZ_OUT_IFOpenDevice .H("*phDevice", phDevice)
#define QZ_IN_DevGetPort .P("hDevice", hDevice).P("phRemoteDevice", phRemoteDevice)
#define QZ_OUT_DevGetPort .H("*phRemoteDevice", phRemoteDevice)
#define QZ_IN_DevGetNumDataStreams .P("hDevice", hDevice).P("piNumDataStreams", piNumDataStreams)
#define QZ_OUT_DevGetNumDataStreams .N("*piNumDataStreams", piNumDataStreams)
#define QZ_IN_DevGetDataStreamID \
  .P("hDevice", hDevice).D("iIndex", iIndex).P("sDataStreamID", sDataStreamID).PS("piSize", piSize)
#define QZ_OUT_DevGetDataStreamID .T("*sDataStreamID", sDataStreamID, piSize).S("*piSize", piSize)
#define QZ_IN_DevOpenDataStream .P("hDevice", hDevice).TIn("*sDataStreamID", sDataStreamID).P("phDataStream", phDataStream)
#define QZ_OUT_DevOpenDataStream .H("*phDataStream", phDataStream)
#define QZ_IN_DevGetInfo .P("hDevice", hDevice).C("iInfoCmd", iInfoCmd, L::DeviceInfo) QZ_INFO_ARGS
#define QZ_OUT_DevGetInfo QZ_INFO_OUT
#define QZ_IN_DevClose .P("hDevice", hDevice)
#define QZ_OUT_DevClose
#define QZ_IN_DSAnnounceBuffer \
  .P("hDataStream", hDataStream).P("pBuffer", pBuffer).D("iSize", iSize).P("pPrivate", pPrivate).P("phBuffer", phBuffer)
#define QZ_OUT_DSAnnounceBuffer .H("*phBuffer", phBuffer)
#define QZ_IN_DSAllocAndAnnounceBuffer \
  .P("hDataStream", hDataStream).D("iSize", iSize).P("pPrivate", pPrivate).P("phBuffer", phBuffer)
#define QZ_OUT_DSAllocAndAnnounceBuffer .H("*phBuffer", phBuffer)
#define QZ_IN_DSFlushQueue .P("hDataStream", hDataStream).C("iOperation", iOperation, L::AcqQueue)
#define QZ_OUT_DSFlushQueue
#define QZ_IN_DSStartAcquisition \
  .P("hDataStream", hDataStream).C("iStartFlags", iStartFlags, L::AcqStartFlags).D("iNumToAcquire", iNumToAcquire)
#define QZ_OUT_DSStartAcquisition
#define QZ_IN_DSStopAcquisition .P("hDataStream", hDataStream).C("iStopFlags", iStopFlags, L::AcqStopFlags)
#define QZ_OUT_DSStopAcquisition
#define QZ_IN_DSGetInfo .P("hDataStream", hDataStream).C("iInfoCmd", iInfoCmd, L::StreamInfo) QZ_INFO_ARGS
#define QZ_OUT_DSGetInfo QZ_INFO_OUT
#define QZ_IN_DSGetBufferID .P("hDataStream", hDataStream).D("iIndex", iIndex).P("phBuffer", phBuffer)
#define QZ_OUT_DSGetBufferID .H("*phBuffer", phBuffer)
#define QZ_IN_DSClose .P("hDataStream", hDataStream)
#define QZ_OUT_DSClose
#define QZ_IN_DSRevokeBuffer \
  .P("hDataStream", hDataStream).P("hBuffer", hBuffer).P("pBuffer", pBuffer).P("pPrivate", pPrivate)
#define QZ_OUT_DSRevokeBuffer .H("*pBuffer", pBuffer).H("*pPrivate", pPrivate)
#define QZ_IN_DSQueueBuffer .P("hDataStream", hDataStream).P("hBuffer", hBuffer)
#define QZ_OUT_DSQueueBuffer
#define QZ_IN_DSGetBufferInfo \
  .P("hDataStream", hDataStream).P("hBuffer", hBuffer).C("iInfoCmd", iInfoCmd, L::BufferInfo) QZ_INFO_ARGS
#define QZ_OUT_DSGetBufferInfo QZ_INFO_OUT
#define QZ_IN_GCGetNumPortURLs .P("hPort", hPort).P("piNumURLs", piNumURLs)
#define QZ_OUT_GCGetNumPortURLs .N("*piNumURLs", piNumURLs)
#define QZ_IN_GCGetPortURLInfo \
  .P("hPort", hPort).D("iURLIndex", iURLIndex).C("iInfoCmd", iInfoCmd, L::UrlInfo) QZ_INFO_ARGS
#define QZ_OUT_GCGetPortURLInfo QZ_INFO_OUT
#define QZ_IN_GCReadPortStacked .P("hPort", hPort).P("pEntries", pEntries).S("*piNumEntries", piNumEntries)
#define QZ_OUT_GCReadPortStacked \
  .Entries("*pEntries", pEntries, piNumEntries, kStackEntry).S("*piNumEntries", piNumEntries)
#define QZ_IN_GCWritePortStacked \
  .P("hPort", hPort).Entries("*pEntries", pEntries, piNumEntries, kStackEntry).S("*piNumEntries", piNumEntries)
#define QZ_OUT_GCWritePortStacked .S("*piNumEntries", piNumEntries)
#define QZ_IN_DSGetBufferChunkData \
  .P("hDataStream", hDataStream).P("hBuffer", hBuffer).P("pChunkData", pChunkData).P("piNumChunks", piNumChunks)
#define QZ_OUT_DSGetBufferChunkData \
  .Entries("*pChunkData", pChunkData, piNumChunks, sizeof(SINGLE_CHUNK_DATA)).S("*piNumChunks", piNumChunks)
#define QZ_IN_IFGetParentTL .P("hIface", hIface).P("phSystem", phSystem)
#define QZ_OUT_IFGetParentTL .H("*phSystem", phSystem)
#define QZ_IN_DevGetParentIF .P("hDevice", hDevice).P("phIface", phIface)
#define QZ_OUT_DevGetParentIF .H("*phIface", phIface)
#define QZ_IN_DSGetParentDev .P("hDataStream", hDataStream).P("phDevice", phDevice)
#define QZ_OUT_DSGetParentDev .H("*phDevice", phDevice)
#define QZ_IN_DSGetNumBufferParts .P("hDataStream", hDataStream).P("hBuffer", hBuffer).P("piNumParts", piNumParts)
#define QZ_OUT_DSGetNumBufferParts .N("*piNumParts", piNumParts)
#define QZ_IN_DSGetBufferPartInfo \
  .P("hDataStream", hDataStream).P("hBuffer", hBuffer).D("iPartIndex", iPartIndex) \
      .C("iInfoCmd", iInfoCmd, L::BufferPartInfo) QZ_INFO_ARGS
#define QZ_OUT_DSGetBufferPartInfo QZ_INFO_OUT
#define QZ_IN_DSAnnounceCompositeBuffer \
  .P("hDataStream", hDataStream).D("iNumSegments", iNumSegments) \
      .Entries("*ppSegments", ppSegments, &iNumSegments, 8).Entries("*piSizes", piSizes, &iNumSegments, 8) \
      .P("pPrivate", pPrivate).P("phBuffer", phBuffer)
#define QZ_OUT_DSAnnounceCompositeBuffer .H("*phBuffer", phBuffer)
#define QZ_IN_DSGetBufferInfoStacked \
  .P("hDataStream", hDataStream).P("hBuffer", hBuffer) \
      .Entries("*pInfoStacked", pInfoStacked, &iNumInfos, kInfoStackedEntry).D("iNumInfos", iNumInfos)
#define QZ_OUT_DSGetBufferInfoStacked .Entries("*pInfoStacked", pInfoStacked, &iNumInfos, kInfoStackedEntry)
#define QZ_IN_DSGetBufferPartInfoStacked QZ_IN_DSGetBufferInfoStacked
#define QZ_OUT_DSGetBufferPartInfoStacked QZ_OUT_DSGetBufferInfoStacked
#define QZ_IN_DSGetNumFlows .P("hDataStream", hDataStream).P("piNumFlows", piNumFlows)
#define QZ_OUT_DSGetNumFlows .N("*piNumFlows", piNumFlows)
#define QZ_IN_DSGetFlowInfo \
  .P("hDataStream", hDataStream).D("iFlowIndex", iFlowIndex).C("iInfoCmd", iInfoCmd, L::FlowInfo) QZ_INFO_ARGS
#define QZ_OUT_DSGetFlowInfo QZ_INFO_OUT
#define QZ_IN_DSGetNumBufferSegments \
  .P("hDataStream", hDataStream).P("hBuffer", hBuffer).P("piNumSegments", piNumSegments)
#define QZ_OUT_DSGetNumBufferSegments .N("*piNumSegments", piNumSegments)
#define QZ_IN_DSGetBufferSegmentInfo \
  .P("hDataStream", hDataStream).P("hBuffer", hBuffer).D("iSegmentIndex", iSegmentIndex) \
      .C("iInfoCmd", iInfoCmd, L::SegmentInfo) QZ_INFO_ARGS
#define QZ_OUT_DSGetBufferSegmentInfo QZ_INFO_OUT

#define QZ_GENTL_TRACED_OPERATION(name, params, args) \
  GC_ERROR GenTLSrvLogged::name params \
  { \
    return Traced( \
        #name, [&](TraceLine & line) { (void)line QZ_IN_##name; }, [&] { return m_direct->name args; }, \
        [&](TraceLine & line) { (void)line QZ_OUT_##name; }); \
  }
QZ_GENTL_FUNCTIONS(QZ_GENTL_TRACED_OPERATION)
#undef QZ_GENTL_TRACED_OPERATION

} // namespace GenTLCore
