// The library module of a producer and its handle pool: every handle handed to
// the consumer, with the handle it was opened under.
#pragma once

#include <gentlcore/service/handle.h>
#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/os/lock_file.h>
#include <gentlcore/os/os_sync.h>

#include <cstdint>
#include <map>

namespace GenTLCore {

class GenTLBuffer;
class GenTLDataStream;
class GenTLEvent;
class GenTLEventSrc;
class GenTLInterface;
class GenTLLocalDevice;
class GenTLPort;
class GenTLSystem;

struct HandlePoolEntry
{
  void* parent = nullptr;
  HandlePtr<GenTLHandle> object;
};

class GenTLLibrary
{
public:
  GenTLLibrary();
  virtual ~GenTLLibrary();
  GenTLLibrary(const GenTLLibrary&) = delete;
  GenTLLibrary& operator=(const GenTLLibrary&) = delete;

  GC_ERROR InitLib();
  GC_ERROR CloseLib();
  GC_ERROR GetLibInfo(GenTL::TL_INFO_CMD iInfoCmd, GenTL::INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  GC_ERROR SysOpen(HandlePtr<GenTLSystem>& out);
  GC_ERROR GetParent(void* handle, void** parent);
  bool IsInitialized();

  void Lock() { m_mutex.Lock(); }
  void Unlock() { m_mutex.Unlock(); }

  // Opens the object and enters it under `parent`; writes the new handle.
  GC_ERROR RegisterHandle(const HandlePtr<GenTLHandle>& object, void* parent, void** out);
  // Closes the handle's subtree, children first, and removes it from the pool.
  GC_ERROR UnregisterHandle(void* handle);

  GC_ERROR LookupSystem(void* handle, HandlePtr<GenTLSystem>& out);
  GC_ERROR LookupInterface(void* handle, HandlePtr<GenTLInterface>& out);
  GC_ERROR LookupDevice(void* handle, HandlePtr<GenTLLocalDevice>& out);
  GC_ERROR LookupDataStream(void* handle, HandlePtr<GenTLDataStream>& out);
  GC_ERROR LookupBuffer(void* handle, HandlePtr<GenTLBuffer>& out);
  GC_ERROR LookupEvent(void* handle, HandlePtr<GenTLEvent>& out);
  GC_ERROR LookupPort(void* handle, HandlePtr<GenTLPort>& out);
  GC_ERROR LookupEventSource(void* handle, HandlePtr<GenTLEventSrc>& out);

  GC_ERROR CloseSystemHandle(void* handle);
  GC_ERROR CloseInterfaceHandle(void* handle);
  GC_ERROR CloseDeviceHandle(void* handle);
  GC_ERROR CloseDataStreamHandle(void* handle);
  GC_ERROR CloseBufferHandle(void* handle);
  GC_ERROR CloseEventHandle(void* handle);

protected:
  // Whether GCInitLib takes the single-process lock file.
  virtual bool RequiresExclusiveAccess() = 0;
  // The producer's own set-up at GCInitLib; false makes GCInitLib fail.
  virtual bool InitTLSpecific() = 0;
  // The producer's clean-up at GCCloseLib; false makes GCCloseLib report a failure.
  virtual bool DeinitTLSpecific() = 0;
  // Called once per GCInitLib right after the start banner.
  virtual void OnInitLib() = 0;
  // The producer's system module; an empty holder means failure.
  virtual HandlePtr<GenTLSystem> CreateSystem() = 0;

private:
  template <class K>
  GC_ERROR Lookup(void* handle, HandlePtr<K>& out);
  template <class K>
  GC_ERROR CloseTyped(void* handle);
  GC_ERROR Unregister(void* handle, bool (*isKind)(GenTLHandle*));
  void ReleaseLockFile();

  bool m_initialized = false;
  RecursiveMutex m_mutex;
  LockFile m_lockFile;
  std::map<uintptr_t, HandlePoolEntry> m_pool;
  HandlePtr<GenTLSystem> m_system;
};

} // namespace GenTLCore
