/*
 * Checks the order, failure and clearing rules of ListenerList. The listeners leave traces in a
 * string, a counter or flags, and the tests read these once publish() or clear() has returned. One
 * test publishes from a second thread so that clear() meets a listener still at work.
 */
#include <records/listener_list.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace GenTLCore::qz_depth_engine;

using Record = std::shared_ptr<const int>;

TEST(ListenerList, PublishesInOrderAndStopsAtAFailure)
{
  ListenerList<Record> list;
  std::string calls;
  list.publish(std::make_shared<const int>(0)); // nobody listens
  list.add([&](const Record& r) { calls += "a" + std::to_string(*r); });
  list.add([&](const Record&) { throw std::runtime_error("listener"); });
  list.add([&](const Record& r) { calls += "c" + std::to_string(*r); });
  EXPECT_THROW(list.publish(std::make_shared<const int>(1)), std::runtime_error);
  // The exception leaves publish(), so the third listener is not reached and no "c1" follows.
  EXPECT_EQ(calls, "a1");

  list.clear();
  list.add([&](const Record& r) { calls += "n" + std::to_string(*r); });
  list.publish(std::make_shared<const int>(2));
  EXPECT_EQ(calls, "a1n2");

  list.add(ListenerList<Record>::Listener());
  EXPECT_THROW(list.publish(std::make_shared<const int>(3)), std::bad_function_call);
}

TEST(ListenerList, ClearWaitsForARunningPublication)
{
  ListenerList<Record> list;
  std::atomic<bool> inside{false};
  std::atomic<bool> finished{false};
  list.add([&](const Record&) {
    inside = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    finished = true;
  });
  std::thread publisher([&] { list.publish(std::make_shared<const int>(1)); });
  // Wait until the listener runs: an earlier clear() could empty the list first, and finished
  // would still be false.
  while (!inside)
    std::this_thread::yield();
  list.clear();
  EXPECT_TRUE(finished); // the listener had returned before clear did
  publisher.join();
}

TEST(ListenerList, ListenerMayClearItsOwnList)
{
  ListenerList<Record> list;
  int calls = 0;
  list.add([&](const Record&) {
    ++calls;
    list.clear(); // from the publishing thread: no wait for itself
  });
  list.publish(std::make_shared<const int>(1));
  // Finds the list empty, so the count stays at 1.
  list.publish(std::make_shared<const int>(2));
  EXPECT_EQ(calls, 1);
}
