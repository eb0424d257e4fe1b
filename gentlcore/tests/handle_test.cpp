/*
 * Tests shared handles, the open and initialize states of a handle, and the registration of events
 * at a module. The Test classes override the hooks that the base classes call and answer with
 * values set by the test, so success and failure can be switched between two calls. Failed
 * registrations are also checked through the thread's last error, which the next failing call may
 * replace, so it is read right after the call.
 */
#include <gentlcore/events/event_src.h>
#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/modules/module.h>
#include <gentlcore/os/tls_control.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace GenTLCore;
using namespace GenTL;

namespace {

// Counts destroyed TestHandles in the whole program; a test that reads it must reset it first.
int g_destroyed = 0;

class TestHandle : public GenTLHandle
{
public:
  ~TestHandle() override { ++g_destroyed; }
  std::string GetID() override { return "id"; }
  // Returned by OnOpen, and so by Open; anything but success leaves the handle closed.
  GC_ERROR openResult = GC_ERR_SUCCESS;
  int initRuns = 0;
  bool failInit = false;

protected:
  GC_ERROR OnOpen() override { return openResult; }
  void Initialize() override
  {
    // Counted before the throw, so that failed attempts show up as well.
    ++initRuns;
    if (failInit)
      throw std::runtime_error("init failed");
  }
};

class TestEvent : public GenTLEvent
{
public:
  std::string GetID() override { return "event"; }
  EVENT_TYPE GetEventType() const override { return EVENT_NEW_BUFFER; }
};

class TestModule : public GenTLModule
{
public:
  std::string GetID() override { return "module"; }
  // Answers of the two registration hooks, changed by the test between calls.
  bool unregisterOk = true;
  GC_ERROR registerResult = GC_ERR_SUCCESS;

protected:
  GC_ERROR OnRegisterEvent(EVENT_TYPE) override { return registerResult; }
  bool OnUnregisterEvent(EVENT_TYPE) override { return unregisterOk; }
  std::string GetModuleName() override { return "TestModule"; }
  std::string GetPortName() override { return "TestPort"; }
};

// Copies the record of the calling thread, so it must run on the thread that made the failing
// call.
LastErrorRecord LastError()
{
  LastErrorRecord r;
  TLSControl::GetLastError(r);
  return r;
}

} // namespace

TEST(HandlePtr, SharesOneCounterAcrossCasts)
{
  g_destroyed = 0;
  HandlePtr<GenTLHandle> empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.UseCount(), 1); // even an empty holder owns its counter
  {
    HandlePtr<TestHandle> a(new TestHandle);
    HandlePtr<GenTLHandle> base(a);
    EXPECT_EQ(a.UseCount(), 2);
    HandlePtr<TestHandle> back = base.DynamicCast<TestHandle>();
    EXPECT_EQ(back.Get(), a.Get());
    // The holders a, base and back share one counter although their types differ.
    EXPECT_EQ(a.UseCount(), 3);
    // A cast to an unrelated type gives an empty holder instead of throwing.
    EXPECT_FALSE(base.DynamicCast<GenTLEvent>());
    back.Release();
    EXPECT_EQ(a.UseCount(), 2);
  }
  // Two holders of different types went out of scope, yet the object was destroyed just once.
  EXPECT_EQ(g_destroyed, 1);
}

TEST(GenTLHandle, StateMachine)
{
  TestHandle h;
  EXPECT_FALSE(h.IsOpen());
  EXPECT_FALSE(h.IsInaccessible());
  EXPECT_FALSE(h.IsInitialized());

  h.openResult = GC_ERR_ACCESS_DENIED;
  // The hook's error is passed on and the handle can still be opened later.
  EXPECT_EQ(h.Open(), GC_ERR_ACCESS_DENIED);
  EXPECT_FALSE(h.IsOpen());
  h.openResult = GC_ERR_SUCCESS;
  EXPECT_EQ(h.Open(), GC_ERR_SUCCESS);
  EXPECT_TRUE(h.IsOpen());

  // Cleared while open, marked again: the pending clear still applies at close.
  h.MarkInaccessible();
  h.ClearInaccessible();
  EXPECT_TRUE(h.IsInaccessible());
  h.MarkInaccessible();
  // Close carries out the clear requested while the handle was open, even though it was marked
  // again since.
  EXPECT_EQ(h.Close(), GC_ERR_SUCCESS);
  EXPECT_FALSE(h.IsOpen());
  EXPECT_FALSE(h.IsInaccessible());

  h.MarkInaccessible();
  h.ClearInaccessible(); // not open: at once
  EXPECT_FALSE(h.IsInaccessible());
}

TEST(GenTLHandle, InitializeOnceRunsOnceAndRetriesAfterAFailure)
{
  TestHandle h;
  h.InitializeOnce();
  h.InitializeOnce();
  EXPECT_EQ(h.initRuns, 1);
  EXPECT_TRUE(h.IsInitialized());

  TestHandle failing;
  failing.failInit = true;
  EXPECT_THROW(failing.InitializeOnce(), std::runtime_error);
  // An exception must not count as done, or the handle could never be initialized afterwards.
  EXPECT_FALSE(failing.IsInitialized());
  failing.failInit = false;
  failing.InitializeOnce();
  // One run that threw and one that succeeded.
  EXPECT_EQ(failing.initRuns, 2);
  EXPECT_TRUE(failing.Open() == GC_ERR_SUCCESS); // the mutex was released by the exception
}

TEST(GenTLEventSrc, RegistrationOfEvents)
{
  TestModule module;
  HandlePtr<GenTLEvent> out;
  // The module has no event of this type yet, so the call fails and the output holder stays empty.
  EXPECT_EQ(module.RegisterEvent(EVENT_NEW_BUFFER, out), GC_ERR_NOT_IMPLEMENTED);
  EXPECT_FALSE(out);
  EXPECT_EQ(LastError().text, "RegisterEvent: requested event type not implemented for given module.");

  HandlePtr<GenTLEvent> event(new TestEvent);
  module.AddEvent(event);
  module.AddEvent(HandlePtr<GenTLEvent>(new TestEvent)); // the first of a type stays
  module.MarkEventsReady();
  EXPECT_TRUE(module.AreEventsReady());

  HandlePtr<GenTLEvent> first;
  HandlePtr<GenTLEvent> second;
  EXPECT_EQ(module.RegisterEvent(EVENT_NEW_BUFFER, first), GC_ERR_SUCCESS);
  // Registering the same type twice succeeds and gives the same event both times.
  EXPECT_EQ(module.RegisterEvent(EVENT_NEW_BUFFER, second), GC_ERR_SUCCESS);
  EXPECT_EQ(first.Get(), event.Get());
  EXPECT_EQ(second.Get(), event.Get());

  module.registerResult = GC_ERR_BUSY;
  HandlePtr<GenTLEvent> refused;
  EXPECT_EQ(module.RegisterEvent(EVENT_NEW_BUFFER, refused), GC_ERR_BUSY);
  // When the hook refuses, its error is returned and no event is handed out.
  EXPECT_FALSE(refused);

  module.unregisterOk = false;
  HandlePtr<GenTLEvent> back;
  // A failed cleanup is reported, yet the event is still handed back so the caller can finish with
  // it.
  EXPECT_EQ(module.UnregisterEvent(EVENT_NEW_BUFFER, back), GC_ERR_ERROR);
  EXPECT_EQ(back.Get(), event.Get());
  EXPECT_EQ(LastError().text, "UnregisterEvent: the event type specific cleanup failed.");
  // No event of type EVENT_ERROR was added to this module.
  EXPECT_EQ(module.UnregisterEvent(EVENT_ERROR, back), GC_ERR_NOT_IMPLEMENTED);
}
