// The listeners of one publishing stage of the pipeline.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// Listeners are called in the publishing thread, in the order in which they
// were added, each with the same record. The list may be changed while a
// stage publishes: a publication works on a copy of the list, and clear()
// waits until publications that started before it have returned (except one
// running in the calling thread itself), so that no listener that was
// cleared is called once clear() has returned.
template <class Record>
class ListenerList
{
public:
  using Listener = std::function<void(const Record&)>;

  void add(const Listener& listener)
  {
    std::lock_guard<std::mutex> guard(mutex);
    listeners.push_back(listener);
  }

  void clear()
  {
    std::unique_lock<std::mutex> lock(mutex);
    listeners.clear();
    const std::thread::id self = std::this_thread::get_id();
    done.wait(lock, [&] {
      for (const std::thread::id& id : publishers)
        if (id != self)
          return false;
      return true;
    });
  }

  // Calls every listener with the record. An exception of a listener (also
  // std::bad_function_call of an empty one) ends the publication and reaches
  // the caller; the listeners after it do not receive the record.
  void publish(const Record& record)
  {
    std::vector<Listener> copy;
    {
      std::lock_guard<std::mutex> guard(mutex);
      if (listeners.empty())
        return;
      copy = listeners;
      publishers.push_back(std::this_thread::get_id());
    }
    Publication publication(*this);
    for (const Listener& listener : copy)
      listener(record);
  }

private:
  // Removes the calling thread from the publishers when the publication ends.
  class Publication
  {
  public:
    explicit Publication(ListenerList& owner) : list(owner) {}
    ~Publication()
    {
      std::lock_guard<std::mutex> guard(list.mutex);
      const std::thread::id self = std::this_thread::get_id();
      for (size_t i = 0; i < list.publishers.size(); ++i) {
        if (list.publishers[i] == self) {
          list.publishers.erase(list.publishers.begin() + static_cast<long>(i));
          break;
        }
      }
      list.done.notify_all();
    }
    Publication(const Publication&) = delete;
    Publication& operator=(const Publication&) = delete;

  private:
    ListenerList& list;
  };

  std::mutex mutex;
  std::condition_variable done;
  std::vector<Listener> listeners;
  std::vector<std::thread::id> publishers; // threads inside publish()
};

} // namespace qz_depth_engine
} // namespace GenTLCore
