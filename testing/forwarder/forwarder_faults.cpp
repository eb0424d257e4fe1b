/*
 * Keeps the faults that tests set in one process-wide store behind one mutex: the exported C
 * functions write it, and the qzforward functions answer the producer from it. Hidden IDs are held
 * twice, as the current set and as the copy that publishHidden takes, so device listings stay the
 * same between two updates while isHidden follows a change at once. Hooks are used up when they
 * run; settings and hidden IDs stay until changed or reset.
 */
#include "forwarder_faults.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace qzforward {
namespace {

struct Faults
{
  std::mutex mutex;
  std::set<std::string> hidden;
  std::set<std::string> hiddenDevices; // as of the last device list update
  std::map<std::string, std::pair<void (*)(void*), void*>> hooks;
  std::map<std::string, int64_t> settings;
};

Faults& faults()
{
  // Built on the first call, which C++ makes thread-safe, so an exported function may be the first
  // to use it.
  static Faults f;
  return f;
}

} // namespace

bool isHidden(const std::string& id)
{
  Faults& f = faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  return f.hidden.count(id) != 0;
}

void publishHidden()
{
  Faults& f = faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.hiddenDevices = f.hidden;
}

bool isHiddenDevice(const std::string& id)
{
  Faults& f = faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  return f.hiddenDevices.count(id) != 0;
}

void runHook(const char* function)
{
  // The hook is copied and erased under the lock but called after the lock is released. It may
  // therefore call the exported functions itself, which would deadlock on this non-recursive mutex
  // otherwise; a hook it sets for the same function waits for the next call.
  std::pair<void (*)(void*), void*> hook{nullptr, nullptr};
  {
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mutex);
    auto it = f.hooks.find(function);
    if (it == f.hooks.end())
      return;
    hook = it->second;
    f.hooks.erase(it);
  }
  if (hook.first)
    hook.first(hook.second);
}

int64_t setting(const char* key)
{
  Faults& f = faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  auto it = f.settings.find(key);
  // A key that was never set reads as 0, the same as one set to 0.
  return it == f.settings.end() ? 0 : it->second;
}

} // namespace qzforward

extern "C" {

__attribute__((visibility("default"))) void QzForwardHide(const char* id, int hidden)
{
  qzforward::Faults& f = qzforward::faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (hidden)
    f.hidden.insert(id ? id : "");
  else
    f.hidden.erase(id ? id : "");
}

__attribute__((visibility("default"))) void QzForwardBeforeNext(const char* function, void (*hook)(void*), void* arg)
{
  qzforward::Faults& f = qzforward::faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  // A second hook for the same function replaces the first. A null hook is dropped by runHook
  // without a call.
  f.hooks[function ? function : ""] = {hook, arg};
}

__attribute__((visibility("default"))) void QzForwardSet(const char* key, int64_t value)
{
  qzforward::Faults& f = qzforward::faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.settings[key ? key : ""] = value;
}

__attribute__((visibility("default"))) void QzForwardReset()
{
  qzforward::Faults& f = qzforward::faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.hidden.clear();
  f.hiddenDevices.clear();
  f.hooks.clear();
  f.settings.clear();
}
}
