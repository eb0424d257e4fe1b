#include "local_device.h"

namespace GenTLCore {

GenTLLocalDevice::~GenTLLocalDevice() = default;

GC_ERROR GenTLLocalDevice::DevGetPort(HandlePtr<GenTLRemoteDevice>&) { return NotImplemented("DevGetPort"); }

GC_ERROR GenTLLocalDevice::GetNumDataStreams(uint32_t*) { return NotImplemented("GetNumDataStreams"); }

GC_ERROR GenTLLocalDevice::GetDataStreamID(uint32_t, char*, size_t*) { return NotImplemented("GetDataStreamID"); }

GC_ERROR GenTLLocalDevice::StmOpen(const char*, HandlePtr<GenTLDataStream>&) { return NotImplemented("StmOpen"); }

GC_ERROR GenTLLocalDevice::GetDeviceInfo(DEVICE_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return NotImplemented("GetDeviceInfo");
}

} // namespace GenTLCore
