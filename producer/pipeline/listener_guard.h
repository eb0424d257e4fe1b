// The object behind a callback that another stage keeps, reachable only
// while that object lives.
#pragma once

#include <memory>
#include <mutex>

namespace GenTLCore {
namespace qz_depth_engine {

// The object hands a shared pointer to its guard to the callbacks it
// registers elsewhere; before it goes it calls release, which waits for a
// call that is running and lets no later call through.
template <class T>
class ListenerGuard
{
public:
  explicit ListenerGuard(T* object) : target(object) {}

  template <class F>
  void call(F&& f)
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (target)
      f(*target);
  }

  void release()
  {
    std::lock_guard<std::mutex> lock(mutex);
    target = nullptr;
  }

private:
  std::mutex mutex;
  T* target;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
