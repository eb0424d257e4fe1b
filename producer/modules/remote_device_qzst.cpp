/*
 * Serves a device's register map as a GenTL port. Reads and writes go straight to the register
 * map, and its exceptions are turned into GenTL error codes here. The manifest points the consumer
 * to the description document by its register address and length, so the document is reached
 * through the same map.
 */
#include "remote_device_qzst.h"

#include <gentlcore/os/log.h>
#include <gentlcore/os/tls_control.h>

#include <cstdint>
#include <exception>
#include <limits>

namespace GenTLCore {
namespace qz_depth_engine {

GenTLRemoteDeviceQZST::GenTLRemoteDeviceQZST(const HandlePtr<DeviceTag>& tag,
                                             const HandlePtr<RegisterMapStereo>& registerMap)
  : GenTLGenuineRemoteDevice(tag), registers(registerMap)
{
}

// Works on any register map and needs no opened device, being static.
PortURLEntry GenTLRemoteDeviceQZST::manifestEntry(const RegisterMap& registerMap)
{
  std::string name, extension;
  int major = 0, minor = 0, subMinor = 0;
  uint32_t address = 0, length = 0;
  PortURLEntry entry;
  // This call fills all the variables above through references, so it has to come before the
  // entry's other fields are set.
  entry.url = registerMap.getXmlUrl(name, extension, major, minor, subMinor, address, length);
  entry.fileVersionMajor = major;
  entry.fileVersionMinor = minor;
  entry.fileVersionSubMinor = subMinor;
  // The schema version is fixed at 1.1, whereas the file version comes from the register map.
  entry.schemaVersionMajor = 1;
  entry.schemaVersionMinor = 1;
  entry.scheme = GenTL::URL_SCHEME_LOCAL;
  entry.registerAddress = address;
  entry.fileSize = length;
  entry.fileName = name + "." + extension;
  entry.fileVersionAvailable = true;
  entry.schemaVersionAvailable = true;
  // No hash is computed, and the entry says so to keep a consumer from checking one.
  entry.sha1Available = false;
  return entry;
}

std::vector<PortURLEntry> GenTLRemoteDeviceQZST::GetManifestTable() { return {manifestEntry(*registers)}; }

// On success the size is left as requested: a read either delivers all the bytes or fails as a
// whole with an error code.
GC_ERROR GenTLRemoteDeviceQZST::ReadMemory(uint64_t address, void* buffer, size_t* size)
{
  // The register map counts bytes in 32 bits; a larger request cannot lie
  // inside it and is refused instead of being cut.
  if (*size > std::numeric_limits<uint32_t>::max()) {
    QZ_TL_LOG("Port", LOG_LEVEL_ERROR, "GenTLRemoteDeviceQZST::ReadMemory(): size too large: " << *size);
    return RecordError(GenTL::GC_ERR_INVALID_ADDRESS, "Read beyond the register map");
  }
  // Whatever the register map throws is reported as an invalid address; the exception's text
  // carries the actual cause.
  try {
    registers->readMemory(address, buffer, static_cast<uint32_t>(*size));
    return GenTL::GC_ERR_SUCCESS;
  } catch (const std::exception& ex) {
    QZ_TL_LOG("Port", LOG_LEVEL_ERROR, "GenTLRemoteDeviceQZST::ReadMemory(): " << ex.what());
    return RecordError(GenTL::GC_ERR_INVALID_ADDRESS, ex.what());
  }
}

GC_ERROR GenTLRemoteDeviceQZST::WriteMemory(uint64_t address, const void* data, size_t* size)
{
  // The same limit as for reads: 4294967295 bytes still pass, while 4294967296 would be cut to 0
  // by the cast below.
  if (*size > std::numeric_limits<uint32_t>::max()) {
    QZ_TL_LOG("Port", LOG_LEVEL_ERROR, "GenTLRemoteDeviceQZST::WriteMemory(): size too large: " << *size);
    return RecordError(GenTL::GC_ERR_INVALID_ADDRESS, "Write beyond the register map");
  }
  // A refused write is logged and recorded like a refused read, so the consumer can fetch the
  // reason as the last error.
  try {
    registers->writeMemory(address, data, static_cast<uint32_t>(*size));
    return GenTL::GC_ERR_SUCCESS;
  } catch (const std::exception& ex) {
    QZ_TL_LOG("Port", LOG_LEVEL_ERROR, "GenTLRemoteDeviceQZST::WriteMemory(): " << ex.what());
    return RecordError(GenTL::GC_ERR_INVALID_ADDRESS, ex.what());
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
