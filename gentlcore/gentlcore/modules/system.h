// The system module behind TL_HANDLE: TL information, the system registers and
// the interface list with its discovery.
#pragma once

#include <gentlcore/modules/discovery_list.h>
#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/modules/module.h>
#include <gentlcore/modules/tags.h>

namespace GenTLCore {

class GenTLInterface;
using GenTL::INTERFACE_INFO_CMD;
using GenTL::TL_INFO_CMD;

class GenTLSystem : public GenTLModule
{
public:
  GenTLSystem();
  ~GenTLSystem() override;

  std::string GetID() override { return m_tlId; }
  std::string GetHandleName() override;

  GC_ERROR GetTLInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  GC_ERROR GetNumInterfaces(uint32_t* piNumIfaces);
  GC_ERROR GetInterfaceID(uint32_t iIndex, char* sID, size_t* piSize);
  GC_ERROR GetInterfaceInfo(const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                            size_t* piSize);
  // The body of TLUpdateInterfaceList; the changed flag may be null.
  GC_ERROR UpdateInterfaceList(GenTL::bool8_t* pbChanged, uint64_t iTimeout);
  // Finds the interface for TLOpenInterface (the caller opens and pools it).
  GC_ERROR ItfOpen(const char* sIfaceID, HandlePtr<GenTLInterface>& out);
  // One discovery run; the caller holds the system's mutex.
  GC_ERROR DiscoverAndUpdateInterfaces(bool update, uint64_t timeout);

  // The interface selected by the InterfaceSelector register, or null.
  GenTLInterface* GetSelectedInterface();
  std::string GetDisplayName();

protected:
  GC_ERROR OnClose() override;
  void Initialize() override;
  std::string GetModuleName() override { return "TLSystem"; }
  std::string GetPortName() override { return "TLPort"; }
  GC_ERROR ReadStringRegister(int32_t id, std::string& value) override;
  GC_ERROR ReadUInt32Register(int32_t id, uint32_t& value) override;
  GC_ERROR WriteStringRegister(int32_t id, const std::string& value) override;
  GC_ERROR WriteUInt32Register(int32_t id, uint32_t value) override;

  // TLGetInfo commands from 1000 on (3300 and 3301 excepted).
  virtual GC_ERROR GetTLInfoCustom(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  // Appends one tag for every interface available now; non-zero ends the run unchanged.
  virtual GC_ERROR DiscoverInterfaces(std::vector<HandlePtr<InterfaceTag>>& candidates, uint64_t timeout) = 0;
  // A new, not yet initialised interface for the tag; empty on failure.
  virtual HandlePtr<GenTLInterface> CreateInterface(const HandlePtr<InterfaceTag>& tag) = 0;

private:
  void BuildRegisterMap();
  void FireTestModuleEvent(uint32_t value);

  std::string m_tlId;
  DiscoveryList<GenTLInterface> m_interfaces;
  uint32_t m_interfaceSelector = 0;
  uint32_t m_updateTimeout = 0;
  uint32_t m_testValueA = 0;
  uint32_t m_testValueB = 0;
  std::string m_testTextA;
  std::string m_testTextB;
};

// The timeout of an update-list command register: all ones is no limit, 0 the
// branding's default, anything else itself.
uint64_t CommandRegisterTimeout(uint32_t stored);

} // namespace GenTLCore
