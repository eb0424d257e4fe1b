#include "stream.h"

#include "device.h"

#include <qzg/binding/gentl_exception.h>
#include <qzg/binding/gentl_wrapper.h>
#include <qzg/nodes/cport.h>
#include <qzg/nodes/node_map.h>

#include <GenApi/NodeMapRef.h>

namespace qzg {

Stream::Stream(const std::shared_ptr<Device>& parent, const std::shared_ptr<const GenTLWrapper>& gentl,
               const char* id)
  : m_parent(parent), m_gentl(gentl), m_id(id ? id : "")
{
}

Stream::~Stream()
{
  if (m_handle)
    m_gentl->DSClose(m_handle);
  m_nodeMap.reset();
  releasePort(m_port);
}

void Stream::open()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_openCount == 0) {
    GenTL::DEV_HANDLE device = m_parent->getHandle();
    if (!device)
      throw GenTLException("Stream::open(): Device must be opened before open before opening a stream");
    if (m_gentl->DevOpenDataStream(device, m_id.c_str(), &m_handle) != GenTL::GC_ERR_SUCCESS) {
      m_handle = nullptr;
      throw GenTLException("Stream::open()", m_gentl);
    }
  }
  ++m_openCount;
}

void Stream::close()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_openCount <= 0)
    return;
  if (--m_openCount == 0) {
    m_gentl->DSClose(m_handle);
    m_handle = nullptr;
    m_nodeMap.reset();
    releasePort(m_port);
  }
}

std::shared_ptr<GenApi::CNodeMapRef> Stream::getNodeMap()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_handle && !m_nodeMap) {
    m_port = std::make_shared<CPort>(m_gentl, &m_handle);
    m_nodeMap = holdingPort(allocNodeMap(m_gentl, m_handle, m_port.get(), nullptr), m_port);
  }
  return m_nodeMap;
}

} // namespace qzg
