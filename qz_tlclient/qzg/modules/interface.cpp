/*
 * Opens one interface of a producer and lists or finds the devices on it. The first open also
 * opens the parent system, and the last close gives that open back. Listing refreshes the
 * producer's device list, then matches its IDs against the devices still held elsewhere, so that
 * callers share one object per listed device. Searching by name builds on that listing and falls
 * back to a direct trial open.
 */
#include "interface.h"

#include "device.h"
#include "system.h"

#include <qzg/binding/gentl_exception.h>
#include <qzg/binding/gentl_wrapper.h>
#include <qzg/binding/info_text.h>
#include <qzg/nodes/cport.h>
#include <qzg/nodes/node_map.h>

#include <GenApi/NodeMapRef.h>

#include <iostream>

namespace qzg {

Interface::Interface(const std::shared_ptr<System>& parent, const std::shared_ptr<const GenTLWrapper>& gentl,
                     const char* id)
  : m_parent(parent), m_gentl(gentl), m_id(id ? id : "")
{
}

Interface::~Interface()
{
  // Only the first open touched the system and the interface module, so one close of each is
  // enough whatever the count.
  if (m_openCount > 0) {
    m_gentl->IFClose(m_handle);
    m_parent->close();
  }
  m_nodeMap.reset();
  releasePort(m_port);
}

// Being declared noreturn, it lets callers go on after an error check without an else branch.
void Interface::fail(const std::string& what) { throw GenTLException(what, m_gentl); }

void Interface::open()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_openCount == 0) {
    m_parent->open();
    // The list is refreshed so that the producer knows the ID about to be opened; 10 is a timeout
    // in milliseconds. The result is not checked, as an interface that is missing shows up in the
    // open below.
    m_gentl->TLUpdateInterfaceList(m_parent->getHandle(), nullptr, 10);
    if (m_gentl->TLOpenInterface(m_parent->getHandle(), m_id.c_str(), &m_handle) != GenTL::GC_ERR_SUCCESS) {
      // Undoes the parent's open, so that a failed attempt leaves both counts as they were.
      m_handle = nullptr;
      m_parent->close();
      fail("Interface::open()");
    }
  }
  ++m_openCount;
}

void Interface::close()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_openCount < 1)
    return;
  // Earlier closes only count down. On the last one the system is closed after the interface that
  // was opened through it.
  if (--m_openCount == 0) {
    m_gentl->IFClose(m_handle);
    m_handle = nullptr;
    m_nodeMap.reset();
    releasePort(m_port);
    m_parent->close();
  }
}

std::string Interface::infoText(GenTL::INTERFACE_INFO_CMD cmd)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  GenTL::TL_HANDLE tl = m_parent->getHandle();
  if (!m_handle && !tl)
    return std::string();
  // An open interface is asked directly; a closed one is described by its system, which must then
  // be open.
  return queryText([&](GenTL::INFO_DATATYPE* type, char* buffer, size_t* size) {
    return m_handle ? m_gentl->IFGetInfo(m_handle, cmd, type, buffer, size)
                    : m_gentl->TLGetInterfaceInfo(tl, m_id.c_str(), cmd, type, buffer, size);
  });
}

std::string Interface::getDisplayName() { return infoText(GenTL::INTERFACE_INFO_DISPLAYNAME); }
std::string Interface::getTLType() { return infoText(GenTL::INTERFACE_INFO_TLTYPE); }

std::shared_ptr<GenApi::CNodeMapRef> Interface::getNodeMap()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Made on first use and kept until the last close; after reopening, a new node map is built.
  if (m_handle && !m_nodeMap) {
    m_port = std::make_shared<CPort>(m_gentl, &m_handle);
    m_nodeMap = holdingPort(allocNodeMap(m_gentl, m_handle, m_port.get(), nullptr), m_port);
  }
  return m_nodeMap;
}

std::vector<std::shared_ptr<Device>> Interface::getDevices()
{
  // Declared before the lock, so that they go after it is released: the last
  // reference to a device that is no longer listed may be one of these, and
  // an open device closes its interface as it goes.
  std::vector<std::shared_ptr<Device>> result;
  std::vector<std::shared_ptr<Device>> alive;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_handle)
    return result;
  // Locked into strong references, so that no known device can expire before its ID is compared.
  for (const std::weak_ptr<Device>& w : m_devices)
    if (std::shared_ptr<Device> d = w.lock())
      alive.push_back(d);

  // Waits up to 1000 milliseconds for devices to answer.
  GenTL::GC_ERROR status = m_gentl->IFUpdateDeviceList(m_handle, nullptr, 1000);
  if (status == GenTL::GC_ERR_INVALID_HANDLE) {
    // The producer dropped the interface handle (for instance after it rebuilt
    // its interface list): open the interface anew under the same count.
    GenTL::TL_HANDLE tl = m_parent->getHandle();
    if (m_gentl->TLUpdateInterfaceList(tl, nullptr, 10) != GenTL::GC_ERR_SUCCESS)
      fail("Interface::getDevices() (recovery 1) " + m_id);
    if (m_gentl->TLOpenInterface(tl, m_id.c_str(), &m_handle) != GenTL::GC_ERR_SUCCESS)
      fail("Interface::getDevices() (recovery 2) " + m_id);
    // Tried once more only. A second failure, even another invalid handle, is reported by the
    // check below.
    status = m_gentl->IFUpdateDeviceList(m_handle, nullptr, 1000);
  }
  if (status != GenTL::GC_ERR_SUCCESS)
    fail("Interface::getDevices() (1) " + m_id + " " + std::to_string(status));

  uint32_t count = 0;
  if (m_gentl->IFGetNumDevices(m_handle, &count) != GenTL::GC_ERR_SUCCESS)
    fail("Interface::getDevices() (2) " + m_id);
  for (uint32_t i = 0; i < count; ++i) {
    char id[256] = {};
    size_t size = sizeof id;
    if (m_gentl->IFGetDeviceID(m_handle, i, id, &size) != GenTL::GC_ERR_SUCCESS)
      fail("Interface::getDevices() (3) " + m_id);
    const std::string text = boundedText(id, sizeof id, sizeof id);
    std::shared_ptr<Device> device;
    // With "A" and "B" known and the producer now listing "B" and "C", the object for "B" is
    // reused, "C" gets a new one and "A" is no longer listed.
    for (const std::shared_ptr<Device>& d : alive)
      if (d->getID() == text)
        device = d;
    if (!device)
      device.reset(new Device(shared_from_this(), m_gentl, text.c_str()));
    result.push_back(device);
  }
  // Weak entries, because each device holds its interface; strong ones would keep both alive for
  // good.
  m_devices.assign(result.begin(), result.end());
  return result;
}

std::shared_ptr<Device> Interface::getDevice(const char* name)
{
  // The mutex is free again once this returns. The devices' getters below take their own locks,
  // and Device::open locks the device before the interface, so the opposite order must not arise
  // here.
  const std::vector<std::shared_ptr<Device>> devices = getDevices();
  const std::string n = name ? name : "";
  std::shared_ptr<Device> match;
  for (const std::shared_ptr<Device>& d : devices) {
    // The devices need not be open for this: while the interface is, it answers for them.
    if (d->getID() != n && d->getDisplayName() != n && d->getSerialNumber() != n)
      continue;
    // Two devices that share a display name make that name ambiguous, and neither is chosen; their
    // IDs still tell them apart.
    if (match) {
      std::cerr << "There is more than one device with ID, serial number or user defined name: " << n << std::endl;
      return nullptr;
    }
    match = d;
  }
  if (match)
    return match;

  // A device the listing does not show may still be reachable under its ID.
  GenTL::IF_HANDLE handle = m_handle;
  if (!handle)
    return nullptr;
  // This handle serves only the trial and is closed at once; the caller opens the returned device
  // itself.
  GenTL::DEV_HANDLE dev = nullptr;
  const GenTL::GC_ERROR rc = m_gentl->IFOpenDevice(handle, n.c_str(), GenTL::DEVICE_ACCESS_READONLY, &dev);
  if (rc == GenTL::GC_ERR_SUCCESS)
    m_gentl->DevClose(dev);
  // In use or access denied also proves that the device exists, only that it cannot be opened
  // right now.
  if (rc == GenTL::GC_ERR_SUCCESS || rc == GenTL::GC_ERR_RESOURCE_IN_USE || rc == GenTL::GC_ERR_ACCESS_DENIED)
    return std::shared_ptr<Device>(new Device(shared_from_this(), m_gentl, n.c_str()));
  return nullptr;
}

} // namespace qzg
