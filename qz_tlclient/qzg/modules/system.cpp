#include "system.h"

#include "interface.h"

#include <qzg/binding/gentl_exception.h>
#include <qzg/binding/gentl_wrapper.h>
#include <qzg/binding/info_text.h>
#include <qzg/nodes/cport.h>
#include <qzg/nodes/node_map.h>

#include <GenApi/NodeMapRef.h>

namespace qzg {

System::System(const std::string& filename) : m_filename(filename)
{
  m_gentl = std::make_shared<const GenTLWrapper>(filename);
  if (m_gentl->GCInitLib() != GenTL::GC_ERR_SUCCESS)
    throw GenTLException("System::System()", m_gentl);
}

System::~System()
{
  if (m_openCount > 0 && m_tl)
    m_gentl->TLClose(m_tl);
  m_gentl->GCCloseLib();
  m_interfaces.clear();
  m_nodeMap.reset();
  releasePort(m_port);
}

void System::open()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_openCount == 0) {
    if (m_gentl->TLOpen(&m_tl) != GenTL::GC_ERR_SUCCESS) {
      m_tl = nullptr;
      throw GenTLException("System::open()", m_gentl);
    }
  }
  ++m_openCount;
}

void System::close()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_openCount < 1)
    return;
  if (--m_openCount == 0) {
    m_gentl->TLClose(m_tl);
    m_tl = nullptr;
    m_nodeMap.reset();
    releasePort(m_port);
  }
}

std::string System::infoText(GenTL::TL_INFO_CMD cmd)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return queryText([&](GenTL::INFO_DATATYPE* type, char* buffer, size_t* size) {
    return m_tl ? m_gentl->TLGetInfo(m_tl, cmd, type, buffer, size) : m_gentl->GCGetInfo(cmd, type, buffer, size);
  });
}

uint32_t System::infoNumber(GenTL::TL_INFO_CMD cmd, GenTL::GC_ERROR* rc, GenTL::INFO_DATATYPE* type)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  uint32_t value = 0;
  size_t size = sizeof value;
  *type = GenTL::INFO_DATATYPE_UNKNOWN;
  *rc = m_tl ? m_gentl->TLGetInfo(m_tl, cmd, type, &value, &size) : m_gentl->GCGetInfo(cmd, type, &value, &size);
  return value;
}

std::string System::getID() { return infoText(GenTL::TL_INFO_ID); }
std::string System::getVendor() { return infoText(GenTL::TL_INFO_VENDOR); }
std::string System::getModel() { return infoText(GenTL::TL_INFO_MODEL); }
std::string System::getVersion() { return infoText(GenTL::TL_INFO_VERSION); }
std::string System::getTLType() { return infoText(GenTL::TL_INFO_TLTYPE); }
std::string System::getName() { return infoText(GenTL::TL_INFO_NAME); }
std::string System::getPathname() { return infoText(GenTL::TL_INFO_PATHNAME); }
std::string System::getDisplayName() { return infoText(GenTL::TL_INFO_DISPLAYNAME); }

bool System::isCharEncodingASCII()
{
  GenTL::GC_ERROR rc;
  GenTL::INFO_DATATYPE type;
  const uint32_t value = infoNumber(GenTL::TL_INFO_CHAR_ENCODING, &rc, &type);
  return !(rc == GenTL::GC_ERR_SUCCESS && type == GenTL::INFO_DATATYPE_INT32 && value != 0);
}

uint32_t System::getMajorVersion()
{
  GenTL::GC_ERROR rc;
  GenTL::INFO_DATATYPE type;
  return infoNumber(GenTL::TL_INFO_GENTL_VER_MAJOR, &rc, &type);
}

uint32_t System::getMinorVersion()
{
  GenTL::GC_ERROR rc;
  GenTL::INFO_DATATYPE type;
  return infoNumber(GenTL::TL_INFO_GENTL_VER_MINOR, &rc, &type);
}

std::shared_ptr<GenApi::CNodeMapRef> System::getNodeMap()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_tl && !m_nodeMap) {
    m_port = std::make_shared<CPort>(m_gentl, &m_tl);
    m_nodeMap = holdingPort(allocNodeMap(m_gentl, m_tl, m_port.get(), nullptr), m_port);
  }
  return m_nodeMap;
}

std::vector<std::shared_ptr<Interface>> System::getInterfaces()
{
  std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
  std::vector<std::shared_ptr<Interface>> result;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    result = m_interfaces;
    if (!m_tl || !m_interfaces.empty())
      return result;

    if (m_gentl->TLUpdateInterfaceList(m_tl, nullptr, 10) != GenTL::GC_ERR_SUCCESS)
      throw GenTLException("System::getInterfaces()", m_gentl);
    uint32_t count = 0;
    if (m_gentl->TLGetNumInterfaces(m_tl, &count) != GenTL::GC_ERR_SUCCESS)
      throw GenTLException("System::getInterfaces()", m_gentl);
    for (uint32_t i = 0; i < count; ++i) {
      char id[256] = {};
      size_t size = sizeof id;
      if (m_gentl->TLGetInterfaceID(m_tl, i, id, &size) != GenTL::GC_ERR_SUCCESS)
        throw GenTLException("System::getInterfaces()", m_gentl);
      const std::string text = boundedText(id, sizeof id, sizeof id);
      result.push_back(std::shared_ptr<Interface>(new Interface(shared_from_this(), m_gentl, text.c_str())));
    }
    m_interfaces = result;
  }
  // Each cached interface holds one opening of this system until the cache is
  // cleared. Opened after the system lock is let go (an interface's lock comes
  // first); the cache lock keeps other listings and clearing out meanwhile.
  for (const std::shared_ptr<Interface>& itf : result)
    itf->open();
  return result;
}

void System::clearInterfaces()
{
  // A concurrent listing waits until the interfaces are closed (else it would
  // open them anew while the old objects still hold them). The system lock is
  // not held while closing: an interface's lock comes before it.
  std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
  std::vector<std::shared_ptr<Interface>> cached;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    cached.swap(m_interfaces);
  }
  for (const std::shared_ptr<Interface>& itf : cached)
    itf->close();
}

} // namespace qzg
