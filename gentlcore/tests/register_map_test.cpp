// Register maps: pieces per register, bounds, access and partial writes.
#include <gentlcore/modules/register_map.h>
#include <gentlcore/os/tls_control.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;

namespace {

// Registers: 0x0 uint32 RW (1), 0x4 uint32 RW (2), 0x8 uint32 WO (3), gap,
// 0x10 string 32 RW (4), 0x30 string 128 RO (5), 0xB0 uint32 dynamic (6),
// 0xB4 raw 8 RW (7), 0xBC custom uint64 WO (10001).
class TestMap : public GenTLRegisterMap
{
public:
  // With finalize false the map stays open, so a test can add registers before calling
  // FinalizeRegMap itself.
  explicit TestMap(bool finalize = true)
  {
    AddUInt32Register(0x0, REG_ACCESS_RW, 1);
    AddUInt32Register(0x4, REG_ACCESS_RW, 2);
    AddUInt32Register(0x8, REG_ACCESS_WO, 3);
    AddRegister(0x10, 32, REG_ACCESS_RW, 4);
    AddRegister(0x30, 128, REG_ACCESS_RO, 5);
    AddUInt32Register(0xB0, REG_ACCESS_DYNAMIC, 6);
    AddRawRegister(0xB4, 8, REG_ACCESS_RW, 7, false);
    AddUInt64Register(0xBC, REG_ACCESS_WO, 10001);
    if (finalize)
      FinalizeRegMap();
  }
  using GenTLRegisterMap::AddUInt32Register;

  // Log of the integer and string hooks in call order, such as "r1" or "w4". Raw reads leave no
  // entry.
  std::vector<std::string> calls;
  // Indexed by register id, not by address, so ids of uint32 registers must stay below 8. The
  // bytes of the preset values all differ, which shows exactly which piece a read returned.
  uint32_t values[8] = {0, 0x44332211, 0x88776655, 0, 0, 0, 0, 0};
  std::string text4;
  std::string text5 = "abc";
  // Shorter than the 8 bytes declared for register 7, to provoke a short read.
  std::vector<uint8_t> raw = {1, 2, 3};
  // The answer for the dynamic register; a test may change it after the map is finalized.
  int32_t dynamicAccess = REG_ACCESS_RW;

protected:
  int32_t GetDynamicRegisterAccess(int32_t) override { return dynamicAccess; }
  GC_ERROR ReadUInt32Register(int32_t id, uint32_t& v) override
  {
    calls.push_back("r" + std::to_string(id));
    v = values[id];
    return GC_ERR_SUCCESS;
  }
  GC_ERROR WriteUInt32Register(int32_t id, uint32_t v) override
  {
    calls.push_back("w" + std::to_string(id));
    values[id] = v;
    return GC_ERR_SUCCESS;
  }
  GC_ERROR ReadStringRegister(int32_t id, std::string& v) override
  {
    calls.push_back("r" + std::to_string(id));
    // Any id other than 4 reads text5; in this map that is register 5.
    v = id == 4 ? text4 : text5;
    return GC_ERR_SUCCESS;
  }
  GC_ERROR WriteStringRegister(int32_t id, const std::string& v) override
  {
    calls.push_back("w" + std::to_string(id));
    // The id is not needed because register 4 is the only writable string. The text is kept with
    // its full length, embedded zeros included.
    text4 = v;
    return GC_ERR_SUCCESS;
  }
  GC_ERROR ReadRawRegister(int32_t, std::vector<uint8_t>& v) override
  {
    v = raw;
    return GC_ERR_SUCCESS;
  }
};

LastErrorRecord Last()
{
  LastErrorRecord r;
  TLSControl::GetLastError(r);
  return r;
}

// The size is a local copy, so the value the map hands back is dropped. Tests that need it must
// call ReadRegisters directly.
GC_ERROR Read(TestMap& m, uint64_t a, void* b, size_t n) { return m.ReadRegisters(a, b, &n); }
GC_ERROR Write(TestMap& m, uint64_t a, const void* b, size_t n) { return m.WriteRegisters(a, b, &n); }

} // namespace

TEST(RegisterMap, ReadsArePiecesOfTheTouchedRegisters)
{
  TestMap m;
  EXPECT_EQ(m.GetStart(), 0u);
  // The end is exclusive: the last register starts at 0xBC and has 8 bytes, which gives 0xC4.
  EXPECT_EQ(m.GetEnd(), 0xC4u);
  uint8_t two[2] = {};
  // Register 1 holds 0x44332211, laid out as 11 22 33 44, so two bytes from offset 1 are 22 33.
  ASSERT_EQ(Read(m, 1, two, 2), GC_ERR_SUCCESS);
  EXPECT_EQ(two[0], 0x22);
  EXPECT_EQ(two[1], 0x33);

  m.calls.clear();
  uint32_t both[2] = {};
  ASSERT_EQ(Read(m, 0, both, 8), GC_ERR_SUCCESS);
  EXPECT_EQ(both[0], 0x44332211u);
  EXPECT_EQ(both[1], 0x88776655u);
  EXPECT_EQ(m.calls, (std::vector<std::string>{"r1", "r2"}));

  // The 'x' filling proves that the 125 bytes after "abc" are cleared by the read.
  std::vector<char> text(128, 'x');
  ASSERT_EQ(Read(m, 0x30, text.data(), 128), GC_ERR_SUCCESS);
  EXPECT_EQ(std::string(text.data(), 3), "abc");
  for (size_t i = 3; i < 128; ++i)
    ASSERT_EQ(text[i], 0) << i;

  uint8_t rawOut[4] = {};
  // The hook supplies 3 bytes: a request for 2 can be met, a request for 4 cannot.
  EXPECT_EQ(Read(m, 0xB4, rawOut, 2), GC_ERR_SUCCESS);
  EXPECT_EQ(Read(m, 0xB4, rawOut, 4), GC_ERR_IO);
  EXPECT_EQ(Last().text, "Failed to read all requested data from raw register");
}

TEST(RegisterMap, RefusedRequestsTouchNoRegister)
{
  // Where several rules are broken, the lowest address decides: 16 bytes from 0x0 meet the
  // write-only register at 0x8 before the gap at 0xC, so access is reported. A write of 12 from
  // 0x4 may touch 0x8 and fails at the gap. Two bytes from 0xC3 end at 0xC5, one past the end.
  // With 64-bit sizes, the last two rows would wrap to ends of 1 and 2 if start and size were
  // simply added.
  struct Case
  {
    uint64_t address;
    size_t size;
    bool write;
    GC_ERROR code;
    const char* text;
  } const cases[] = {
      {0x8, 4, false, GC_ERR_ACCESS_DENIED, "The read request contains unreadable register(s)."},
      {0xC, 8, false, GC_ERR_INVALID_ADDRESS, "The read request contains invalid addresses."},
      {0x0, 16, false, GC_ERR_ACCESS_DENIED, "The read request contains unreadable register(s)."},
      {0xC3, 2, false, GC_ERR_INVALID_ADDRESS, "The read request exceeds bounds of the register map."},
      {0x0, 0, false, GC_ERR_INVALID_PARAMETER, "The read request of zero size required."},
      {0x0, 0, true, GC_ERR_INVALID_PARAMETER, "The write request of zero size required."},
      {0xC4, 1, true, GC_ERR_INVALID_ADDRESS, "The write request exceeds bounds of the register map."},
      {0x30, 4, true, GC_ERR_ACCESS_DENIED, "The write request contains unwritable register(s)."},
      {0x4, 12, true, GC_ERR_INVALID_ADDRESS, "The write request contains invalid addresses."},
      // Sizes and addresses near the top of the address space do not wrap around.
      {0x4, ~size_t(0) - 2, false, GC_ERR_INVALID_ADDRESS, "The read request exceeds bounds of the register map."},
      {~uint64_t(0) - 1, 4, true, GC_ERR_INVALID_ADDRESS, "The write request exceeds bounds of the register map."},
  };
  for (const Case& c : cases) {
    // A new map for each case, so the call log belongs to this request alone.
    TestMap m;
    // Far smaller than the largest size in the table, which works only because that request is
    // refused before any data is copied.
    std::vector<uint8_t> buffer(256, 0);
    size_t size = c.size;
    GC_ERROR rc = c.write ? m.WriteRegisters(c.address, buffer.data(), &size)
                          : m.ReadRegisters(c.address, buffer.data(), &size);
    EXPECT_EQ(rc, c.code) << std::hex << c.address;
    EXPECT_EQ(Last().text, c.text);
    // Holds even if the first registers of the range were accessible: the whole range is checked
    // before the first hook runs.
    EXPECT_TRUE(m.calls.empty()) << std::hex << c.address;
  }

  // The registers are added but not finalized, so even address 0 is invalid.
  TestMap unfinished(false);
  uint32_t v = 0;
  EXPECT_EQ(Read(unfinished, 0, &v, 4), GC_ERR_INVALID_ADDRESS);
}

TEST(RegisterMap, WholeAndPartialWrites)
{
  TestMap m;
  // The initializer pads "hello" with zeros to 32 bytes. A write of the whole register passes them
  // all on, hence the comparison with the length given.
  char whole[32] = "hello";
  ASSERT_EQ(Write(m, 0x10, whole, 32), GC_ERR_SUCCESS);
  EXPECT_EQ(m.text4, std::string(whole, 32)); // zero bytes included

  m.calls.clear();
  ASSERT_EQ(Write(m, 0x10, "abc", 4), GC_ERR_SUCCESS); // the fourth byte is the terminating zero
  EXPECT_EQ(m.text4, "abc");
  // A write from the start of the register that ends in a zero is a complete string, so the old
  // text need not be read.
  EXPECT_EQ(m.calls, (std::vector<std::string>{"w4"}));

  m.calls.clear();
  // Offset 2 into "abc": X replaces the c and Y extends the text. Without a terminating zero the
  // old content is needed first.
  ASSERT_EQ(Write(m, 0x12, "XY", 2), GC_ERR_SUCCESS); // read, merge, write back
  EXPECT_EQ(m.text4, std::string("abXY"));
  EXPECT_EQ(m.calls, (std::vector<std::string>{"r4", "w4"}));

  m.calls.clear();
  const uint8_t two[2] = {0xAA, 0xBB};
  // The bytes 11 22 33 44 become 11 AA BB 44, which is 0x44BBAA11.
  ASSERT_EQ(Write(m, 0x1, two, 2), GC_ERR_SUCCESS);
  EXPECT_EQ(m.values[1], 0x44BBAA11u);
  EXPECT_EQ(m.calls, (std::vector<std::string>{"r1", "w1"}));

  // No read-modify-write on a write-only or a dynamic register.
  EXPECT_EQ(Write(m, 0x9, two, 2), GC_ERR_ACCESS_DENIED);
  EXPECT_EQ(Last().text, "The partial write request not possible on unreadable  numeric register (read-modify-write "
                         "needed).");
  // Refused although dynamicAccess still says read and write.
  EXPECT_EQ(Write(m, 0xB1, two, 2), GC_ERR_ACCESS_DENIED);
  // A write of the full width needs no read first, so here the answer of GetDynamicRegisterAccess
  // is what refuses it.
  m.dynamicAccess = REG_ACCESS_RO;
  uint32_t v = 7;
  EXPECT_EQ(Write(m, 0xB0, &v, 4), GC_ERR_ACCESS_DENIED);

  // A request across registers writes them in order.
  m.calls.clear();
  const uint32_t pair[2] = {5, 6};
  ASSERT_EQ(Write(m, 0x0, pair, 8), GC_ERR_SUCCESS);
  EXPECT_EQ(m.calls, (std::vector<std::string>{"w1", "w2"}));

  // Kinds the module did not declare answer the default texts.
  uint64_t big = 1;
  // Access is allowed, but TestMap has no uint64 write hook, so the base class answers.
  EXPECT_EQ(Write(m, 0xBC, &big, 8), GC_ERR_ERROR);
  EXPECT_EQ(Last().text, "Internal error: unexpected uint64 custom register write access");
  // Only the read hook for raw registers is overridden here.
  EXPECT_EQ(Write(m, 0xB4, two, 2), GC_ERR_ERROR);
  EXPECT_EQ(Last().text, "Internal error: unexpected raw register write access");
}

TEST(RegisterMap, OverlappingRegistersAreNotAdded)
{
  TestMap m(false);
  m.AddUInt32Register(0x2, REG_ACCESS_RW, 9); // overlaps 0x0 and 0x4: not added
  // Id 2 is used a second time, at another address; reads there also return values[2].
  m.AddUInt32Register(0xC, REG_ACCESS_RW, 2); // fills the gap before 0x10
  m.FinalizeRegMap();
  m.values[2] = 42;
  uint32_t v[2] = {};
  ASSERT_EQ(Read(m, 0x0, v, 4), GC_ERR_SUCCESS);
  // Address 0x2 lies inside this read, yet only register 1 is called: the rejected register left
  // no trace.
  EXPECT_EQ(m.calls, (std::vector<std::string>{"r1"}));
  ASSERT_EQ(Read(m, 0xC, v, 4), GC_ERR_SUCCESS);
  EXPECT_EQ(v[0], 42u);
}
