// The simulated camera producer: its branding (identity from the configuration),
// its library (configuration and cameras made at every GCInitLib) and its
// load-time bootstrap.
#include "call_log.h"
#include "camera_model.h"
#include "simcam_config.h"
#include "simcam_modules.h"
#include "sim_stream.h"

#include <gentlcore/service/bootstrap.h>
#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/library.h>
#include <gentlcore/os/log.h>

namespace simcam {
namespace {

// Opens the RegisterDescription element and leaves it open; ModuleXml has to close it. The four
// module documents share this head, GUIDs included.
const char* const kModuleXml =
  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
  "<RegisterDescription ModelName=\"SimCam\" VendorName=\"SimCam\" StandardNameSpace=\"None\" "
  "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
  "MinorVersion=\"0\" SubMinorVersion=\"0\" ProductGuid=\"5a1c0000-0000-4000-8000-000000000010\" "
  "VersionGuid=\"5a1c0000-0000-4000-8000-000000000011\" xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n";

// A module document with one string register of the module's register map
// and, when `resends`, the stream's "MaxResendsPerPacket".
std::string ModuleXml(const std::string& port, const std::string& feature, uint64_t address, uint64_t length,
                      bool resends = false)
{
  // An unsigned 4-byte little-endian register. This node and its entry in the Root category both
  // depend on `resends`, since a pFeature without its node would name something the document
  // lacks.
  const std::string resendNode =
    resends ? "  <IntReg Name=\"MaxResendsPerPacket\" NameSpace=\"Custom\">\n    <Address>" +
                std::to_string(kMaxResendsAddress) +
                "</Address>\n    <Length>4</Length>\n    <AccessMode>RW</AccessMode>\n    <pPort>" + port +
                "</pPort>\n    <Sign>Unsigned</Sign>\n    <Endianess>LittleEndian</Endianess>\n  </IntReg>\n"
            : std::string();
  // The register's pPort and the Port node at the end take the same `port`, or the register would
  // refer to a port that does not exist. Numbers are written in decimal: the system's address
  // 0x400 becomes 1024.
  return std::string(kModuleXml) + "  <Category Name=\"Root\" NameSpace=\"Standard\">\n    <pFeature>" + feature +
         "</pFeature>\n" + (resends ? "    <pFeature>MaxResendsPerPacket</pFeature>\n" : "") +
         "  </Category>\n  <StringReg Name=\"" + feature + "\" NameSpace=\"Standard\">\n    <Address>" +
         std::to_string(address) + "</Address>\n    <Length>" + std::to_string(length) +
         "</Length>\n    <AccessMode>RO</AccessMode>\n    <pPort>" + port + "</pPort>\n  </StringReg>\n" + resendNode +
         "  <Port Name=\"" + port + "\" NameSpace=\"Standard\"/>\n</RegisterDescription>\n";
}

// Identity and display names are read from the current configuration at each call, so they follow
// the last SetCurrentConfig. They are returned by value, since the shared_ptr from CurrentConfig
// lives no longer than the call.
class SimBranding : public GenTLCore::DefaultBranding
{
public:
  std::string GetTLType() const override { return CurrentConfig()->tlType; }
  bool SupportsMultiPart() const override { return true; }
  uint32_t GetInterfaceTLVersionMajor() const override { return 1; }
  uint32_t GetInterfaceTLVersionMinor() const override { return 6; }
  std::string GetCallTraceEnvVarName() const override { return "QZ_SIMCAM_LOGGING"; }
  std::string GetLogLevelEnvVarName() const override { return "QZ_SIMCAM_LEVEL"; }
  std::string GetVendorName() const override { return CurrentConfig()->vendor; }
  std::string GetModelName() const override { return CurrentConfig()->model; }
  std::string GetVersion() const override { return CurrentConfig()->version; }
  std::string GetModuleIdPrefix() const override { return "simcam"; }
  std::string GetDeviceModuleId(const std::string& id, const std::string&, const std::string&) const override
  {
    return id;
  }
  std::string GetStreamModuleId(const std::string& deviceId, const std::string& number) const override
  {
    // Camera "simcam0" with number "0" gives "simcam0_stream0".
    return deviceId + "_stream" + number;
  }
  std::string GetTLDisplayName() const override { return CurrentConfig()->displayName; }
  std::string GetInterfaceDisplayName(const std::string& id, const std::string&) const override
  {
    const std::shared_ptr<const ProducerSpec> config = CurrentConfig();
    for (const InterfaceSpec& i : config->interfaces)
      if (i.id == id)
        return i.displayName;
    return std::string();
  }
  std::string GetDeviceDisplayName(const std::string& id, const std::string&, const std::string&) const override
  {
    const std::shared_ptr<const ProducerSpec> config = CurrentConfig();
    const CameraSpec* camera = config->FindCamera(id);
    return camera ? camera->displayName : std::string();
  }
  uint64_t GetDefaultUpdateTimeout() const override { return 1000; }
  uint32_t GetDefaultAuxiliaryBufferCount() const override { return 2; }
  std::string GetSystemXml() const override { return ModuleXml("TLPort", "TLVendorName", 0x400, 32); }
  std::string GetInterfaceXml() const override { return ModuleXml("InterfacePort", "InterfaceID", 0x0, 128); }
  std::string GetDeviceXml() const override { return ModuleXml("DevicePort", "DeviceID", 0x0, 128); }
  // The one document that may carry MaxResendsPerPacket; StreamsHaveResends is asked anew at each
  // call.
  std::string GetStreamXml() const override { return ModuleXml("StreamPort", "StreamID", 0x0, 64, StreamsHaveResends()); }
  std::string GetSystemXmlFileName() const override { return "SimCamSystem.xml"; }
  std::string GetInterfaceXmlFileName() const override { return "SimCamInterface.xml"; }
  std::string GetDeviceXmlFileName() const override { return "SimCamDevice.xml"; }
  std::string GetStreamXmlFileName() const override { return "SimCamStream.xml"; }
  uint32_t GetXmlFileVersionMajor() const override { return 1; }
  char GetProbeIdMarker() const override { return '@'; }
  std::vector<std::string> GetDeviceProbeKeys(bool forInterfaceOpen) const override
  {
    // SimInterface::DirectProbeDevice and SimDeviceTag::MatchesProbe both compare with this key,
    // so a further key needs support in both.
    return forInterfaceOpen ? std::vector<std::string>{"serial"} : std::vector<std::string>{};
  }
  std::vector<uint8_t> GetSystemXmlSha1() const override { return {}; }
  std::vector<uint8_t> GetInterfaceXmlSha1() const override { return {}; }
  std::vector<uint8_t> GetDeviceXmlSha1() const override { return {}; }
  std::vector<uint8_t> GetStreamXmlSha1() const override { return {}; }
  std::vector<uint8_t> GetRemoteDeviceXmlSha1() const override { return {}; }
};

class SimLibrary : public GenTLCore::GenTLLibrary
{
protected:
  bool RequiresExclusiveAccess() override { return false; }
  bool InitTLSpecific() override
  {
    try {
      const ProducerSpec spec = LoadConfig();
      // Only the function name counts here: an entry for GCInitLib fails the initialization
      // whatever its code, after or times. Cameras and configuration have not been touched yet, so
      // the ones in place stay.
      for (const FaultSpec& f : spec.faults)
        if (f.function == "GCInitLib")
          return false;
      // The models come before the configuration, so that a throw from ResetCameras leaves the old
      // configuration current and a reader of the new one does not look up cameras that have no
      // model yet.
      ResetCameras(spec);
      SetCurrentConfig(spec);
      ArmFaults(spec);
      return true;
    } catch (const std::exception& e) {
      // The caller gets only false, so the log is where the text of a configuration error can be
      // read.
      QZ_TL_LOG("Library", GenTLCore::LOG_LEVEL_ERROR, e.what());
      return false;
    }
  }
  bool DeinitTLSpecific() override
  {
    // Devices and tags hold their own shared_ptr, so a model lives on until the last of them lets
    // go. The current configuration is not cleared here, which lets SimBranding go on answering.
    ClearCameras();
    return true;
  }
  void OnInitLib() override {}
  GenTLCore::HandlePtr<GenTLCore::GenTLSystem> CreateSystem() override { return CreateSimSystem(); }
};

GenTLCore::HandlePtr<GenTLCore::GenTLBranding> CreateBranding()
{
  return GenTLCore::HandlePtr<GenTLCore::GenTLBranding>(new SimBranding);
}
GenTLCore::HandlePtr<GenTLCore::GenTLLibrary> CreateLibrary()
{
  return GenTLCore::HandlePtr<GenTLCore::GenTLLibrary>(new SimLibrary);
}

GenTLCore::ProducerFactory Factories()
{
  GenTLCore::ProducerFactory f;
  f.createBranding = &CreateBranding;
  f.createLibrary = &CreateLibrary;
  return f;
}

// Constructed while the shared library is being loaded. Factories hands over function pointers
// only; the configuration is read later, in InitTLSpecific, so QZ_SIMCAM_CONFIG can still be set
// between loading and GCInitLib. The order of initialization against globals of other source files
// is not fixed, so Factories must not depend on them.
const GenTLCore::ProducerBootstrap g_bootstrap(Factories());

} // namespace
} // namespace simcam
