// The producer's records of what its discovery found: one interface, one
// device, one data stream of a device.
#pragma once

#include <cstdint>
#include <string>

namespace GenTLCore {

class InterfaceTag
{
public:
  virtual ~InterfaceTag() = default;
  // The interface's unique identity; empty means it cannot be listed.
  virtual std::string GetID() const = 0;
  virtual std::string GetDisplayName() const = 0;
  // Whether both records describe the same interface (other is never null).
  virtual bool IsSameInterface(const InterfaceTag* other) const = 0;
  // Whether this is the interface that the probe key and value name.
  virtual bool MatchesProbe(const std::string& key, const std::string& value) const = 0;
};

class DeviceTag
{
public:
  virtual ~DeviceTag() = default;
  // The device's identity, unique on its interface; empty means it cannot be listed.
  virtual std::string GetID() const = 0;
  virtual bool IsSameDevice(const DeviceTag* other) const = 0;
  virtual std::string GetVendorName() const = 0;
  virtual std::string GetModelName() const = 0;
  virtual std::string GetVersion() const = 0;
  virtual std::string GetSerialNumber() const = 0;
  virtual bool HasUserDefinedName() const = 0;
  virtual std::string GetUserDefinedName() const = 0;
  virtual std::string GetManufacturerInfo() const = 0;
  virtual int32_t GetTLVersionMajor() const = 0;
  virtual int32_t GetTLVersionMinor() const = 0;
  // The device cannot be opened at all.
  virtual bool IsInaccessible() const = 0;
  // It can be opened for writing (otherwise it is busy).
  virtual bool IsAvailableReadWrite() const = 0;
  // Takes over the data of the rediscovered record (other is never null).
  virtual void Update(const DeviceTag* other) = 0;
  virtual bool MatchesProbe(const std::string& key, const std::string& value) const = 0;
};

// Shared by the device that creates the stream and by the stream itself.
class StreamTag
{
public:
  virtual ~StreamTag() = default;
  // The stream's ID, which the stream's module identifier is made of.
  virtual std::string GetID() const = 0;
  // The number put into the stream's module identifier.
  virtual std::string GetStreamNumber() const = 0;
  virtual std::string GetStreamTypeName() const = 0;
  // Whether a probe ID given to DevOpenDataStream denotes this stream.
  virtual bool MatchesProbe(const std::string& key, const std::string& value) const = 0;
};

} // namespace GenTLCore
