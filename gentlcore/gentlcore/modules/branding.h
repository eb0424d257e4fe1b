// The producer's identity and switches, and the neutral answers used while no
// producer has registered its branding.
#pragma once

#include <gentlcore/os/static_init.h>

#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore {

// All operations are const queries without side effects, answered from any
// thread and the same every time.
class GenTLBranding
{
public:
  virtual ~GenTLBranding() = default;

  virtual std::string GetTLType() const = 0;
  virtual int32_t GetReserved3() const = 0;
  virtual int32_t GetReserved4() const = 0;
  virtual bool SupportsMultiPart() const = 0;
  virtual bool SupportsFlows() const = 0;
  virtual bool SyncStreamEngineWithTL() const = 0;
  virtual bool HasDeviceEventEngineControl() const = 0;
  virtual uint32_t GetInterfaceTLVersionMajor() const = 0;
  virtual uint32_t GetInterfaceTLVersionMinor() const = 0;
  virtual std::string GetCallTraceEnvVarName() const = 0;
  virtual std::string GetLogLevelEnvVarName() const = 0;
  virtual std::string GetVendorName() const = 0;
  virtual std::string GetModelName() const = 0;
  virtual std::string GetVersion() const = 0;
  virtual std::string GetModuleIdPrefix() const = 0;
  virtual std::string GetDeviceModuleId(const std::string& deviceId, const std::string& vendor,
                                        const std::string& model) const = 0;
  virtual std::string GetStreamModuleId(const std::string& streamId, const std::string& number) const = 0;
  virtual std::string GetTLDisplayName() const = 0;
  virtual std::string GetInterfaceDisplayName(const std::string& interfaceId,
                                              const std::string& displayName) const = 0;
  virtual std::string GetDeviceDisplayName(const std::string& deviceId, const std::string& userName,
                                           const std::string& model) const = 0;
  virtual std::string GetLockFileName() const = 0;
  virtual bool IsLenientParameterCheck() const = 0;
  virtual bool CloseLibOnUnload() const = 0;
  virtual bool AllowsBufferChangesDuringAcquisition() const = 0;
  virtual bool AllowsStopWhenNotStarted() const = 0;
  virtual uint64_t GetDefaultUpdateTimeout() const = 0;
  virtual uint32_t GetDefaultAuxiliaryBufferCount() const = 0;
  virtual bool NotifyDataInfoSet() const = 0;
  virtual std::string GetSystemXml() const = 0;
  virtual std::string GetInterfaceXml() const = 0;
  virtual std::string GetDeviceXml() const = 0;
  virtual std::string GetStreamXml() const = 0;
  virtual std::string GetRemoteDeviceXml() const = 0;
  virtual uint32_t GetXmlFileVersionMajor() const = 0;
  virtual uint32_t GetXmlFileVersionMinor() const = 0;
  virtual uint32_t GetXmlFileVersionSubMinor() const = 0;
  virtual std::vector<uint8_t> GetSystemXmlSha1() const = 0;
  virtual std::vector<uint8_t> GetInterfaceXmlSha1() const = 0;
  virtual std::vector<uint8_t> GetDeviceXmlSha1() const = 0;
  virtual std::vector<uint8_t> GetStreamXmlSha1() const = 0;
  virtual std::vector<uint8_t> GetRemoteDeviceXmlSha1() const = 0;
  virtual std::string GetSystemXmlFileName() const = 0;
  virtual std::string GetInterfaceXmlFileName() const = 0;
  virtual std::string GetDeviceXmlFileName() const = 0;
  virtual std::string GetStreamXmlFileName() const = 0;
  virtual std::string GetRemoteDeviceXmlFileName() const = 0;
  virtual std::string GetNumericIdPrefix() const = 0;
  virtual char GetProbeIdMarker() const = 0;
  virtual std::vector<std::string> GetDeviceProbeKeys(bool forInterfaceOpen) const = 0;
  virtual std::vector<std::string> GetInterfaceProbeKeys() const = 0;
  virtual std::vector<std::string> GetStreamProbeKeys() const = 0;
};

// Every text empty, every number 0, every switch false, every digest twenty
// zero bytes, every key list empty. A producer may derive from it and answer
// only what it needs.
class DefaultBranding : public GenTLBranding
{
public:
  std::string GetTLType() const override { return {}; }
  int32_t GetReserved3() const override { return 0; }
  int32_t GetReserved4() const override { return 0; }
  bool SupportsMultiPart() const override { return false; }
  bool SupportsFlows() const override { return false; }
  bool SyncStreamEngineWithTL() const override { return false; }
  bool HasDeviceEventEngineControl() const override { return false; }
  uint32_t GetInterfaceTLVersionMajor() const override { return 0; }
  uint32_t GetInterfaceTLVersionMinor() const override { return 0; }
  std::string GetCallTraceEnvVarName() const override { return {}; }
  std::string GetLogLevelEnvVarName() const override { return {}; }
  std::string GetVendorName() const override { return {}; }
  std::string GetModelName() const override { return {}; }
  std::string GetVersion() const override { return {}; }
  std::string GetModuleIdPrefix() const override { return {}; }
  std::string GetDeviceModuleId(const std::string&, const std::string&, const std::string&) const override
  {
    return {};
  }
  std::string GetStreamModuleId(const std::string&, const std::string&) const override { return {}; }
  std::string GetTLDisplayName() const override { return {}; }
  std::string GetInterfaceDisplayName(const std::string&, const std::string&) const override { return {}; }
  std::string GetDeviceDisplayName(const std::string&, const std::string&, const std::string&) const override
  {
    return {};
  }
  std::string GetLockFileName() const override { return {}; }
  bool IsLenientParameterCheck() const override { return false; }
  bool CloseLibOnUnload() const override { return false; }
  bool AllowsBufferChangesDuringAcquisition() const override { return false; }
  bool AllowsStopWhenNotStarted() const override { return false; }
  uint64_t GetDefaultUpdateTimeout() const override { return 0; }
  uint32_t GetDefaultAuxiliaryBufferCount() const override { return 0; }
  bool NotifyDataInfoSet() const override { return false; }
  std::string GetSystemXml() const override { return {}; }
  std::string GetInterfaceXml() const override { return {}; }
  std::string GetDeviceXml() const override { return {}; }
  std::string GetStreamXml() const override { return {}; }
  std::string GetRemoteDeviceXml() const override { return {}; }
  uint32_t GetXmlFileVersionMajor() const override { return 0; }
  uint32_t GetXmlFileVersionMinor() const override { return 0; }
  uint32_t GetXmlFileVersionSubMinor() const override { return 0; }
  std::vector<uint8_t> GetSystemXmlSha1() const override { return ZeroDigest(); }
  std::vector<uint8_t> GetInterfaceXmlSha1() const override { return ZeroDigest(); }
  std::vector<uint8_t> GetDeviceXmlSha1() const override { return ZeroDigest(); }
  std::vector<uint8_t> GetStreamXmlSha1() const override { return ZeroDigest(); }
  std::vector<uint8_t> GetRemoteDeviceXmlSha1() const override { return ZeroDigest(); }
  std::string GetSystemXmlFileName() const override { return {}; }
  std::string GetInterfaceXmlFileName() const override { return {}; }
  std::string GetDeviceXmlFileName() const override { return {}; }
  std::string GetStreamXmlFileName() const override { return {}; }
  std::string GetRemoteDeviceXmlFileName() const override { return {}; }
  std::string GetNumericIdPrefix() const override { return {}; }
  char GetProbeIdMarker() const override { return 0; }
  std::vector<std::string> GetDeviceProbeKeys(bool) const override { return {}; }
  std::vector<std::string> GetInterfaceProbeKeys() const override { return {}; }
  std::vector<std::string> GetStreamProbeKeys() const override { return {}; }

private:
  static std::vector<uint8_t> ZeroDigest() { return std::vector<uint8_t>(20, 0); }
};

// Keeps the producer's registered branding.
class BrandingControl : public StaticInitializationHelper
{
public:
  static BrandingControl* Instance();
  // The registered branding, or a static DefaultBranding; never null. The
  // reference stays valid while the branding is registered (until unload).
  static const GenTLBranding& GetBranding();

  // Registers the context's branding in place of the one held before.
  void Init(const StaticInitContext& context) override;

private:
  friend class StaticSingleton<BrandingControl>;
  BrandingControl() = default;
  ~BrandingControl() override;

  HandlePtr<GenTLBranding> m_branding;
  std::atomic<const GenTLBranding*> m_active{nullptr};
};

} // namespace GenTLCore
