#include "cport.h"

#include <qzg/binding/gentl_exception.h>
#include <qzg/binding/gentl_wrapper.h>

#include <cstring>
#include <sstream>

namespace qzg {

CPort::CPort(const std::shared_ptr<const GenTLWrapper>& gentl, void* const* handle) : m_gentl(gentl), m_handle(handle)
{
}

namespace {
void* const kNoHandle = nullptr;
}

CPort::~CPort() = default;

void CPort::detach() { m_handle = &kNoHandle; }

GenApi::EAccessMode CPort::GetAccessMode() const { return *m_handle.load() ? GenApi::RW : GenApi::NA; }

void CPort::Read(void* buffer, int64_t address, int64_t length)
{
  void* handle = *m_handle.load();
  if (!handle)
    throw GenTLException("CPort::Read(): Port has been closed");
  const size_t asked = static_cast<size_t>(length);
  size_t size = asked;
  if (m_gentl->GCReadPort(handle, static_cast<uint64_t>(address), buffer, &size) != GenTL::GC_ERR_SUCCESS)
    throw GenTLException("CPort::Read()", m_gentl);
  if (size == 0)
    throw GenTLException("CPort::Read(): Returned size is 0");
  if (size < asked)
    std::memset(static_cast<char*>(buffer) + size, 0, asked - size);
}

void CPort::Write(const void* buffer, int64_t address, int64_t length)
{
  void* handle = *m_handle.load();
  if (!handle)
    throw GenTLException("CPort::Write(): Port has been closed");
  size_t size = static_cast<size_t>(length);
  if (m_gentl->GCWritePort(handle, static_cast<uint64_t>(address), buffer, &size) != GenTL::GC_ERR_SUCCESS) {
    std::ostringstream msg;
    msg << "CPort::Write(address=0x" << std::hex << static_cast<uint64_t>(address) << std::dec << ", length=" << length
        << ")";
    throw GenTLException(msg.str(), m_gentl);
  }
  if (size != static_cast<size_t>(length))
    throw GenTLException("CPort::Write(): Returned size not as expected");
}

} // namespace qzg
