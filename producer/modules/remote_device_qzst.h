// The remote device port of an opened device: the virtual device's register
// map and its zipped description document.
#pragma once

#include <registers/register_map_stereo.h>

#include <gentlcore/modules/remote_device.h>

namespace GenTLCore {
namespace qz_depth_engine {

class GenTLRemoteDeviceQZST : public GenTLGenuineRemoteDevice
{
public:
  GenTLRemoteDeviceQZST(const HandlePtr<DeviceTag>& tag, const HandlePtr<RegisterMapStereo>& registerMap);

  // The manifest entry of the device description.
  static PortURLEntry manifestEntry(const RegisterMap& registerMap);

protected:
  bool IsLittleEndian() override { return false; }
  bool IsWritable() override { return true; }
  std::vector<PortURLEntry> GetManifestTable() override;
  GC_ERROR ReadMemory(uint64_t address, void* buffer, size_t* size) override;
  GC_ERROR WriteMemory(uint64_t address, const void* data, size_t* size) override;

private:
  HandlePtr<RegisterMapStereo> registers;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
