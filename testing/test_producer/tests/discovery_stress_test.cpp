// Interface discovery while another thread reads the list and opens and closes
// interfaces: every answer names a known interface, an opened interface is the
// one asked for, and nothing reads outside the list.
#include "producer_fixture.h"

#include <atomic>
#include <chrono>
#include <random>
#include <set>
#include <thread>

using namespace qztest;

TEST_F(ProducerTest, InterfaceDiscoveryWhileListing)
{
  TL_HANDLE system = OpenSystem();
  const char* const scripts[] = {"A,B,C", "C,A", "", "B,D,E", "!fail", "A,X/null,B", "-,E", "D", "A,B,C,D,E", "!throw"};
  const std::set<std::string> known = {"A", "B", "C", "D", "E"};
  std::atomic<bool> done{false};
  std::atomic<int> opened{0};

  std::thread reader([&] {
    std::mt19937 random(7);
    while (!done.load()) {
      uint32_t n = 0;
      ASSERT_EQ(p.TLGetNumInterfaces(system, &n), GC_ERR_SUCCESS);
      for (uint32_t i = 0; i <= n; ++i) {
        char id[32] = {};
        size_t size = sizeof id;
        GC_ERROR rc = p.TLGetInterfaceID(system, i, id, &size);
        if (rc == GC_ERR_SUCCESS) {
          EXPECT_TRUE(known.count(id)) << id;
        } else {
          EXPECT_EQ(rc, GC_ERR_INVALID_INDEX);
        }
      }
      char selected[128] = {};
      size_t size = sizeof selected;
      ASSERT_EQ(p.GCReadPort(system, 0x10000010, selected, &size), GC_ERR_SUCCESS);
      if (selected[0]) {
        EXPECT_TRUE(known.count(selected)) << selected;
      }
      const std::string want(1, static_cast<char>('A' + random() % 5));
      IF_HANDLE iface = nullptr;
      GC_ERROR rc = p.TLOpenInterface(system, want.c_str(), &iface);
      if (rc == GC_ERR_SUCCESS) {
        ++opened;
        EXPECT_EQ(InfoText(p.IFGetInfo, iface, INTERFACE_INFO_ID), want);
        EXPECT_EQ(p.IFClose(iface), GC_ERR_SUCCESS);
      } else {
        EXPECT_TRUE(rc == GC_ERR_INVALID_ID || rc == GC_ERR_ACCESS_DENIED || rc == GC_ERR_IO ||
                    rc == GC_ERR_ERROR)
            << rc;
      }
    }
  });

  std::mt19937 random(11);
  for (int i = 0; i < 400; ++i) {
    p.SetDiscovery("system", scripts[random() % (sizeof scripts / sizeof scripts[0])]);
    bool8_t changed = false;
    const GC_ERROR rc = p.TLUpdateInterfaceList(system, &changed, 10);
    EXPECT_TRUE(rc == GC_ERR_SUCCESS || rc == GC_ERR_IO || rc == GC_ERR_OUT_OF_MEMORY || rc == GC_ERR_ERROR) << rc;
  }
  // The updates can finish before the reader got one open through; with a
  // stable list it must succeed soon.
  p.SetDiscovery("system", "A,B,C,D,E");
  bool8_t changed = false;
  EXPECT_EQ(p.TLUpdateInterfaceList(system, &changed, 10), GC_ERR_SUCCESS);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (opened.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  done = true;
  reader.join();
  EXPECT_GT(opened.load(), 0);
}
