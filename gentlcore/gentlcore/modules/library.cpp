#include <gentlcore/modules/library.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/stream/buffer.h>
#include <gentlcore/stream/data_stream.h>
#include <gentlcore/events/event.h>
#include <gentlcore/modules/interface.h>
#include <gentlcore/modules/local_device.h>
#include <gentlcore/os/log.h>
#include <gentlcore/modules/remote_device.h>
#include <gentlcore/modules/system.h>
#include <gentlcore/os/tls_control.h>

#include <new>
#include <vector>

namespace GenTLCore {
namespace {

uintptr_t Key(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

const char* const kNotInitialized = "Attempt to perform operations on an uninitialized library.";

} // namespace

GenTLLibrary::GenTLLibrary() : m_lockFile(BrandingControl::GetBranding().GetLockFileName()) {}

GenTLLibrary::~GenTLLibrary() = default;

bool GenTLLibrary::IsInitialized()
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  return m_initialized;
}

void GenTLLibrary::ReleaseLockFile()
{
  if (m_lockFile.IsHeld())
    m_lockFile.Release();
}

GC_ERROR GenTLLibrary::InitLib()
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  if (m_initialized)
    return RecordError(GenTL::GC_ERR_RESOURCE_IN_USE,
                       "InitLib: attempt to initialize library, that is already initialized.");
  const GenTLBranding& branding = BrandingControl::GetBranding();
  if (RequiresExclusiveAccess()) {
    // Named now: at construction the producer's branding was not registered yet.
    m_lockFile.SetName(branding.GetLockFileName());
    if (!m_lockFile.Acquire())
      return RecordError(GenTL::GC_ERR_RESOURCE_IN_USE, "InitLib: the library is already in use in another process.");
  }
  QZ_TL_LOG("Library", LOG_LEVEL_INFO,
            "Initializing the GenTL Producer: " << branding.GetVendorName() << " " << branding.GetModelName() << " "
                                                << branding.GetVersion() << " (GenTL Core version " << 3 << "."
                                                << 1 << ")");
  OnInitLib();
  TLSControl::ResetAll();
  if (!InitTLSpecific()) {
    ReleaseLockFile();
    return RecordError(GenTL::GC_ERR_ERROR, "InitLib: Initialization of TL-specific library infrastructure failed.");
  }
  m_pool.clear();
  try {
    m_system = CreateSystem();
    if (m_system)
      m_system->InitializeOnce();
  } catch (const std::bad_alloc&) {
    m_system = HandlePtr<GenTLSystem>();
  }
  if (!m_system) {
    DeinitTLSpecific();
    ReleaseLockFile();
    return RecordError(GenTL::GC_ERR_OUT_OF_MEMORY, "InitLib: the system module could not be created.");
  }
  m_initialized = true;
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLLibrary::CloseLib()
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  if (!m_initialized)
    return RecordError(GenTL::GC_ERR_NOT_INITIALIZED, "CloseLib: attempt to close library, that is not initialized.");
  {
    HandlePtr<GenTLSystem> system(m_system);
    if (system && system->IsOpen())
      (void)CloseSystemHandle(system->AsHandle());
  }
  m_system = HandlePtr<GenTLSystem>();
  m_pool.clear();
  const bool deinitOk = DeinitTLSpecific();
  if (RequiresExclusiveAccess())
    ReleaseLockFile();
  m_initialized = false;
  if (!deinitOk)
    return RecordError(GenTL::GC_ERR_ERROR, "CloseLib: Uninitialization of TL-specific library infrastructure failed.");
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLLibrary::GetLibInfo(GenTL::TL_INFO_CMD iInfoCmd, GenTL::INFO_DATATYPE* piType, void* pBuffer,
                                  size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  if (!m_initialized)
    return RecordError(GenTL::GC_ERR_NOT_INITIALIZED, "GetLibInfo: the library is not initialized.");
  return m_system->GetTLInfo(iInfoCmd, piType, pBuffer, piSize);
}

GC_ERROR GenTLLibrary::SysOpen(HandlePtr<GenTLSystem>& out)
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  if (!m_initialized)
    return RecordError(GenTL::GC_ERR_NOT_INITIALIZED,
                       "SysOpen: attempt to open a system handle with uninitialized library.");
  out = m_system;
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLLibrary::GetParent(void* handle, void** parent)
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  if (!m_initialized)
    return RecordError(GenTL::GC_ERR_NOT_INITIALIZED,
                       "GetParent: attempt to use a get-parent opreration with uninitialized library.");
  if (!parent)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetParent: invalid parent handle pointer");
  auto it = m_pool.find(Key(handle));
  if (it == m_pool.end())
    return RecordError(GenTL::GC_ERR_INVALID_HANDLE, "GetParent: requested handle not found in the pool");
  *parent = it->second.parent;
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLLibrary::RegisterHandle(const HandlePtr<GenTLHandle>& object, void* parent, void** out)
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  if (!m_initialized)
    return RecordError(GenTL::GC_ERR_NOT_INITIALIZED,
                       "Open/Register: attempt to use an open handle operation with uninitialized library.");
  if (!out)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "Open/Register: invalid output handle pointer.");
  if (!object)
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Open/Register: internal failure when looking up the opened object instance.");
  void* handle = object->AsHandle();
  if (m_pool.count(Key(handle))) {
    if (dynamic_cast<GenTLRemoteDevice*>(object.Get())) {
      QZ_TL_LOG("HPool", LOG_LEVEL_INFO, "Reopened remote device handle: " << object->GetHandleName());
      *out = handle;
      return GenTL::GC_ERR_SUCCESS;
    }
    return RecordError(GenTL::GC_ERR_RESOURCE_IN_USE, "Open/Register: requested object is already in use");
  }
  GC_ERROR rc = object->Open();
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  HandlePoolEntry entry;
  entry.parent = parent;
  entry.object = object;
  m_pool.emplace(Key(handle), entry);
  QZ_TL_LOG("HPool", LOG_LEVEL_INFO, "Handle added to the pool: " << object->GetHandleName());
  *out = handle;
  return GenTL::GC_ERR_SUCCESS;
}

template <class K>
GC_ERROR GenTLLibrary::Lookup(void* handle, HandlePtr<K>& out)
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  if (!m_initialized)
    return RecordError(GenTL::GC_ERR_NOT_INITIALIZED, kNotInitialized);
  auto it = m_pool.find(Key(handle));
  if (it == m_pool.end())
    return RecordError(GenTL::GC_ERR_INVALID_HANDLE, "Requested handle not found in the pool");
  HandlePtr<K> found = it->second.object.template DynamicCast<K>();
  out = found;
  if (!found)
    return RecordError(GenTL::GC_ERR_INVALID_HANDLE, "Requested handle is of unexpected type");
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLLibrary::LookupSystem(void* h, HandlePtr<GenTLSystem>& out) { return Lookup(h, out); }
GC_ERROR GenTLLibrary::LookupInterface(void* h, HandlePtr<GenTLInterface>& out) { return Lookup(h, out); }
GC_ERROR GenTLLibrary::LookupDevice(void* h, HandlePtr<GenTLLocalDevice>& out) { return Lookup(h, out); }
GC_ERROR GenTLLibrary::LookupDataStream(void* h, HandlePtr<GenTLDataStream>& out) { return Lookup(h, out); }
GC_ERROR GenTLLibrary::LookupBuffer(void* h, HandlePtr<GenTLBuffer>& out) { return Lookup(h, out); }
GC_ERROR GenTLLibrary::LookupEvent(void* h, HandlePtr<GenTLEvent>& out) { return Lookup(h, out); }
GC_ERROR GenTLLibrary::LookupPort(void* h, HandlePtr<GenTLPort>& out) { return Lookup(h, out); }
GC_ERROR GenTLLibrary::LookupEventSource(void* h, HandlePtr<GenTLEventSrc>& out) { return Lookup(h, out); }

GC_ERROR GenTLLibrary::UnregisterHandle(void* handle)
{
  return Unregister(handle, [](GenTLHandle* object) { return object != nullptr; });
}

GC_ERROR GenTLLibrary::Unregister(void* handle, bool (*isKind)(GenTLHandle*))
{
  ScopedLock<RecursiveMutex> lock(m_mutex);
  if (!m_initialized)
    return RecordError(GenTL::GC_ERR_NOT_INITIALIZED,
                       "Close/Unregister: attempt to use a close handle operation with uninitialized library.");
  auto it = m_pool.find(Key(handle));
  if (it == m_pool.end())
    return RecordError(GenTL::GC_ERR_INVALID_HANDLE, "Close/Unregister: requested handle not found in the pool");
  if (!isKind(it->second.object.Get()))
    return RecordError(GenTL::GC_ERR_INVALID_HANDLE, "Close/Unregister: requested handle is of unexpected type");
  std::vector<void*> children;
  for (const auto& e : m_pool)
    if (e.second.parent == handle)
      children.push_back(reinterpret_cast<void*>(e.first));
  for (void* child : children)
    (void)UnregisterHandle(child);
  it = m_pool.find(Key(handle));
  if (it == m_pool.end())
    return GenTL::GC_ERR_SUCCESS; // a child's close took it away already
  HandlePtr<GenTLHandle> object(it->second.object);
  GC_ERROR rc = object->Close();
  QZ_TL_LOG("HPool", LOG_LEVEL_INFO, "Handle to be removed from the pool: " << object->GetHandleName());
  m_pool.erase(it);
  return rc;
}

template <class K>
GC_ERROR GenTLLibrary::CloseTyped(void* handle)
{
  return Unregister(handle, [](GenTLHandle* object) { return dynamic_cast<K*>(object) != nullptr; });
}

GC_ERROR GenTLLibrary::CloseSystemHandle(void* h) { return CloseTyped<GenTLSystem>(h); }
GC_ERROR GenTLLibrary::CloseInterfaceHandle(void* h) { return CloseTyped<GenTLInterface>(h); }
GC_ERROR GenTLLibrary::CloseDeviceHandle(void* h) { return CloseTyped<GenTLLocalDevice>(h); }
GC_ERROR GenTLLibrary::CloseDataStreamHandle(void* h) { return CloseTyped<GenTLDataStream>(h); }
GC_ERROR GenTLLibrary::CloseBufferHandle(void* h) { return CloseTyped<GenTLBuffer>(h); }
GC_ERROR GenTLLibrary::CloseEventHandle(void* h) { return CloseTyped<GenTLEvent>(h); }

} // namespace GenTLCore
