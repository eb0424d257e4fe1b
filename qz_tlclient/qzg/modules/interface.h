// One interface module of a loaded producer and the devices it lists.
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
class Device;
class GenTLWrapper;
class System;

// Created only by System::getInterfaces. Holds its system; lists its devices
// weakly and hands out the same object again while someone holds it.
class Interface : public std::enable_shared_from_this<Interface>
{
public:
  Interface(const std::shared_ptr<System>& parent, const std::shared_ptr<const GenTLWrapper>& gentl, const char* id);
  ~Interface();
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  std::shared_ptr<System> getParent() const { return m_parent; }
  const std::string& getID() const { return m_id; }
  // Counted; the first open opens the parent system, then the interface module.
  void open();
  void close();
  GenTL::IF_HANDLE getHandle() const { return m_handle; }

  std::string getDisplayName();
  std::string getTLType();
  // The interface module's node map; null while closed.
  std::shared_ptr<GenApi::CNodeMapRef> getNodeMap();
  // The devices present now (empty while closed). A stale interface handle is
  // replaced by a new one once.
  std::vector<std::shared_ptr<Device>> getDevices();
  // The one device whose ID, display name or serial number is `name`; null
  // when none or (reported on standard error) more than one matches.
  std::shared_ptr<Device> getDevice(const char* name);

private:
  std::string infoText(GenTL::INTERFACE_INFO_CMD cmd);
  [[noreturn]] void fail(const std::string& what);

  std::shared_ptr<System> m_parent;
  std::shared_ptr<const GenTLWrapper> m_gentl;
  std::string m_id;
  std::mutex m_mutex;
  int32_t m_openCount = 0;
  GenTL::IF_HANDLE m_handle = nullptr;
  std::shared_ptr<CPort> m_port;
  std::shared_ptr<GenApi::CNodeMapRef> m_nodeMap;
  std::vector<std::weak_ptr<Device>> m_devices;
};

} // namespace qzg
