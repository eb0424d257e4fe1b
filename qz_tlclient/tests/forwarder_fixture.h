// The simulated camera producer behind the forwarding producer, which plays a
// faulty vendor producer on request: hides devices and streams from the
// listings, runs a hook at the start of a call, reports broken chunk lists and
// filled sizes.
#pragma once

#include <support/simcam_stream_fixture.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace qzgtest {

class ForwardedTest : public StreamTest
{
protected:
  void TearDown() override
  {
    StreamTest::TearDown();
    unsetenv("QZ_FORWARD_TARGET");
  }

  // The forwarding producer, a copy of its own, is the only one on the search
  // path; the simulated producer's copy behind it is returned.
  std::string installProducers() override
  {
    const std::string simcam = install("simcam.cti");
    setenv("QZ_FORWARD_TARGET", simcam.c_str(), 1);
    forwarder = installCopy(QZ_FORWARDER_CTI, "forwarder.cti");
    qzg::System::setSystemsPath(forwarder.c_str(), nullptr);
    return simcam;
  }

  // Cameras cam0 and cam1 behind the forwarding producer: their interface,
  // opened once by the listing.
  std::shared_ptr<qzg::Interface> twoCameras()
  {
    writeConfig("[interface if0]\n[camera cam0]\n[camera cam1]\n");
    path = installProducers();
    return onlyInterface();
  }

  // A control function of the loaded forwarding producer.
  template <class F>
  F* control(const char* name)
  {
    void* lib = dlopen(forwarder.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(lib, nullptr) << name;
    if (!lib)
      return nullptr;
    auto* f = reinterpret_cast<F*>(dlsym(lib, name));
    dlclose(lib);
    EXPECT_NE(f, nullptr) << name;
    return f;
  }

  void hide(const char* id, bool hidden = true) { control<void(const char*, int)>("QzForwardHide")(id, hidden); }
  void set(const char* key, int64_t value) { control<void(const char*, int64_t)>("QzForwardSet")(key, value); }
  // Every fault undone.
  void reset() { control<void()>("QzForwardReset")(); }

  // Drops `held` at the start of the next call of that GenTL function.
  template <class T>
  void dropDuring(const char* function, std::shared_ptr<T>& held)
  {
    control<void(const char*, void (*)(void*), void*)>("QzForwardBeforeNext")(
      function, [](void* p) { static_cast<std::shared_ptr<T>*>(p)->reset(); }, &held);
  }

  // What f returns, in a thread of its own. A call that does not return in
  // time is a deadlock: it is reported and the process ends, since nothing
  // can be cleaned up around a thread that waits for ever.
  template <class F>
  static auto returning(F&& f) -> decltype(f())
  {
    std::packaged_task<decltype(f())()> task(std::forward<F>(f));
    auto result = task.get_future();
    std::thread thread(std::move(task));
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      std::fprintf(stderr, "The call did not return: deadlock\n");
      std::fflush(stderr);
      std::_Exit(1);
    }
    thread.join();
    return result.get();
  }

  std::string forwarder;
};

} // namespace qzgtest
