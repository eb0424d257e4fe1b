// The test producer: a branding, a library with the five hooks and the modules
// of test_modules.cpp, whose discoveries the tests script (fake_discovery.h).
// Each device's data stream runs over a fake acquisition engine
// (fake_stream_engine.h).
#include "fake_discovery.h"
#include "test_modules.h"

#include <gentlcore/service/bootstrap.h>
#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/library.h>

namespace GenTLCore {
namespace test_producer {
namespace {

// Twenty bytes is the length of a SHA-1 digest. The value is not computed from the XML; the fill
// byte only tells the modules apart.
std::vector<uint8_t> Digest(uint8_t fill) { return std::vector<uint8_t>(20, fill); }

// Fixed answers that the tests compare with literal texts, so a changed value here needs the
// matching change there. The prefix "qz", for instance, reappears in "qz_STM0_cam".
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
  // Devices are published under their discovery IDs.
  std::string GetDeviceModuleId(const std::string& id, const std::string&, const std::string&) const override
  {
    return id;
  }
  uint64_t GetDefaultUpdateTimeout() const override { return 1000; }
  std::string GetSystemXml() const override { return "<RegisterDescription ModelName=\"TestSystem\"/>"; }
  std::string GetInterfaceXml() const override { return "<RegisterDescription ModelName=\"TestInterface\"/>"; }
  std::string GetDeviceXml() const override { return "<RegisterDescription ModelName=\"TestDevice\"/>"; }
  std::string GetRemoteDeviceXml() const override { return "<RegisterDescription ModelName=\"TestRemote\"/>"; }
  std::string GetStreamXml() const override { return "<RegisterDescription ModelName=\"TestStream\"/>"; }
  std::string GetStreamXmlFileName() const override { return "TestStream.xml"; }
  uint32_t GetXmlFileVersionMajor() const override { return 1; }
  uint32_t GetXmlFileVersionMinor() const override { return 2; }
  uint32_t GetXmlFileVersionSubMinor() const override { return 3; }
  std::vector<uint8_t> GetSystemXmlSha1() const override { return Digest(0x11); }
  std::vector<uint8_t> GetInterfaceXmlSha1() const override { return Digest(0x22); }
  // Because of the empty vector, a query for URL_INFO_FILE_SHA1_HASH on the device port answers
  // GC_ERR_NOT_AVAILABLE.
  std::vector<uint8_t> GetDeviceXmlSha1() const override { return {}; } // none published
  std::vector<uint8_t> GetRemoteDeviceXmlSha1() const override { return Digest(0x44); }
  std::string GetSystemXmlFileName() const override { return "TestSystem.xml"; }
  std::string GetInterfaceXmlFileName() const override { return "TestInterface.xml"; }
  std::string GetDeviceXmlFileName() const override { return "TestDevice.xml"; }
  std::string GetRemoteDeviceXmlFileName() const override { return "TestRemote.xml"; }
  // Splits a probe ID into key and value: "@serial@SN-A" gives "serial" and "SN-A".
  char GetProbeIdMarker() const override { return '@'; }
  std::vector<std::string> GetDeviceProbeKeys(bool forInterfaceOpen) const override
  {
    // "serial" is offered only when the open goes through an interface. A key that is not listed,
    // as in "@colour@red", never reaches DirectProbeDevice; a full discovery runs instead.
    return forInterfaceOpen ? std::vector<std::string>{"serial"} : std::vector<std::string>{};
  }
  // The keys listed here and for streams must be ones that the MatchesProbe of the tags in
  // test_modules.cpp understands, or the probe finds nothing.
  std::vector<std::string> GetInterfaceProbeKeys() const override { return {"name"}; }
  std::vector<std::string> GetStreamProbeKeys() const override { return {"number"}; }
};

class TestLibrary : public GenTLLibrary
{
protected:
  bool RequiresExclusiveAccess() override { return false; }
  bool InitTLSpecific() override
  {
    // Runs with each TL-specific initialization, so a test should set its scripts after that and
    // not count on earlier ones.
    ResetFakes();
    return true;
  }
  bool DeinitTLSpecific() override { return true; }
  void OnInitLib() override {}
  HandlePtr<GenTLSystem> CreateSystem() override { return CreateTestSystem(); }
};

HandlePtr<GenTLBranding> CreateBranding() { return HandlePtr<GenTLBranding>(new TestBranding); }
HandlePtr<GenTLLibrary> CreateLibrary() { return HandlePtr<GenTLLibrary>(new TestLibrary); }

// Hands over function pointers only; neither the branding nor the library is created here.
ProducerFactory Factories()
{
  ProducerFactory f;
  f.createBranding = &CreateBranding;
  f.createLibrary = &CreateLibrary;
  return f;
}

// Constructed during static initialization, when the producer is loaded. Nothing refers to it by
// name: its constructor is what passes the factories to the framework. The branding's kVendor and
// kModel are constant-initialized, so they are valid however early it is created.
const ProducerBootstrap g_bootstrap(Factories());

} // namespace
} // namespace test_producer
} // namespace GenTLCore
