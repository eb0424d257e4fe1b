// Listings of a vendor's producer that hides a device, while another thread
// opens that device and lets go of it: the last reference may go in either
// thread, inside a listing or outside, and every opened device is closed.
#include "forwarder_fixture.h"

#include <atomic>

namespace qzgtest {
namespace {

using VendorFaultsStress = ForwardedTest;

TEST_F(VendorFaultsStress, ListingsWhileAnotherThreadDropsTheOpenDeviceTheyHide)
{
  std::shared_ptr<qzg::Interface> itf = twoCameras();
  resetCounts(path);
  // Listings that take a while, so that the other thread lets go of the
  // device while one of them runs.
  set("updateDelayUs", 300);
  const int opened = returning([&] {
    std::atomic<bool> done{false};
    std::thread lister([&] {
      while (!done) {
        for (const std::shared_ptr<qzg::Device>& d : itf->getDevices())
          EXPECT_FALSE(d->getID().empty());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    int opens = 0;
    for (int i = 0; i < 200; ++i) {
      hide("cam1", false);
      std::shared_ptr<qzg::Device> d;
      for (const std::shared_ptr<qzg::Device>& listed : itf->getDevices())
        if (listed->getID() == "cam1")
          d = listed;
      if (!d)
        continue;
      d->open(qzg::Device::READONLY);
      ++opens;
      hide("cam1");
      // At a different moment of the other thread's listing each time; the
      // device stays hidden until that listing has counted the devices.
      std::this_thread::sleep_for(std::chrono::microseconds(i % 8 * 50));
      d.reset();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    done = true;
    lister.join();
    return opens;
  });
  EXPECT_EQ(opened, 200);
  // The same object may be opened twice while a listing holds it; it closes once.
  EXPECT_GT(count(path, "IFOpenDevice"), 0);
  EXPECT_EQ(count(path, "DevClose"), count(path, "IFOpenDevice"));
}

} // namespace
} // namespace qzgtest
