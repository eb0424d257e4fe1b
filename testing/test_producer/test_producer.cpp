// The test producer: a branding, a library with the five hooks, and a system
// with one interface "if0" that has one device "dev0" with one data stream
// over a fake acquisition engine (fake_stream_engine.h). The system also offers
// an EVENT_ERROR event object for the registration tests. Some hooks fail on
// purpose so that the tests can see how failures reach the consumer.
#include "fake_stream_engine.h"

#include <gentlcore/bootstrap.h>
#include <gentlcore/branding.h>
#include <gentlcore/event.h>
#include <gentlcore/info_output.h>
#include <gentlcore/interface.h>
#include <gentlcore/library.h>
#include <gentlcore/local_device.h>
#include <gentlcore/module_ids.h>
#include <gentlcore/system.h>
#include <gentlcore/tls_control.h>

#include <cstring>
#include <new>
#include <stdexcept>

namespace GenTLCore {
namespace test_producer {
namespace {

const char* const kVendor = "Test vendor";
const char* const kModel = "Test producer";

class TestBranding : public DefaultBranding
{
public:
  std::string GetTLType() const override { return TLTypeCustomName; }
  std::string GetCallTraceEnvVarName() const override { return "QZ_DEPTH_ENGINE_LOGGING"; }
  std::string GetLogLevelEnvVarName() const override { return "QZ_DEPTH_ENGINE_LEVEL"; }
  std::string GetVendorName() const override { return kVendor; }
  std::string GetModelName() const override { return kModel; }
  std::string GetVersion() const override { return "1.0"; }
  std::string GetModuleIdPrefix() const override { return "qz"; }
  bool AllowsBufferChangesDuringAcquisition() const override { return true; }
};

class TestEvent : public GenTLEvent
{
public:
  std::string GetID() override { return MakeEventModuleId(GetEventType()); }
  EVENT_TYPE GetEventType() const override { return GenTL::EVENT_ERROR; }
};

class TestDevice : public GenTLLocalDevice
{
public:
  std::string GetID() override { return MakeDeviceModuleId("dev0", kVendor, kModel); }

  GC_ERROR GetNumDataStreams(uint32_t* piNumDataStreams) override
  {
    if (!piNumDataStreams)
      return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetNumDataStreams: invalid output pointer");
    *piNumDataStreams = 1;
    return GenTL::GC_ERR_SUCCESS;
  }
  GC_ERROR GetDataStreamID(uint32_t iIndex, char* sDataStreamID, size_t* piSize) override
  {
    if (iIndex != 0)
      return RecordError(GenTL::GC_ERR_INVALID_INDEX, "GetDataStreamID: invalid stream index");
    return WriteString(sDataStreamID, piSize, Stream()->GetID());
  }
  GC_ERROR StmOpen(const char* sDataStreamID, HandlePtr<GenTLDataStream>& out) override
  {
    if (!sDataStreamID || Stream()->GetID() != sDataStreamID)
      return RecordError(GenTL::GC_ERR_INVALID_ID, "StmOpen: unknown stream ID");
    out = Stream();
    return GenTL::GC_ERR_SUCCESS;
  }

private:
  HandlePtr<GenTLDataStream> Stream()
  {
    ScopedLock<RecursiveMutex> lock(GetMutex());
    if (!m_stream)
      m_stream = CreateFakeStream(MakeStreamModuleId("dev0", "0"));
    return m_stream;
  }

  HandlePtr<GenTLDataStream> m_stream;
};

class TestInterface : public GenTLInterface
{
public:
  std::string GetID() override { return MakeInterfaceModuleId("if0"); }

  GC_ERROR DevOpen(const char* id, DEVICE_ACCESS_FLAGS, HandlePtr<GenTLLocalDevice>& out) override
  {
    if (!id || std::strcmp(id, "dev0") != 0)
      return RecordError(GenTL::GC_ERR_INVALID_ID, "DevOpen: unknown device ID");
    if (!m_device)
      m_device = HandlePtr<GenTLLocalDevice>(new TestDevice);
    out = m_device;
    return GenTL::GC_ERR_SUCCESS;
  }

  // Hooks that throw, to show that no exception leaves an exported function.
  GC_ERROR GetNumDevices(uint32_t*) override { throw std::bad_alloc(); }
  GC_ERROR GetDeviceID(uint32_t, char*, size_t*) override { throw std::runtime_error("device list broken"); }

private:
  HandlePtr<GenTLLocalDevice> m_device;
};

class TestSystem : public GenTLSystem
{
public:
  std::string GetID() override { return MakeSystemModuleId(true); }
  std::string GetHandleName() override { return MakeSystemModuleId(false); }

  GC_ERROR GetTLInfo(TL_INFO_CMD cmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) override
  {
    ScopedLock<RecursiveMutex> lock(GetMutex());
    switch (cmd) {
    case GenTL::TL_INFO_ID: return WriteInfoString(piType, pBuffer, piSize, GetID());
    case GenTL::TL_INFO_VENDOR: return WriteInfoString(piType, pBuffer, piSize, kVendor);
    case GenTL::TL_INFO_MODEL: return WriteInfoString(piType, pBuffer, piSize, kModel);
    case GenTL::TL_INFO_GENTL_VER_MAJOR: return WriteInfoUInt32(piType, pBuffer, piSize, GenTLMajorVersion);
    default: return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetTLInfo: unknown info command");
    }
  }

  GC_ERROR ItfOpen(const char* id, HandlePtr<GenTLInterface>& out) override
  {
    if (!id || std::strcmp(id, "if0") != 0)
      return RecordError(GenTL::GC_ERR_INVALID_ID, "ItfOpen: unknown interface ID");
    if (!m_interface) {
      m_interface = HandlePtr<GenTLInterface>(new TestInterface);
      m_interface->InitializeOnce();
    }
    out = m_interface;
    return GenTL::GC_ERR_SUCCESS;
  }

protected:
  void Initialize() override
  {
    AddEvent(HandlePtr<GenTLEvent>(new TestEvent));
    MarkEventsReady();
  }

private:
  HandlePtr<GenTLInterface> m_interface;
};

class TestLibrary : public GenTLLibrary
{
protected:
  bool RequiresExclusiveAccess() override { return false; }
  bool InitTLSpecific() override { return true; }
  bool DeinitTLSpecific() override { return true; }
  void OnInitLib() override {}
  HandlePtr<GenTLSystem> CreateSystem() override { return HandlePtr<GenTLSystem>(new TestSystem); }
};

HandlePtr<GenTLBranding> CreateBranding() { return HandlePtr<GenTLBranding>(new TestBranding); }
HandlePtr<GenTLLibrary> CreateLibrary() { return HandlePtr<GenTLLibrary>(new TestLibrary); }

ProducerFactory Factories()
{
  ProducerFactory f;
  f.createBranding = &CreateBranding;
  f.createLibrary = &CreateLibrary;
  return f;
}

const ProducerBootstrap g_bootstrap(Factories());

} // namespace
} // namespace test_producer
} // namespace GenTLCore
