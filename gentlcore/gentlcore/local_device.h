// The local device module behind DEV_HANDLE.
#pragma once

#include "handle_ptr.h"
#include "module.h"

namespace GenTLCore {

class GenTLDataStream;
class GenTLRemoteDevice;
using GenTL::DEVICE_INFO_CMD;

// The Dev operations; an operation that a device does not offer answers
// GC_ERR_NOT_IMPLEMENTED.
class GenTLLocalDevice : public GenTLModule
{
public:
  ~GenTLLocalDevice() override;

  // Fills `out` with the device's remote device port on success.
  virtual GC_ERROR DevGetPort(HandlePtr<GenTLRemoteDevice>& out);
  virtual GC_ERROR GetNumDataStreams(uint32_t* piNumDataStreams);
  virtual GC_ERROR GetDataStreamID(uint32_t iIndex, char* sDataStreamID, size_t* piSize);
  // Fills `out` with the stream of that ID on success.
  virtual GC_ERROR StmOpen(const char* sDataStreamID, HandlePtr<GenTLDataStream>& out);
  virtual GC_ERROR GetDeviceInfo(DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
};

} // namespace GenTLCore
