// Runs a call that must not block in a thread of its own and waits a bounded
// time for it, so that a call that hangs fails its test instead of stopping
// the whole run. A call that does not finish is left behind in its detached
// thread: it must own (or share) everything it uses.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace threadtest
{

template <class F>
bool finishesWithin(std::chrono::milliseconds limit, F f)
{
  struct State
  {
    std::mutex mutex;
    std::condition_variable cond;
    bool done = false;
  };
  auto state = std::make_shared<State>();

  std::thread([state, f = std::move(f)]() mutable {
    f();
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->done = true;
    }
    state->cond.notify_all();
  }).detach();

  std::unique_lock<std::mutex> lock(state->mutex);
  return state->cond.wait_for(lock, limit, [&] { return state->done; });
}

}
