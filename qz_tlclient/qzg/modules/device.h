// One device of an interface of a loaded producer: its device module, its
// identity, the node maps of the local and the remote device, its streams.
#pragma once

#include <GenTL/GenTL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace GenApi {
class CNodeMapRef;
}

namespace qzg {

class CPort;
class GenTLWrapper;
class Interface;
class Stream;

// Created only by Interface. Holds its interface; its streams hold it.
class Device : public std::enable_shared_from_this<Device>
{
public:
  // Any other value counts as EXCLUSIVE.
  enum ACCESS { READONLY = 0, CONTROL = 1, EXCLUSIVE = 2 };

  Device(const std::shared_ptr<Interface>& parent, const std::shared_ptr<const GenTLWrapper>& gentl, const char* id);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  std::shared_ptr<Interface> getParent() const { return m_parent; }
  const std::string& getID() const { return m_id; }
  GenTL::DEV_HANDLE getHandle() const { return m_handle; }

  // Counted; the first open opens the interface, then the device with the
  // requested access or, where the producer does not implement that, the next
  // stronger one. Later opens ignore the access.
  void open(ACCESS access);
  void close();

  // Identification (DevGetInfo while open, IFGetDeviceInfo while the interface
  // is open); empty when it cannot be read.
  std::string getVendor();
  std::string getModel();
  std::string getTLType();
  std::string getDisplayName();
  std::string getUserDefinedName();
  std::string getSerialNumber();
  std::string getVersion();
  std::string getAccessStatus();
  // Timestamp ticks per second; 0 when unknown.
  uint64_t getTimestampFrequency();

  // The local device module's node map; empty while closed.
  std::shared_ptr<GenApi::CNodeMapRef> getNodeMap();
  // The camera's own node map; empty while closed or without a remote port.
  // `file` names a file for the downloaded description (null: none; empty: its
  // own name), used only when the node map is made.
  std::shared_ptr<GenApi::CNodeMapRef> getRemoteNodeMap(const char* file = nullptr);
  // The device's data streams in the producer's order (not opened); empty while closed.
  std::vector<std::shared_ptr<Stream>> getStreams();

private:
  std::string infoText(GenTL::DEVICE_INFO_CMD cmd);
  template <class T>
  GenTL::GC_ERROR info(GenTL::DEVICE_INFO_CMD cmd, GenTL::INFO_DATATYPE& type, T& value);

  std::shared_ptr<Interface> m_parent;
  std::shared_ptr<const GenTLWrapper> m_gentl;
  std::string m_id;
  std::mutex m_mutex;
  int32_t m_openCount = 0;
  GenTL::DEV_HANDLE m_handle = nullptr;
  GenTL::PORT_HANDLE m_remoteHandle = nullptr;
  std::shared_ptr<CPort> m_localPort;
  std::shared_ptr<CPort> m_remotePort;
  std::shared_ptr<GenApi::CNodeMapRef> m_nodeMap;
  std::shared_ptr<GenApi::CNodeMapRef> m_remoteNodeMap;
  std::vector<std::weak_ptr<Stream>> m_streams;
};

// The text of a GenTL device access status ("ReadWrite", "Busy", ...).
std::string accessStatusText(int32_t status);

// Every device of every interface of every producer on the search path.
std::vector<std::shared_ptr<Device>> getDevices();
// The one device that "[interface ID:]name" names across all producers; empty
// when there is none, and (reported on standard error) when more than one
// producer or matching interface finds it.
std::shared_ptr<Device> getDevice(const char* name);

} // namespace qzg
