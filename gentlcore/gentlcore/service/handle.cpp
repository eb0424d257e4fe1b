#include <gentlcore/service/handle.h>

#include <gentlcore/os/tls_control.h>

namespace GenTLCore {

GenTLHandle::~GenTLHandle() = default;

GC_ERROR GenTLHandle::Open()
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  GC_ERROR rc = OnOpen();
  if (rc == GenTL::GC_ERR_SUCCESS)
    m_open = true;
  return rc;
}

GC_ERROR GenTLHandle::Close()
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  m_open = false;
  struct ClearPending
  {
    GenTLHandle& h;
    ~ClearPending()
    {
      if (h.m_closePending)
        h.m_inaccessible = false;
      h.m_closePending = false;
    }
  } clear{*this};
  return OnClose();
}

void GenTLHandle::MarkInaccessible()
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  m_inaccessible = true;
  OnMarkInaccessible();
}

void GenTLHandle::ClearInaccessible()
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  if (!m_inaccessible)
    return;
  if (m_open)
    m_closePending = true;
  else
    m_inaccessible = false;
}

void GenTLHandle::InitializeOnce()
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  if (m_initialized)
    return;
  Initialize(); // an exception leaves the flag clear, so the next call tries again
  m_initialized = true;
}

bool GenTLHandle::IsOpen()
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  return m_open;
}

bool GenTLHandle::IsInaccessible()
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  return m_inaccessible;
}

bool GenTLHandle::IsInitialized()
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  return m_initialized;
}

GC_ERROR NotImplemented(const char* operation)
{
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, std::string(operation) + ": operation not implemented.");
}

} // namespace GenTLCore
