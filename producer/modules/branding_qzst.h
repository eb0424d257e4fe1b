// The producer's identity: names, versions, switches and module documents.
#pragma once

#include <gentlcore/modules/branding.h>

#include <GenTL/GenTL.h>

namespace GenTLCore {
namespace qz_depth_engine {

// Overrides the hooks of DefaultBranding with fixed answers, given inline where a literal or an
// argument is enough and in the source file where a document, the version text or the matcher is
// needed. The class adds no data members, so its answers do not depend on the instance.
class GenTLBrandingQZST : public DefaultBranding
{
public:
  ~GenTLBrandingQZST() override = default;

  std::string GetTLType() const override { return TLTypeGEVName; }
  int32_t GetReserved3() const override { return 2; }
  int32_t GetReserved4() const override { return 2; }
  bool SupportsMultiPart() const override { return true; }
  bool SupportsFlows() const override { return false; }
  bool SyncStreamEngineWithTL() const override { return false; }
  bool HasDeviceEventEngineControl() const override { return false; }
  // Major and minor together state interface version 1.6; change them as a pair.
  uint32_t GetInterfaceTLVersionMajor() const override { return 1; }
  uint32_t GetInterfaceTLVersionMinor() const override { return 6; }
  std::string GetCallTraceEnvVarName() const override { return "QZ_DEPTH_ENGINE_LOGGING"; }
  std::string GetLogLevelEnvVarName() const override { return "QZ_DEPTH_ENGINE_LEVEL"; }
  std::string GetVendorName() const override { return "Tarvello GmbH"; }
  std::string GetModelName() const override { return "qz_depth_engine"; }
  std::string GetVersion() const override;
  std::string GetModuleIdPrefix() const override { return "qz"; }
  // The id passes through unchanged, without the prefix from GetModuleIdPrefix: "test_1000" stays
  // "test_1000". The other two arguments play no part.
  std::string GetDeviceModuleId(const std::string& id, const std::string&, const std::string&) const override
  {
    return id;
  }
  // The number alone becomes the id, so streams with the same number get the same id whatever the
  // first argument is.
  std::string GetStreamModuleId(const std::string&, const std::string& number) const override { return number; }
  // "Depth Engine, " and the processor the matching runs on.
  std::string GetTLDisplayName() const override;
  std::string GetInterfaceDisplayName(const std::string&, const std::string& name) const override { return name; }
  // The user's name wins and the model is the fallback: "scene" with model "qz_test" gives
  // "scene", an empty user name gives "qz_test". If both are empty, so is the result.
  std::string GetDeviceDisplayName(const std::string&, const std::string& userName,
                                   const std::string& model) const override
  {
    return userName.empty() ? model : userName;
  }
  std::string GetLockFileName() const override { return "qz_depth_engine.lock"; }
  bool IsLenientParameterCheck() const override { return false; }
  bool CloseLibOnUnload() const override { return false; }
  bool AllowsBufferChangesDuringAcquisition() const override { return true; }
  bool AllowsStopWhenNotStarted() const override { return false; }
  // The cast wraps -1 to the largest 64-bit value, which GenTL uses for an infinite timeout.
  uint64_t GetDefaultUpdateTimeout() const override { return static_cast<uint64_t>(-1); }
  uint32_t GetDefaultAuxiliaryBufferCount() const override { return 0; }
  bool NotifyDataInfoSet() const override { return false; }
  std::string GetSystemXml() const override;
  std::string GetInterfaceXml() const override;
  std::string GetDeviceXml() const override;
  std::string GetStreamXml() const override;
  // Document, digest and file name of the remote device are all empty. The three belong together:
  // a document returned here would also need its digest and its name below.
  std::string GetRemoteDeviceXml() const override { return {}; }
  // The three version numbers, 1.0.0 together, are literals and not read from the documents, so
  // they do not follow an edit there.
  uint32_t GetXmlFileVersionMajor() const override { return 1; }
  uint32_t GetXmlFileVersionMinor() const override { return 0; }
  uint32_t GetXmlFileVersionSubMinor() const override { return 0; }
  std::vector<uint8_t> GetSystemXmlSha1() const override;
  std::vector<uint8_t> GetInterfaceXmlSha1() const override;
  std::vector<uint8_t> GetDeviceXmlSha1() const override;
  std::vector<uint8_t> GetStreamXmlSha1() const override;
  std::vector<uint8_t> GetRemoteDeviceXmlSha1() const override { return {}; }
  std::string GetSystemXmlFileName() const override;
  std::string GetInterfaceXmlFileName() const override;
  std::string GetDeviceXmlFileName() const override;
  std::string GetStreamXmlFileName() const override;
  std::string GetRemoteDeviceXmlFileName() const override { return {}; }
  std::string GetNumericIdPrefix() const override { return "Tarvello_depth_engine_Remotedevice_"; }
  // This is the null character, not the digit '0'.
  char GetProbeIdMarker() const override { return 0; }
  // No probe keys are named for devices, interfaces or streams; the flag makes no difference.
  std::vector<std::string> GetDeviceProbeKeys(bool) const override { return {}; }
  std::vector<std::string> GetInterfaceProbeKeys() const override { return {}; }
  std::vector<std::string> GetStreamProbeKeys() const override { return {}; }
};

} // namespace qz_depth_engine
} // namespace GenTLCore
