// Registers bound to a listener's members (as they are or compared with a
// value), to a target's setters and to the listener's methods: the value
// each sees, and that removing the listener's callbacks ends all of them.
#include "test_map.h"

#include <registers/register_binding.h>

#include <atomic>
#include <string>
#include <vector>

using GenTLCore::qz_depth_engine::RegisterBinding;
using GenTLCore::qz_depth_engine::RegisterMap;
using qztest::portWrite;
using qztest::TestMap;

namespace {

// Binds the registers of a small map to a local Listener, and in one test to a Target, through a
// RegisterBinding, then writes registers and looks at what arrived. The fixture gives the
// registers known start values before any binding exists. Each test ends by removing the callbacks
// under the listener's address and writing once more, to show that the bound members stay as they
// were.
const unsigned kCount = 0x0;
const unsigned kFactor = 0x4;
const unsigned kOn = 0x8;
const unsigned kName = 0xc;

struct Target
{
  // The setters append instead of overwriting, so a test sees how often they ran as well as with
  // which value.
  void setCount(int value) { counts.push_back(value); }
  void setName(const std::string& value) { names.push_back(value); }
  std::vector<int> counts;
  std::vector<std::string> names;
};

struct Listener
{
  // The start values differ from what the fixture puts into the registers (7, 1.5 and true), so a
  // check right after binding proves that the mirror copied the value.
  std::atomic<int32_t> count{-1};
  std::atomic<float> factor{0.0f};
  std::atomic<bool> on{false};
  std::atomic<bool> countIsSeven{false};
  std::vector<unsigned> written;
  void onWrite(RegisterMap*, unsigned address) { written.push_back(address); }
};

struct RegisterBindingTest : ::testing::Test
{
  RegisterBindingTest()
  {
    map.addUInt32(kCount, true, true, 7);
    map.addFloat32(kFactor, true, true, 1.5f);
    map.addBool(kOn, true, true, true);
    // The string takes the 8 bytes from 0xc to 0x13, right behind the three registers that lie
    // four bytes apart.
    map.addString(kName, 8, true, true, "");
    map.finalize();
  }
  TestMap map;
};

TEST_F(RegisterBindingTest, MirrorsTakeTheValueNowAndAtEveryWriteUntilTheListenerIsRemoved)
{
  Listener listener;
  RegisterBinding<Listener> bind(map, &listener);
  bind.mirror(kCount, &Listener::count);
  bind.mirror(kFactor, &Listener::factor);
  bind.mirror(kOn, &Listener::on);
  // No register has been written since the binding, so these values come from the mirror calls
  // themselves.
  EXPECT_EQ(listener.count, 7);
  EXPECT_EQ(listener.factor, 1.5f);
  EXPECT_TRUE(listener.on);

  map.setUInt32(kCount, 0xffffffffu, false);
  map.setFloat32(kFactor, -2.0f, false);
  map.setBool(kOn, false, false);
  EXPECT_EQ(listener.count, -1); // a signed member reads the UInt32 register's bits
  EXPECT_EQ(listener.factor, -2.0f);
  EXPECT_FALSE(listener.on);

  map.setUInt32(kCount, 3, true); // a silent write reaches no callback
  EXPECT_EQ(listener.count, -1);

  map.removeCallbacks(&listener);
  map.setUInt32(kCount, 4, false);
  // The register holds 4 by now; the member keeps the last value it was given.
  EXPECT_EQ(listener.count, -1);
}

TEST_F(RegisterBindingTest, AComparingMirrorHoldsWhetherTheRegisterHoldsTheValue)
{
  Listener listener;
  RegisterBinding<Listener> bind(map, &listener);
  bind.mirrorEquals(kCount, &Listener::countIsSeven, 7);
  EXPECT_TRUE(listener.countIsSeven);
  portWrite(map, kCount, {0, 0, 1, 7}); // 0x107: the whole value counts
  EXPECT_FALSE(listener.countIsSeven);
  map.setUInt32(kCount, 7, false);
  EXPECT_TRUE(listener.countIsSeven);

  map.removeCallbacks(&listener);
  map.setUInt32(kCount, 8, false);
  // The register holds 8, so a mirror that was still bound would have turned this to false.
  EXPECT_TRUE(listener.countIsSeven);
}

TEST_F(RegisterBindingTest, SettersAndMethodsGetEveryWriteOfThePortAsTheirType)
{
  Listener listener;
  Target target;
  RegisterBinding<Listener> bind(map, &listener);
  // The setters call the target but are registered for the listener, so removing the listener's
  // callbacks below ends the target's calls too.
  bind.setter(kCount, &target, &Target::setCount);
  bind.setter(kName, &target, &Target::setName);
  bind.method(kCount, &Listener::onWrite);
  EXPECT_TRUE(target.counts.empty()); // nothing before a write

  // The port carries the register's bytes most significant first, so these four make 9.
  portWrite(map, kCount, {0, 0, 0, 9});
  map.setString(kName, "left", false);
  EXPECT_EQ(target.counts, std::vector<int>{9});
  EXPECT_EQ(target.names, std::vector<std::string>{"left"});
  EXPECT_EQ(listener.written, std::vector<unsigned>{kCount});

  map.removeCallbacks(&listener);
  map.setUInt32(kCount, 1, false);
  EXPECT_EQ(target.counts, std::vector<int>{9});
  EXPECT_EQ(listener.written, std::vector<unsigned>{kCount});
}

} // namespace
