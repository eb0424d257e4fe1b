// Load-time singletons of the framework and the record handed to them at load.
#pragma once

#include <gentlcore/service/handle_ptr.h>

#include <atomic>
#include <mutex>

namespace GenTLCore {

class GenTLBranding;
class GenTLLibrary;
class StaticInitializationHelper;

// What the bootstrap builds at load from the producer's factories; it lives
// only during the load, so whoever keeps an object takes its own reference.
struct StaticInitContext
{
  HandlePtr<GenTLBranding> branding;
  HandlePtr<GenTLLibrary> library;
};

// The producer's factories, handed to CreateGenTLService.
struct ProducerFactory
{
  HandlePtr<GenTLBranding> (*createBranding)() = nullptr;
  HandlePtr<GenTLLibrary> (*createLibrary)() = nullptr;
  StaticInitializationHelper* (*createHelper)() = nullptr; // optional
};

class StaticInitializationHelper
{
public:
  virtual ~StaticInitializationHelper() = default;
  virtual void Init(const StaticInitContext&) {}
  virtual void Deinit() {}
};

// One lazily created instance of T per process. Creation is guarded so that
// concurrent first calls create one object; reading an existing instance takes
// no lock. The bootstrap destroys the instance at unload.
template <class T>
class StaticSingleton
{
public:
  static T* Instance()
  {
    T* p = Slot().load(std::memory_order_acquire);
    if (p)
      return p;
    std::lock_guard<std::mutex> guard(CreationMutex());
    p = Slot().load(std::memory_order_relaxed);
    if (!p) {
      p = new T; // an allocation failure passes on; the next call tries again
      Slot().store(p, std::memory_order_release);
    }
    return p;
  }

  // The instance when it exists, without creating it.
  static T* Existing() { return Slot().load(std::memory_order_acquire); }

  static void Destroy()
  {
    std::lock_guard<std::mutex> guard(CreationMutex());
    delete Slot().exchange(nullptr);
  }

private:
  static std::atomic<T*>& Slot()
  {
    static std::atomic<T*> slot{nullptr};
    return slot;
  }
  static std::mutex& CreationMutex()
  {
    static std::mutex m;
    return m;
  }
};

} // namespace GenTLCore
