// Emptying a system's interface cache while another thread lists it.
#include <support/simcam_fixture.h>

#include <thread>

namespace qzgtest {
namespace {

using SystemStress = SimCamTest;

TEST_F(SystemStress, ClearingInterfacesWhileListing)
{
  writeConfig("[interface if0]\n[interface if1]\n[camera cam0]\n");
  useProducer();
  std::shared_ptr<qzg::System> system = onlySystem();
  system->open();
  std::thread lister([&] {
    for (int i = 0; i < 200; ++i) {
      for (const std::shared_ptr<qzg::Interface>& itf : system->getInterfaces())
        EXPECT_FALSE(itf->getID().empty());
    }
  });
  for (int i = 0; i < 200; ++i)
    system->clearInterfaces();
  lister.join();
  // The lister may have refilled the cache after the last clearing, and cached interfaces keep the
  // TL open. Without this call the handle could outlive close().
  system->clearInterfaces();
  system->close();
  EXPECT_EQ(system->getHandle(), nullptr);
}

} // namespace
} // namespace qzgtest
