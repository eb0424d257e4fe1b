/*
 * Keeps one last-error record per thread, reached through a pthread key and also listed in a
 * registry. The key finds the calling thread's record without a search; the registry lets ResetAll
 * and the destructor reach the records of other threads. One recursive mutex guards the registry
 * and the records' contents. Once Deinit has set the shutdown flag, the public calls that store,
 * read or reset records return before they touch the singleton.
 */
#include <gentlcore/os/tls_control.h>

#include <gentlcore/os/log.h>

#include <atomic>
#include <new>

namespace GenTLCore {
namespace {
std::atomic<bool> g_shutdown{false};
}

// A failed key creation does not throw; m_keyValid stays false and storing or reading then answers
// false.
TLSControl::TLSControl() { m_keyValid = pthread_key_create(&m_key, &TLSControl::ThreadExit) == 0; }

TLSControl::~TLSControl()
{
  // Deleting a key runs no thread destructors, so the remaining records are freed through the
  // registry below.
  if (m_keyValid)
    pthread_key_delete(m_key);
  ScopedLock<RecursiveMutex> lock(m_mutex);
  for (LastErrorRecord* r : m_registry)
    delete r;
  m_registry.clear();
}

TLSControl* TLSControl::Instance()
{
  try {
    return StaticSingleton<TLSControl>::Instance();
  } catch (...) {
    return nullptr;
  }
}

// The flag is never cleared, which also keeps a late call from creating the singleton anew after
// it was destroyed.
void TLSControl::Deinit() { g_shutdown.store(true); }

void TLSControl::ThreadExit(void* record)
{
  // Existing rather than Instance, so that an ending thread does not create the singleton just to
  // clean up.
  TLSControl* self = StaticSingleton<TLSControl>::Existing();
  auto* r = static_cast<LastErrorRecord*>(record);
  if (!self || !self->m_keyValid)
    return;
  ScopedLock<RecursiveMutex> lock(self->m_mutex);
  // Only a record still in the registry is deleted, so it is freed once.
  if (self->m_registry.erase(r) != 0)
    delete r;
}

bool TLSControl::Store(int32_t code, const std::string& text)
{
  TLSControl* self = Instance();
  if (!self || !self->m_keyValid)
    return false;
  try {
    ScopedLock<RecursiveMutex> lock(self->m_mutex);
    auto* record = static_cast<LastErrorRecord*>(pthread_getspecific(self->m_key));
    if (!record) {
      record = new LastErrorRecord;
      if (pthread_setspecific(self->m_key, record) != 0) {
        delete record;
        return false;
      }
      self->m_registry.insert(record);
    }
    record->code = code;
    record->text = text;
    return true;
  } catch (...) {
    return false;
  }
}

bool TLSControl::SetLastError(int32_t code, const std::string& text)
{
  if (g_shutdown.load())
    return false;
  LogCallFailure(code, text);
  return Store(code, text);
}

bool TLSControl::SetLastErrorCode(int32_t code)
{
  if (g_shutdown.load())
    return false;
  return SetLastError(code, ErrorCodeText(code));
}

bool TLSControl::GetLastError(LastErrorRecord& out)
{
  if (g_shutdown.load())
    return false;
  TLSControl* self = Instance();
  if (!self || !self->m_keyValid)
    return false;
  try {
    // The record belongs to this thread, but ResetAll may write it from another, so it is copied
    // under the lock.
    ScopedLock<RecursiveMutex> lock(self->m_mutex);
    auto* record = static_cast<LastErrorRecord*>(pthread_getspecific(self->m_key));
    if (record)
      out = *record;
    else
      out = LastErrorRecord();
    return true;
  } catch (...) {
    return false;
  }
}

void TLSControl::ResetAll()
{
  if (g_shutdown.load())
    return;
  TLSControl* self = Instance();
  if (!self)
    return;
  ScopedLock<RecursiveMutex> lock(self->m_mutex);
  for (LastErrorRecord* r : self->m_registry)
    *r = LastErrorRecord();
}

void TLSControl::LogCallFailure(int32_t code, const std::string& text)
{
  // Code 0 is stored like any other but not logged.
  if (code != 0)
    QZ_TL_LOG("TLErr", LOG_LEVEL_ERROR,
              "GenTL interface call failure: " << ErrorCodeLogName(code) << ", " << text);
}

void TLSControl::LogInternalFailure(bool unspecified, const std::string& detail)
{
  QZ_TL_LOG("TLErr", LOG_LEVEL_ERROR,
            (unspecified ? "Unspecified error occured" : "Memory allocation failed")
                << (detail.empty() ? "" : ": ") << detail);
}

} // namespace GenTLCore
