// The hand-over between acquisitions: a delivery that is in flight when
// AcquisitionStop or AcquisitionStart begins the next acquisition lands
// before that call returns, and one of an acquisition that has ended never
// lands.
#include <pipeline/acquisition_epoch.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using GenTLCore::qz_depth_engine::AcquisitionEpoch;

TEST(AcquisitionEpoch, ADeliveryInFlightLandsBeforeTheNextAcquisitionBegins)
{
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    AcquisitionEpoch epoch;
    const uint64_t first = epoch.current();
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> landed{false};
    std::thread delivery([&] {
      EXPECT_TRUE(epoch.handOverIfCurrent(first, [&] {
        entered.set_value();
        released.wait();
        landed = true;
      }));
    });
    entered.get_future().wait();
    // The stop begins while the delivery is held in flight.
    std::future<bool> stop = std::async(std::launch::async, [&] {
      epoch.advance();
      return landed.load();
    });
    // It cannot return while the delivery is still held.
    EXPECT_EQ(stop.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    EXPECT_TRUE(stop.get()) << "the stop returned before the delivery landed";
    delivery.join();
    EXPECT_EQ(epoch.current(), first + 1);
    // What the ended acquisition still has in flight is not handed over.
    bool ran = false;
    EXPECT_FALSE(epoch.handOverIfCurrent(first, [&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(epoch.handOverIfCurrent(first + 1, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    // A pair made outside the grab belongs to every acquisition.
    EXPECT_TRUE(epoch.isCurrent(0));
  }
}

} // namespace
