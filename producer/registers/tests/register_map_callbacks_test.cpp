// Change callbacks of the register map: when they run, with which address,
// and how listeners remove theirs.
#include "test_map.h"

#include <memory>
#include <thread>

using GenTLCore::qz_depth_engine::RegisterMap;
using qztest::portWrite;
using qztest::TestMap;
using qztest::thrownMessage;

namespace {

struct Fixture : ::testing::Test
{
  Fixture()
  {
    map.addUInt32(0x0, true, true, 0);
    map.addUInt32(0x4, true, true, 0);
    map.addString(0x8, 8, true, true, "");
    map.finalize();
  }
  TestMap map;
};

// A listener that counts its calls and removes its callbacks when it goes.
struct Listener
{
  explicit Listener(RegisterMap& m) : map(m) {}
  ~Listener() { map.removeCallbacks(this); }
  void follow(unsigned address)
  {
    map.addCallback(address, [this](RegisterMap*, unsigned a) { onChange(a); }, this);
  }
  void onChange(unsigned address) { seen.push_back(address); }
  RegisterMap& map;
  std::vector<unsigned> seen;
};

} // namespace

using RegisterMapCallbacks = Fixture;

TEST_F(RegisterMapCallbacks, RunAfterEveryWriteThatIsNotSilent)
{
  std::vector<std::pair<RegisterMap*, unsigned>> calls;
  map.addCallback(0x0, [&](RegisterMap* m, unsigned a) { calls.emplace_back(m, a); });
  map.setUInt32(0x0, 5, false);
  map.setUInt32(0x0, 5, false); // unchanged value: called again
  map.setUInt32(0x0, 6, true);  // silent: not called
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], std::make_pair(static_cast<RegisterMap*>(&map), 0u));

  // A port write into the middle of the register: only those bytes, one call with the start address.
  portWrite(map, 0x1, {0xAA, 0xBB});
  EXPECT_EQ(map.getUInt32(0x0), 0x00AABB06u);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].second, 0u);

  map.setString(0x8, "x", false);
  map.setBytes(0x0, "\0\0\0\0", 4, false);
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(RegisterMapCallbacks, RunInRegistrationOrderAndMayUseTheMap)
{
  std::vector<int> order;
  map.addCallback(0x0, [&](RegisterMap* m, unsigned) {
    order.push_back(1);
    m->setUInt32(0x4, m->getUInt32(0x0) * 2, false); // nested, non-silent write
  });
  map.addCallback(0x0, [&](RegisterMap*, unsigned) { order.push_back(2); });
  map.addCallback(0x4, [&](RegisterMap*, unsigned) { order.push_back(3); });
  map.setUInt32(0x0, 21, false);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(map.getUInt32(0x4), 42u);
}

TEST_F(RegisterMapCallbacks, ExceptionsPropagateAndReleaseTheMap)
{
  map.addCallback(0x0, [](RegisterMap*, unsigned) { throw std::invalid_argument("listener failed"); });
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.setUInt32(0x0, 1, false); }), "listener failed");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portWrite(map, 0x0, {0, 0, 0, 2}); }), "listener failed");
  EXPECT_EQ(map.getUInt32(0x0), 2u);
  uint32_t seen = 0;
  std::thread other([&] { seen = map.getUInt32(0x0); }); // would block for ever if the lock were kept
  other.join();
  EXPECT_EQ(seen, 2u);
}

TEST_F(RegisterMapCallbacks, ClearAndAddNeedAnExistingRegister)
{
  int calls = 0;
  map.addCallback(0x0, [&](RegisterMap*, unsigned) { ++calls; });
  map.clearCallbacks(0x0);
  map.setUInt32(0x0, 1, false);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.addCallback(0x2, [](RegisterMap*, unsigned) {}); }),
            "Register 0x2 does not exist in register map");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.clearCallbacks(0x10); }), "Register 0x10 does not exist in register map");
}

TEST_F(RegisterMapCallbacks, RemovedByOwnerWithoutTouchingOtherListeners)
{
  int others = 0;
  map.addCallback(0x0, [&](RegisterMap*, unsigned) { ++others; });
  auto a = std::make_unique<Listener>(map);
  Listener b(map);
  a->follow(0x0);
  a->follow(0x4);
  b.follow(0x0);
  map.setUInt32(0x0, 1, false);
  a.reset(); // its destructor removes its callbacks; writes must not reach the freed object
  map.setUInt32(0x0, 2, false);
  map.setUInt32(0x4, 2, false);
  EXPECT_EQ(b.seen, (std::vector<unsigned>{0x0, 0x0}));
  EXPECT_EQ(others, 2);
  map.removeCallbacks(nullptr); // no key, nothing removed
  map.setUInt32(0x0, 3, false);
  EXPECT_EQ(others, 3);
}

TEST_F(RegisterMapCallbacks, ChangesWhileCallbacksRunTakeEffectAfterwards)
{
  std::vector<int> order;
  Listener later(map);
  int added = 0;
  map.addCallback(0x0, [&](RegisterMap* m, unsigned) {
    order.push_back(1);
    m->removeCallbacks(&later);                                      // a later callback of this write
    m->addCallback(0x0, [&](RegisterMap*, unsigned) { ++added; }); // runs from the next write on
  });
  later.follow(0x0);
  map.setUInt32(0x0, 1, false);
  EXPECT_TRUE(later.seen.empty());
  EXPECT_EQ(added, 0);
  map.setUInt32(0x0, 2, false);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(order, (std::vector<int>{1, 1}));

  // A callback that clears its own register's callbacks, itself included.
  int selfCalls = 0;
  map.addCallback(0x4, [&](RegisterMap* m, unsigned a) {
    ++selfCalls;
    m->clearCallbacks(a);
  });
  map.addCallback(0x4, [&](RegisterMap*, unsigned) { ++selfCalls; });
  map.setUInt32(0x4, 1, false);
  map.setUInt32(0x4, 1, false);
  EXPECT_EQ(selfCalls, 1);
}
