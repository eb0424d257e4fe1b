// The interface module behind IF_HANDLE: the interface's information and
// registers, its device list and the device discovery.
#pragma once

#include <gentlcore/modules/discovery_list.h>
#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/modules/module.h>
#include <gentlcore/modules/tags.h>

namespace GenTLCore {

class GenTLLocalDevice;
using GenTL::DEVICE_ACCESS_FLAGS;
using GenTL::DEVICE_INFO_CMD;
using GenTL::INTERFACE_INFO_CMD;

class GenTLInterface : public GenTLModule
{
public:
  explicit GenTLInterface(const HandlePtr<InterfaceTag>& tag);
  ~GenTLInterface() override;

  std::string GetID() override { return m_id; }

  std::string GetDisplayName();
  GC_ERROR GetInterfaceInfo(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  GC_ERROR GetNumDevices(uint32_t* piNumDevices);
  GC_ERROR GetDeviceID(uint32_t iIndex, char* sDeviceID, size_t* piSize);
  GC_ERROR GetDeviceInfo(const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                         size_t* piSize);
  bool IsSameInterface(const InterfaceTag* tag) const;
  bool MatchesProbe(const std::string& key, const std::string& value);
  // The device that the DeviceSelector register selects (after clamping it), or null.
  GenTLLocalDevice* GetSelectedDevice();

  // The body of IFUpdateDeviceList; the changed flag may be null.
  GC_ERROR UpdateDeviceList(GenTL::bool8_t* pbChanged, uint64_t iTimeout);
  // Finds the device for IFOpenDevice and stores the access flags (the caller opens and pools it).
  GC_ERROR DevOpen(const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag, HandlePtr<GenTLLocalDevice>& out);
  // One discovery run and merge; the caller holds the interface's mutex.
  GC_ERROR DiscoverAndUpdateDevices(bool update, uint64_t timeout, const std::string& probeKey = std::string(),
                                    const std::string& probeValue = std::string());

protected:
  GC_ERROR OnOpen() override { return OpenInterface(); }
  GC_ERROR OnClose() override;
  void Initialize() override;
  std::string GetModuleName() override { return "TLInterface"; }
  std::string GetPortName() override { return "InterfacePort"; }
  GC_ERROR ReadStringRegister(int32_t id, std::string& value) override;
  GC_ERROR ReadUInt32Register(int32_t id, uint32_t& value) override;
  GC_ERROR WriteUInt32Register(int32_t id, uint32_t value) override;

  // IFGetInfo commands from 1000 on.
  virtual GC_ERROR GetInterfaceInfoCustom(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                          size_t* piSize);
  // One tag for every device present now; non-zero ends the run unchanged.
  virtual GC_ERROR DiscoverDevices(std::vector<HandlePtr<DeviceTag>>& candidates, uint64_t timeout) = 0;
  // The tag of the one device the probe names, or an empty holder.
  virtual GC_ERROR DirectProbeDevice(const std::string& key, const std::string& value, HandlePtr<DeviceTag>& tag);
  // A new local device for the tag; empty on failure.
  virtual HandlePtr<GenTLLocalDevice> CreateDevice(const HandlePtr<DeviceTag>& tag) = 0;
  virtual GC_ERROR OpenInterface() { return GenTL::GC_ERR_SUCCESS; }
  virtual void CloseInterface() {}
  // The interface's transport-layer type (INTERFACE_INFO_TLTYPE); the
  // branding's unless the interface has one of its own.
  virtual std::string GetTLType();

private:
  void BuildRegisterMap();

  HandlePtr<InterfaceTag> m_tag;
  std::string m_id;
  DiscoveryList<GenTLLocalDevice> m_devices;
  uint32_t m_deviceSelector = 0;
  uint32_t m_deviceUpdateTimeout = 0;
};

} // namespace GenTLCore
