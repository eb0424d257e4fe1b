// One data stream of an opened device of a loaded producer.
#pragma once

#include <GenTL/GenTL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace GenApi {
class CNodeMapRef;
}

namespace qzg {

class CPort;
class Device;
class GenTLWrapper;

// Created only by Device::getStreams. Holds its device, which must be open for
// the stream to open; the stream never opens or closes it.
class Stream : public std::enable_shared_from_this<Stream>
{
public:
  Stream(const std::shared_ptr<Device>& parent, const std::shared_ptr<const GenTLWrapper>& gentl, const char* id);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  std::shared_ptr<Device> getParent() const { return m_parent; }
  const std::string& getID() const { return m_id; }
  GenTL::DS_HANDLE getHandle() const { return m_handle; }

  // Counted; the first open opens the data-stream module.
  void open();
  void close();

  // The data-stream module's node map; empty while closed.
  std::shared_ptr<GenApi::CNodeMapRef> getNodeMap();

private:
  std::shared_ptr<Device> m_parent;
  std::shared_ptr<const GenTLWrapper> m_gentl;
  std::string m_id;
  std::recursive_mutex m_mutex;
  int32_t m_openCount = 0;
  GenTL::DS_HANDLE m_handle = nullptr;
  std::shared_ptr<CPort> m_port;
  std::shared_ptr<GenApi::CNodeMapRef> m_nodeMap;
};

} // namespace qzg
