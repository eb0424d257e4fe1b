// Layout, typed access and port access of the register map.
#include "test_map.h"

#include <cmath>
#include <cstring>

using GenTLCore::qz_depth_engine::RegisterMap;
using qztest::portRead;
using qztest::portWrite;
using qztest::TestMap;
using qztest::thrownMessage;
using Bytes = std::vector<uint8_t>;

// Registers are added in descending order, so finalize() has to sort them before it can find the
// gaps. Each gap turns into one block starting where the previous register ends: here 16 bytes at
// 0x0 and 4 bytes at 0x14.
TEST(RegisterMapLayout, HolesBecomeInaccessibleBlocks)
{
  TestMap map;
  map.addUInt32(0x18, true, true, 2);
  map.addUInt32(0x10, true, true, 1);
  map.finalize();
  // The holes 0x0..0x10 and 0x14..0x18 are plain registers of their own.
  uint8_t raw[16];
  // Internal raw access ignores the missing read permission of a hole but is still bound to one
  // block: 16 bytes fill it exactly, 17 are refused.
  map.getBytes(0x0, raw, 16);
  map.getBytes(0x14, raw, 4);
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getBytes(0x0, raw, 17); }),
            "Internally reading register 0x0, with too many bytes: 17");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portRead(map, 0x14, 4); }), "Register not readable: 0x14");
  // The read covers 0x10, the hole at 0x14 and 0x18. The first register alone would pass, but the
  // hole between them makes the whole read fail.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portRead(map, 0x10, 12); }), "Register not readable: 0x14");
  // The message names the start of the block, 0x0, and not the accessed address 0x4.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portWrite(map, 0x4, {1}); }), "Register not writable: 0x0");
  EXPECT_EQ(map.getUInt32(0x10), 1u);
  EXPECT_EQ(map.getUInt32(0x18), 2u);
}

TEST(RegisterMapLayout, OverlapsAndMissingLayoutAreRefused)
{
  TestMap overlapping;
  // The 64 bit register covers 0x20 to 0x27 and so contains 0x24. It is added second, which shows
  // that the check compares neighbours by address and not by order of addition.
  overlapping.addUInt32(0x24, true, true, 0);
  overlapping.addUInt64(0x20, true, true, 0);
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { overlapping.finalize(); }), "Register 0x20 overlaps with 0x24");

  // finalize() on a map without registers succeeds, yet typed and port access both go on reporting
  // an uninitialized map.
  TestMap empty;
  empty.finalize();
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { empty.getUInt32(0); }), "Register map is not initialized");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portWrite(empty, 0, {1}); }), "Register map is not initialized");

  TestMap unsorted; // lookups before finalize would search an unsorted list
  unsorted.addUInt32(0x8, true, true, 0);
  unsorted.addUInt32(0x0, true, true, 0);
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { unsorted.getUInt32(0x8); }), "Register map is not initialized");
}

TEST(RegisterMapTyped, ValuesAreStoredBigEndian)
{
  TestMap map;
  // The float ends at 0x0C and the next register starts at 0x10, so finalize() also fills a 4 byte
  // hole here.
  map.addUInt32(0x00, true, true, 0);
  map.addInt32(0x04, true, true, 0);
  map.addFloat32(0x08, true, true, 0);
  map.addUInt64(0x10, true, true, 0);
  map.addInt64(0x18, true, true, 0);
  map.addFloat64(0x20, true, true, 0);
  map.finalize();

  map.setUInt32(0x00, 0x12345678, true);
  EXPECT_EQ(portRead(map, 0x00, 4), (Bytes{0x12, 0x34, 0x56, 0x78}));
  // Port access may start inside a register: offset 2 of 0x12345678 gives its two low bytes,
  // because the high byte is stored first.
  EXPECT_EQ(portRead(map, 0x02, 2), (Bytes{0x56, 0x78}));
  map.setInt32(0x04, -2, true);
  EXPECT_EQ(portRead(map, 0x04, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
  map.setFloat32(0x08, 1.0f, true);
  // 1.0f is 0x3F800000 as an IEEE 754 single; floats go through the same byte order as integers.
  EXPECT_EQ(portRead(map, 0x08, 4), (Bytes{0x3F, 0x80, 0x00, 0x00}));
  map.setUInt64(0x10, 0x0102030405060708ull, true);
  EXPECT_EQ(portRead(map, 0x10, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  map.setInt64(0x18, -3, true);
  EXPECT_EQ(portRead(map, 0x18, 8), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD}));
  map.setFloat64(0x20, -2.0, true);
  EXPECT_EQ(portRead(map, 0x20, 8), (Bytes{0xC0, 0, 0, 0, 0, 0, 0, 0}));

  // The opposite direction: raw port bytes are decoded by the typed getter. The getters that
  // follow also show that this write left the neighbouring registers alone.
  portWrite(map, 0x00, {0xDE, 0xAD, 0xBE, 0xEF});
  EXPECT_EQ(map.getUInt32(0x00), 0xDEADBEEFu);
  EXPECT_EQ(map.getInt32(0x04), -2);
  EXPECT_EQ(map.getFloat32(0x08), 1.0f);
  EXPECT_EQ(map.getUInt64(0x10), 0x0102030405060708ull);
  EXPECT_EQ(map.getInt64(0x18), -3);
  EXPECT_EQ(map.getFloat64(0x20), -2.0);
}

TEST(RegisterMapTyped, DefaultsAreWrittenInTheirEncoding)
{
  TestMap map;
  map.addBool(0x00, true, false, true);
  map.addFloat32(0x04, true, false, 0.25f);
  map.addInt32(0x08, true, false, -1);
  // The asked size of 2 is raised to 4, so "abcdef" keeps four characters and no terminating zero.
  // getString() must therefore stop at the register's end and not run on into 0x10.
  map.addString(0x0C, 2, true, false, "abcdef"); // at least 4 bytes, default cut
  map.addString(0x10, 8, true, false, "xy");
  // The size of 1 is raised to 4 as well, so the map ends at 0x1C. That is the 28 in the range
  // message below, where 0x18 plus 5 bytes would reach 29.
  map.addRegister(0x18, 1, true, true); // at least 4 bytes, zero
  map.finalize();
  // A true bool fills all four bytes with ones, not just the lowest bit.
  EXPECT_EQ(portRead(map, 0x00, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(map.getFloat32(0x04), 0.25f);
  EXPECT_EQ(map.getInt32(0x08), -1);
  EXPECT_EQ(portRead(map, 0x0C, 4), (Bytes{'a', 'b', 'c', 'd'}));
  EXPECT_EQ(map.getString(0x0C), "abcd");
  EXPECT_EQ(portRead(map, 0x10, 8), (Bytes{'x', 'y', 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(portRead(map, 0x18, 4), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portRead(map, 0x18, 5); }), "Access 0x18 (5) is outside range of register map 0x0 (28)");
}

TEST(RegisterMapTyped, BoolReadsTheLeastSignificantBit)
{
  TestMap map;
  map.addBool(0x0, true, true, false);
  map.finalize();
  map.setBool(0x0, true, true);
  EXPECT_EQ(portRead(map, 0x0, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  // Only bit 0 of the big-endian word counts, and it sits in the last byte. So 2 reads as false
  // although it is not zero, 3 reads as true, and a 1 in the first byte is ignored.
  const struct
  {
    Bytes bytes;
    bool value;
  } cases[] = {
      {{0, 0, 0, 1}, true}, {{0, 0, 0, 2}, false}, {{1, 0, 0, 0}, false}, {{0, 0, 0, 0}, false}, {{0, 0, 0, 3}, true},
  };
  for (const auto& c : cases) {
    // The patterns go in through the port, since setBool() takes just true or false and cannot
    // produce them.
    portWrite(map, 0x0, c.bytes);
    EXPECT_EQ(map.getBool(0x0), c.value) << int(c.bytes[0]) << " " << int(c.bytes[3]);
  }
}

TEST(RegisterMapTyped, StringsKeepBytesAfterTheTerminator)
{
  TestMap map;
  map.addString(0x0, 16, true, true, "abcdef");
  map.addString(0x10, 4, true, true, "");
  map.finalize();
  // Four bytes are written, "abc" and its zero. The zero replaces the 'd' of the default, while
  // 'e' and 'f' stay behind it and are visible to port reads but not to getString().
  map.setString(0x0, "abc", true);
  EXPECT_EQ(portRead(map, 0x0, 16), (Bytes{'a', 'b', 'c', 0, 'e', 'f', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(map.getString(0x0), "abc");
  // A text that fills the register has no terminating zero; a longer one is cut.
  map.setString(0x10, "wxyz12", true);
  EXPECT_EQ(portRead(map, 0x10, 4), (Bytes{'w', 'x', 'y', 'z'}));
  EXPECT_EQ(map.getString(0x10), "wxyz");
}

// Typed accessors compare the register's kind before touching its bytes, in both directions, and
// the text names the expected kind. Consumers of these messages see the exact wording, so a
// changed text fails here.
TEST(RegisterMapTyped, KindsAndAddressesAreChecked)
{
  TestMap map;
  map.addUInt32(0x0, true, true, 0);
  map.addString(0x4, 8, true, true, "");
  map.finalize();
  const std::string r = "Internally reading register 0x0";
  const std::string w = "Internally writing register 0x0";
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getBool(0x0); }), r + ", which is not a bool");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getInt32(0x0); }), r + ", which is not int32");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getInt64(0x0); }), r + ", which is not int64");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getUInt64(0x0); }), r + ", which is not uint64");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getFloat32(0x0); }), r + ", which is not float32");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getFloat64(0x0); }), r + ", which is not float64");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getString(0x0); }), r + ", which is not a string");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getUInt32(0x4); }), "Internally reading register 0x4, which is not uint32");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.setBool(0x0, true, true); }), w + ", which is not a bool");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.setInt32(0x0, 1, true); }), w + ", which is not int32");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.setInt64(0x0, 1, true); }), w + ", which is not int64");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.setUInt64(0x0, 1, true); }), w + ", which is not uint64");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.setFloat32(0x0, 1, true); }), w + ", which is not float32");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.setFloat64(0x0, 1, true); }), w + ", which is not float64");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.setString(0x0, "a", true); }), w + ", which is not string");
  // Changing a bit is bound to the uint32 kind too and reports the same text as a plain uint32
  // write.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.setUInt32Bit(0x4, 1, true, true); }),
            "Internally writing register 0x4, which is not uint32");
  // 0x2 lies inside the register at 0x0, but typed access needs the exact start address, unlike
  // port access, which may begin anywhere in a register.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getUInt32(0x2); }), "Register 0x2 does not exist in register map");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getUInt32(0x45c); }), "Register 0x45c does not exist in register map");
  uint8_t raw[9] = {};
  // The string register holds 8 bytes, so 9 are one too many; the 8 byte read below just fits.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.setBytes(0x4, raw, 9, true); }),
            "Internally writing register 0x4, with too many bytes: 9");
  map.setBytes(0x0, "\x01\x02\x03\x04", 4, true); // raw access takes any kind
  map.getBytes(0x4, raw, 8);
  EXPECT_EQ(map.getUInt32(0x0), 0x01020304u);
}

TEST(RegisterMapTyped, SetUInt32BitTakesTheBitModulo32)
{
  TestMap map;
  map.addUInt32(0x0, true, true, 0x10);
  map.finalize();
  int calls = 0;
  map.addCallback(0x0, [&](RegisterMap*, unsigned) { ++calls; });
  // 33 modulo 32 is bit 1, so 0x10 becomes 0x12. Clearing bit 4 then leaves 0x02, and setting bit
  // 31 gives 0x80000002.
  map.setUInt32Bit(0x0, 33, true, false);
  EXPECT_EQ(map.getUInt32(0x0), 0x12u);
  map.setUInt32Bit(0x0, 4, false, true);
  EXPECT_EQ(map.getUInt32(0x0), 0x02u);
  map.setUInt32Bit(0x0, 31, true, false);
  EXPECT_EQ(map.getUInt32(0x0), 0x80000002u);
  // The last argument silences the callbacks: the two calls that pass false are counted, the one
  // that passes true is not.
  EXPECT_EQ(calls, 2);
}

// Setting or clearing a bit leaves it in the asked state whatever state it
// was in, and leaves every other bit alone.
TEST(RegisterMapTyped, SetUInt32BitFromBothStates)
{
  // Half of the cases ask for the state the bit already has. Flipping or adding instead of setting
  // would fail there: 0x00000001 with bit 0 set again must not become 0 or 2. In 0xA5A5A5A5 bit 1
  // is clear and bit 2 is set, with mixed neighbours to disturb.
  const struct
  {
    uint32_t before;
    unsigned bit;
    bool on;
    uint32_t after;
  } cases[] = {
      {0x00000000u, 0, true, 0x00000001u},  {0x00000001u, 0, true, 0x00000001u},
      {0x00000001u, 0, false, 0x00000000u}, {0x00000000u, 0, false, 0x00000000u},
      {0xFFFFFFFEu, 0, false, 0xFFFFFFFEu}, {0xFFFFFFFEu, 0, true, 0xFFFFFFFFu},
      {0xA5A5A5A5u, 1, false, 0xA5A5A5A5u}, {0xA5A5A5A5u, 1, true, 0xA5A5A5A7u},
      {0xA5A5A5A5u, 2, false, 0xA5A5A5A1u}, {0xA5A5A5A5u, 2, true, 0xA5A5A5A5u},
      {0x7FFFFFFFu, 31, false, 0x7FFFFFFFu}, {0x80000000u, 31, true, 0x80000000u},
  };
  for (const auto& c : cases) {
    // Each case gets its own map with the start value as the default, so no case depends on the
    // one before.
    TestMap map;
    map.addUInt32(0x0, true, true, c.before);
    map.finalize();
    map.setUInt32Bit(0x0, c.bit, c.on, true);
    EXPECT_EQ(map.getUInt32(0x0), c.after) << std::hex << c.before << " bit " << std::dec << c.bit << " " << c.on;
  }
}

TEST(RegisterMapPort, WritesStopAtTheFirstRegisterThatRefuses)
{
  TestMap map;
  map.addUInt32(0x0, true, true, 0);
  // Readable but not writable, placed between two writable registers so that a spanning write
  // meets it second.
  map.addUInt32(0x4, true, false, 0x11111111);
  map.addUInt32(0x8, true, true, 0);
  map.finalize();
  std::vector<unsigned> calls;
  for (unsigned a : {0x0u, 0x4u, 0x8u})
    map.addCallback(a, [&](RegisterMap*, unsigned address) { calls.push_back(address); });

  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portWrite(map, 0x0, {1, 2, 3, 4, 5, 6, 7, 8}); }), "Register not writable: 0x4");
  // A failed port write is not rolled back: the first four bytes are already stored, and their
  // callback has run, by the time 0x4 refuses.
  EXPECT_EQ(map.getUInt32(0x0), 0x01020304u);
  EXPECT_EQ(map.getUInt32(0x4), 0x11111111u);
  EXPECT_EQ(calls, (std::vector<unsigned>{0x0}));
}

TEST(RegisterMapPort, WritesSpanningRegistersStoreEveryByteAndCallEach)
{
  TestMap map;
  map.addUInt32(0x0, true, true, 0);
  map.addUInt32(0x4, true, true, 0);
  map.finalize();
  std::vector<unsigned> calls;
  // Callbacks are added for 0x4 first, so the expected order 0x0, 0x4 proves that they run by
  // address and not by order of registration.
  for (unsigned a : {0x4u, 0x0u})
    map.addCallback(a, [&](RegisterMap*, unsigned address) { calls.push_back(address); });
  // The write straddles the boundary: 0xA and 0xB land in the low half of 0x0, 0xC and 0xD in the
  // high half of 0x4. The halves that were not addressed keep their zeros.
  portWrite(map, 0x2, {0xA, 0xB, 0xC, 0xD});
  EXPECT_EQ(map.getUInt32(0x0), 0x00000A0Bu);
  EXPECT_EQ(map.getUInt32(0x4), 0x0C0D0000u);
  EXPECT_EQ(calls, (std::vector<unsigned>{0x0, 0x4}));
}

TEST(RegisterMapPort, ZeroLengthAccessTouchesNothing)
{
  TestMap map;
  // The register is neither readable nor writable, so a zero length access passes before
  // permissions are looked at, even with a null pointer or an address inside the register.
  map.addUInt32(0x0, false, false, 7);
  map.finalize();
  int calls = 0;
  map.addCallback(0x0, [&](RegisterMap*, unsigned) { ++calls; });
  map.writeMemory(0x0, nullptr, 0);
  map.readMemory(0x0, nullptr, 0);
  map.writeMemory(0x2, nullptr, 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(map.getUInt32(0x0), 7u);
}

TEST(RegisterMapPort, BeyondTheRegistersReadsGoToTheDocument)
{
  TestMap map;
  map.addUInt32(0x0, true, true, 0);
  map.finalize();
  map.document = {1, 2, 3, 4, 5, 6, 7, 8};
  // The window starts at 0x1000, so 0x1002 is offset 2 of the document, whose bytes there are 3, 4
  // and 5.
  EXPECT_EQ(portRead(map, 0x1002, 3), (Bytes{3, 4, 5}));
  EXPECT_EQ(portRead(map, 0x1000, 8), map.document);
  // The cases probe each edge of the window 0x1000 to 0x1007: the gap before it, a read that
  // begins one byte early, one that ends one byte late (4 + 5 is 9), and an empty read past the
  // end. In 32 bits, 0xFFFFFFFF plus 0x1002 would wrap to 0x1001, which is inside.
  const struct
  {
    uint64_t address;
    uint32_t length;
    const char* text;
  } failures[] = {
      {0x4, 4, "Memory read access out of range 0x4 (4"},
      {0xFFF, 2, "Memory read access out of range 0xfff (2"},
      {0x1004, 5, "Memory read access out of range 0x1004 (5"},
      {0x1009, 0, "Memory read access out of range 0x1009 (0"},
      // Ends beyond 32 bits must not wrap around into the window.
      {0xFFFFFFFF, 0x1002, "Memory read access out of range 0xffffffff (4098"},
      {0x1001, 0xFFFFFFFF, "Memory read access out of range 0x1001 (4294967295"},
      {0xFFFFFFFFFFFFF000ull, 0x2000, "Memory read access out of range 0xfffffffffffff000 (8192"},
  };
  uint8_t small[16];
  for (const auto& f : failures) // a read that passed would overrun the small buffer
    EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.readMemory(f.address, small, f.length); }), f.text);
  // A read that starts inside the registers never continues into the window.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portRead(map, 0x2, 4); }), "Access 0x2 (4) is outside range of register map 0x0 (4)");
}

TEST(RegisterMapPort, WritesBeyondTheRegistersFail)
{
  TestMap map;
  map.addUInt32(0x0, true, true, 0);
  map.finalize();
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portWrite(map, 0x4, {1}); }), "Access 0x4 (1) is outside range of register map 0x0 (4)");
  // The document window can be read but not written: 0x1000 is refused like any other address
  // after the last register.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portWrite(map, 0x1000, {1}); }),
            "Access 0x1000 (1) is outside range of register map 0x0 (4)");
  // A huge address whose end would wrap to a small number.
  std::vector<uint8_t> data(32, 1);
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.writeMemory(0xFFFFFFFFFFFFFFF0ull, data.data(), 32); }),
            "Access 0xfffffffffffffff0 (32) is outside range of register map 0x0 (4)");
  // In 32 bits the end, 2 + 0xFFFFFFFF, would wrap to 1 and seem to fit. The buffer has just 32
  // bytes, so the range must be checked before any data is used.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.writeMemory(0x2, data.data(), 0xFFFFFFFF); }),
            "Access 0x2 (4294967295) is outside range of register map 0x0 (4)");
  EXPECT_EQ(map.getUInt32(0x0), 0u);
}
