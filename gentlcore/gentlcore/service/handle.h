// Root class of every object handed to a consumer as a GenTL handle.
#pragma once

#include <gentlcore/os/os_sync.h>

#include <GenTL/GenTL.h>

#include <string>

namespace GenTLCore {

using GenTL::GC_ERROR;

// One recursive mutex and the flags open, inaccessible, close pending and
// initialized. Every operation holds the mutex while it runs, hooks included.
class GenTLHandle
{
public:
  GenTLHandle() = default;
  virtual ~GenTLHandle() = 0;
  GenTLHandle(const GenTLHandle&) = delete;
  GenTLHandle& operator=(const GenTLHandle&) = delete;

  // The GenTL identifier of the object.
  virtual std::string GetID() = 0;
  // The name in the handle pool and in log lines.
  virtual std::string GetHandleName() { return GetID(); }

  GC_ERROR Open();
  GC_ERROR Close();
  void MarkInaccessible();
  void ClearInaccessible();
  void InitializeOnce();
  bool IsOpen();
  bool IsInaccessible();
  bool IsInitialized();

  void Lock() { m_mutex.Lock(); }
  void Unlock() { m_mutex.Unlock(); }
  RecursiveMutex& GetHandleMutex() { return m_mutex; }

  // The handle value the consumer sees.
  void* AsHandle() { return this; }

protected:
  virtual GC_ERROR OnOpen() { return GenTL::GC_ERR_SUCCESS; }
  virtual GC_ERROR OnClose() { return GenTL::GC_ERR_SUCCESS; }
  virtual void OnMarkInaccessible() {}
  // Second-phase initialisation, run once by InitializeOnce.
  virtual void Initialize() {}

private:
  RecursiveMutex m_mutex;
  bool m_open = false;
  bool m_inaccessible = false;
  bool m_closePending = false;
  bool m_initialized = false;
};

// Failure of an operation that an object of this kind does not offer:
// records GC_ERR_NOT_IMPLEMENTED with "<operation>: operation not implemented."
GC_ERROR NotImplemented(const char* operation);

} // namespace GenTLCore
