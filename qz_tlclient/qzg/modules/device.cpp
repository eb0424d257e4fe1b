/*
 * Opens one device through its interface, answers questions about its identity and hands out its
 * node maps and streams. A count of opens decides when the device handle is obtained and given up:
 * the first open also opens the interface, and the last close gives that open back. Node maps are
 * made on demand while the handle exists and are dropped with it. Opening, closing, queries and
 * listings take m_mutex, which is not recursive, so a method that holds it must not call another
 * one that locks it.
 */
#include "device.h"

#include "interface.h"
#include "stream.h"

#include <qzg/binding/gentl_exception.h>
#include <qzg/binding/gentl_wrapper.h>
#include <qzg/binding/info_text.h>
#include <qzg/nodes/cport.h>
#include <qzg/nodes/node_map.h>

#include <GenApi/NodeMapRef.h>

namespace qzg {
namespace {

// Gives the flag that open() tries first. A value outside the enum, such as 7, falls to the
// default and asks for exclusive access.
GenTL::DEVICE_ACCESS_FLAGS firstFlag(Device::ACCESS access)
{
  switch (access) {
  case Device::READONLY: return GenTL::DEVICE_ACCESS_READONLY;
  case Device::CONTROL: return GenTL::DEVICE_ACCESS_CONTROL;
  default: return GenTL::DEVICE_ACCESS_EXCLUSIVE;
  }
}

} // namespace

std::string accessStatusText(int32_t status)
{
  switch (status) {
  case GenTL::DEVICE_ACCESS_STATUS_READWRITE: return "ReadWrite";
  case GenTL::DEVICE_ACCESS_STATUS_READONLY: return "ReadOnly";
  case GenTL::DEVICE_ACCESS_STATUS_NOACCESS: return "NoAccess";
  case GenTL::DEVICE_ACCESS_STATUS_BUSY: return "Busy";
  // Callers know only these texts: a device opened read-only by this process
  // reads as open too.
  case GenTL::DEVICE_ACCESS_STATUS_OPEN_READWRITE:
  case GenTL::DEVICE_ACCESS_STATUS_OPEN_READONLY: return "OpenReadWrite";
  default: return "Unknown";
  }
}

Device::Device(const std::shared_ptr<Interface>& parent, const std::shared_ptr<const GenTLWrapper>& gentl,
               const char* id)
  : m_parent(parent), m_gentl(gentl), m_id(id ? id : "")
{
}

Device::~Device()
{
  // A count above zero means that the device and its interface are still open here. However many
  // opens are outstanding, one DevClose and one parent close suffice, because only the first open
  // called either of them.
  if (m_openCount > 0) {
    m_gentl->DevClose(m_handle);
    m_parent->close();
  }
  // The node maps were built on the ports, so they are let go before the ports are released.
  m_nodeMap.reset();
  m_remoteNodeMap.reset();
  releasePort(m_localPort);
  releasePort(m_remotePort);
}

void Device::open(ACCESS access)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_openCount == 0) {
    // IFOpenDevice needs the interface's handle, so the interface is opened first. If this throws,
    // the count is still 0 and nothing has to be undone.
    m_parent->open();
    GenTL::DEVICE_ACCESS_FLAGS flag = firstFlag(access);
    GenTL::GC_ERROR rc = m_gentl->IFOpenDevice(m_parent->getHandle(), m_id.c_str(), flag, &m_handle);
    // Never weaker than asked for: read-only, then control, then exclusive.
    while (rc == GenTL::GC_ERR_NOT_IMPLEMENTED && flag != GenTL::DEVICE_ACCESS_EXCLUSIVE) {
      // A READONLY request can thus lead to three calls, CONTROL to two and EXCLUSIVE to one. Any
      // error other than NOT_IMPLEMENTED, such as a device in use, ends the loop at once.
      flag = flag == GenTL::DEVICE_ACCESS_READONLY ? GenTL::DEVICE_ACCESS_CONTROL : GenTL::DEVICE_ACCESS_EXCLUSIVE;
      rc = m_gentl->IFOpenDevice(m_parent->getHandle(), m_id.c_str(), flag, &m_handle);
    }
    if (rc != GenTL::GC_ERR_SUCCESS) {
      // The interface was opened only for this attempt, so it is closed again. The count stays 0
      // and the next open() starts afresh.
      m_handle = nullptr;
      m_parent->close();
      throw GenTLException("Device::open() failed", m_gentl);
    }
  }
  ++m_openCount;
}

void Device::close()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_openCount <= 0)
    return;
  // After two opens the first close only lowers the count to 1; the second tears everything down.
  // The interface goes last, since the device was opened through it.
  if (--m_openCount == 0) {
    m_gentl->DevClose(m_handle);
    m_handle = nullptr;
    m_remoteHandle = nullptr;
    m_nodeMap.reset();
    m_remoteNodeMap.reset();
    releasePort(m_localPort);
    releasePort(m_remotePort);
    m_parent->close();
  }
}

// The caller must hold m_mutex. T has to be of the size the queried item uses, as that size is the
// room offered to the producer. With neither handle available, value and type stay as the caller
// set them.
template <class T>
GenTL::GC_ERROR Device::info(GenTL::DEVICE_INFO_CMD cmd, GenTL::INFO_DATATYPE& type, T& value)
{
  size_t size = sizeof value;
  if (m_handle)
    return m_gentl->DevGetInfo(m_handle, cmd, &type, &value, &size);
  if (GenTL::IF_HANDLE itf = m_parent->getHandle())
    return m_gentl->IFGetDeviceInfo(itf, m_id.c_str(), cmd, &type, &value, &size);
  return GenTL::GC_ERR_NOT_AVAILABLE;
}

std::string Device::infoText(GenTL::DEVICE_INFO_CMD cmd)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  GenTL::IF_HANDLE itf = m_parent->getHandle();
  if (!m_handle && !itf)
    return std::string();
  // The lock is held throughout, so every call made by queryText asks the same module, even if it
  // needs more than one.
  return queryText([&](GenTL::INFO_DATATYPE* type, char* buffer, size_t* size) {
    return m_handle ? m_gentl->DevGetInfo(m_handle, cmd, type, buffer, size)
                    : m_gentl->IFGetDeviceInfo(itf, m_id.c_str(), cmd, type, buffer, size);
  });
}

// These getters lock through infoText, so they must not be called with m_mutex held.
std::string Device::getVendor() { return infoText(GenTL::DEVICE_INFO_VENDOR); }
std::string Device::getModel() { return infoText(GenTL::DEVICE_INFO_MODEL); }
std::string Device::getTLType() { return infoText(GenTL::DEVICE_INFO_TLTYPE); }
std::string Device::getDisplayName() { return infoText(GenTL::DEVICE_INFO_DISPLAYNAME); }
std::string Device::getUserDefinedName() { return infoText(GenTL::DEVICE_INFO_USER_DEFINED_NAME); }
std::string Device::getSerialNumber() { return infoText(GenTL::DEVICE_INFO_SERIAL_NUMBER); }
std::string Device::getVersion() { return infoText(GenTL::DEVICE_INFO_VERSION); }

std::string Device::getAccessStatus()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  int32_t status = -1;
  GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
  if (!m_handle && !m_parent->getHandle())
    return std::string();
  // The type is checked before the number is used. An empty result means the status could not be
  // read, while "Unknown" means it was read but has no text here.
  if (info(GenTL::DEVICE_INFO_ACCESS_STATUS, type, status) != GenTL::GC_ERR_SUCCESS ||
      type != GenTL::INFO_DATATYPE_INT32)
    return std::string();
  return accessStatusText(status);
}

uint64_t Device::getTimestampFrequency()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  uint64_t frequency = 0;
  GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
  // The return code is not needed: with device and interface both closed, info() leaves the 0 set
  // above.
  info(GenTL::DEVICE_INFO_TIMESTAMP_FREQUENCY, type, frequency);
  return frequency;
}

std::shared_ptr<GenApi::CNodeMapRef> Device::getNodeMap()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_handle && !m_nodeMap) {
    // The port gets the address of m_handle, not its value, so it depends on this object staying
    // in place.
    m_localPort = std::make_shared<CPort>(m_gentl, &m_handle);
    m_nodeMap = holdingPort(allocNodeMap(m_gentl, m_handle, m_localPort.get(), nullptr), m_localPort);
  }
  return m_nodeMap;
}

std::shared_ptr<GenApi::CNodeMapRef> Device::getRemoteNodeMap(const char* file)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_handle && !m_remoteNodeMap) {
    // A failure leaves the node map empty, so the next call asks for the port again.
    if (m_gentl->DevGetPort(m_handle, &m_remoteHandle) == GenTL::GC_ERR_SUCCESS) {
      m_remotePort = std::make_shared<CPort>(m_gentl, &m_remoteHandle);
      m_remoteNodeMap = holdingPort(allocNodeMap(m_gentl, m_remoteHandle, m_remotePort.get(), file), m_remotePort);
    } else {
      m_remoteHandle = nullptr;
    }
  }
  return m_remoteNodeMap;
}

std::vector<std::shared_ptr<Stream>> Device::getStreams()
{
  // Declared before the lock, so that they go after it is released: the last
  // reference to a stream that is no longer listed may be one of these, and a
  // streaming stream stops the camera through this device as it goes.
  std::vector<std::shared_ptr<Stream>> result;
  std::vector<std::shared_ptr<Stream>> alive;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_handle)
    return result;
  // Strong references keep the known streams from expiring while the list is compared.
  for (const std::weak_ptr<Stream>& w : m_streams)
    if (std::shared_ptr<Stream> s = w.lock())
      alive.push_back(s);

  uint32_t count = 0;
  if (m_gentl->DevGetNumDataStreams(m_handle, &count) != GenTL::GC_ERR_SUCCESS)
    throw GenTLException("Device::getStreams()", m_gentl);
  for (uint32_t i = 0; i < count; ++i) {
    char id[256] = {};
    size_t size = sizeof id;
    if (m_gentl->DevGetDataStreamID(m_handle, i, id, &size) != GenTL::GC_ERR_SUCCESS)
      throw GenTLException("Device::getStreams()", m_gentl);
    const std::string text = boundedText(id, sizeof id, sizeof id);
    std::shared_ptr<Stream> stream;
    // A stream somebody still holds is handed out again under its ID, with its open count and any
    // running acquisition intact.
    for (const std::shared_ptr<Stream>& s : alive)
      if (s->getID() == text)
        stream = s;
    if (!stream)
      stream = std::make_shared<Stream>(shared_from_this(), m_gentl, text.c_str());
    result.push_back(stream);
  }
  // Replaced only after the whole listing succeeded; an exception above leaves the old list. The
  // entries are weak because a stream holds its device, and strong ones would form a cycle.
  m_streams.assign(result.begin(), result.end());
  return result;
}

} // namespace qzg
