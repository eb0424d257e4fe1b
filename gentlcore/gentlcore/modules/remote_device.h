// The remote device port that DevGetPort hands out: the port of the device
// itself. A genuine remote device passes reads and writes to the producer's
// device memory; a virtual one serves the branding's remote-device XML from a
// register map of its own.
#pragma once

#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/modules/port.h>
#include <gentlcore/modules/register_map.h>
#include <gentlcore/modules/tags.h>

#include <vector>

namespace GenTLCore {

class GenTLRemoteDevice : public GenTLPort
{
public:
  explicit GenTLRemoteDevice(const HandlePtr<DeviceTag>& tag);
  ~GenTLRemoteDevice() override;

  // The same ID as the local device of the tag.
  std::string GetID() override { return m_id; }
  std::string GetHandleName() override;

protected:
  GC_ERROR GetPortInfo(PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) override;
  virtual bool IsLittleEndian() = 0;
  // Whether the port can be written while the device is accessible.
  virtual bool IsWritable() = 0;

  const HandlePtr<DeviceTag>& GetTag() const { return m_tag; }

private:
  HandlePtr<DeviceTag> m_tag;
  std::string m_id;
};

class GenTLGenuineRemoteDevice : public GenTLRemoteDevice
{
public:
  explicit GenTLGenuineRemoteDevice(const HandlePtr<DeviceTag>& tag) : GenTLRemoteDevice(tag) {}

protected:
  void Initialize() override;
  GC_ERROR Read(uint64_t iAddress, void* pBuffer, size_t* piSize) override
  {
    return ReadMemory(iAddress, pBuffer, piSize);
  }
  GC_ERROR Write(uint64_t iAddress, const void* pBuffer, size_t* piSize) override
  {
    return WriteMemory(iAddress, pBuffer, piSize);
  }

  // The URLs of the device's description files.
  virtual std::vector<PortURLEntry> GetManifestTable() = 0;
  virtual GC_ERROR ReadMemory(uint64_t iAddress, void* pBuffer, size_t* piSize) = 0;
  virtual GC_ERROR WriteMemory(uint64_t iAddress, const void* pBuffer, size_t* piSize) = 0;
};

class GenTLVirtualRemoteDevice : public GenTLRemoteDevice, public GenTLRegisterMap
{
public:
  explicit GenTLVirtualRemoteDevice(const HandlePtr<DeviceTag>& tag) : GenTLRemoteDevice(tag) {}

protected:
  void Initialize() override;
  GC_ERROR Read(uint64_t iAddress, void* pBuffer, size_t* piSize) override
  {
    return ReadRegisters(iAddress, pBuffer, piSize);
  }
  GC_ERROR Write(uint64_t iAddress, const void* pBuffer, size_t* piSize) override
  {
    return WriteRegisters(iAddress, pBuffer, piSize);
  }
  bool IsLittleEndian() override;
  bool IsWritable() override { return true; }
  GC_ERROR ReadStringRegister(int32_t id, std::string& value) override;

private:
  void BuildRegisterMap();
};

} // namespace GenTLCore
