#include "interface.h"

namespace GenTLCore {

GenTLInterface::~GenTLInterface() = default;

GC_ERROR GenTLInterface::GetInterfaceInfo(INTERFACE_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return NotImplemented("GetInterfaceInfo");
}

GC_ERROR GenTLInterface::GetNumDevices(uint32_t*) { return NotImplemented("GetNumDevices"); }

GC_ERROR GenTLInterface::GetDeviceID(uint32_t, char*, size_t*) { return NotImplemented("GetDeviceID"); }

GC_ERROR GenTLInterface::UpdateDeviceList(GenTL::bool8_t*, uint64_t) { return NotImplemented("UpdateDeviceList"); }

GC_ERROR GenTLInterface::GetDeviceInfo(const char*, DEVICE_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return NotImplemented("GetDeviceInfo");
}

GC_ERROR GenTLInterface::DevOpen(const char*, DEVICE_ACCESS_FLAGS, HandlePtr<GenTLLocalDevice>&)
{
  return NotImplemented("DevOpen");
}

} // namespace GenTLCore
