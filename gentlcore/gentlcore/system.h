// The system module behind TL_HANDLE.
#pragma once

#include "handle_ptr.h"
#include "module.h"

namespace GenTLCore {

class GenTLInterface;
using GenTL::INTERFACE_INFO_CMD;
using GenTL::TL_INFO_CMD;

// The TL operations; an operation that a system does not offer answers
// GC_ERR_NOT_IMPLEMENTED.
class GenTLSystem : public GenTLModule
{
public:
  ~GenTLSystem() override;

  virtual GC_ERROR GetTLInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  virtual GC_ERROR GetNumInterfaces(uint32_t* piNumIfaces);
  virtual GC_ERROR GetInterfaceID(uint32_t iIndex, char* sID, size_t* piSize);
  virtual GC_ERROR GetInterfaceInfo(const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                    void* pBuffer, size_t* piSize);
  virtual GC_ERROR UpdateInterfaceList(GenTL::bool8_t* pbChanged, uint64_t iTimeout);
  // Fills `out` with the interface of that ID on success.
  virtual GC_ERROR ItfOpen(const char* sIfaceID, HandlePtr<GenTLInterface>& out);
};

} // namespace GenTLCore
