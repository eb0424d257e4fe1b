// The producer's library and system modules.
#pragma once

#include <gentlcore/modules/library.h>
#include <gentlcore/modules/system.h>

#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

// Both texts are cleared and set anew by each InitTLSpecific, so nothing of an earlier
// initialisation lingers.
class GenTLLibraryQZST : public GenTLLibrary
{
public:
  GenTLLibraryQZST() = default;

protected:
  bool RequiresExclusiveAccess() override { return false; }
  // Sets the search path of the vendors' producers; never fails.
  bool InitTLSpecific() override;
  bool DeinitTLSpecific() override;
  void OnInitLib() override {}
  HandlePtr<GenTLSystem> CreateSystem() override;

private:
  // The environment's setting, or else a folder derived from the library's location; empty if
  // neither is available.
  std::string producerSearchPath;
  // The file name without its folder, symbolic links resolved where possible.
  std::string ownFileName;
};

// Keeps no state of its own: the interface tags are fetched again for every discovery.
class GenTLSystemQZST : public GenTLSystem
{
public:
  GenTLSystemQZST() = default;

protected:
  bool IsPortImplemented() override { return true; }
  GC_ERROR GetTLInfoCustom(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) override;
  GC_ERROR DiscoverInterfaces(std::vector<HandlePtr<InterfaceTag>>& candidates, uint64_t timeout) override;
  HandlePtr<GenTLInterface> CreateInterface(const HandlePtr<InterfaceTag>& tag) override;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
