// The interface module behind IF_HANDLE.
#pragma once

#include "handle_ptr.h"
#include "module.h"

namespace GenTLCore {

class GenTLLocalDevice;
using GenTL::DEVICE_ACCESS_FLAGS;
using GenTL::DEVICE_INFO_CMD;
using GenTL::INTERFACE_INFO_CMD;

// The IF operations; an operation that an interface does not offer answers
// GC_ERR_NOT_IMPLEMENTED.
class GenTLInterface : public GenTLModule
{
public:
  ~GenTLInterface() override;

  virtual GC_ERROR GetInterfaceInfo(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                    size_t* piSize);
  virtual GC_ERROR GetNumDevices(uint32_t* piNumDevices);
  virtual GC_ERROR GetDeviceID(uint32_t iIndex, char* sDeviceID, size_t* piSize);
  virtual GC_ERROR UpdateDeviceList(GenTL::bool8_t* pbChanged, uint64_t iTimeout);
  virtual GC_ERROR GetDeviceInfo(const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                 void* pBuffer, size_t* piSize);
  // Fills `out` with the device of that ID on success.
  virtual GC_ERROR DevOpen(const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag, HandlePtr<GenTLLocalDevice>& out);
};

} // namespace GenTLCore
