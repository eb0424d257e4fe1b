// The event kinds: packets, pushes, EventGetData sizes and EventGetDataInfo.
#include <gentlcore/os/byte_order.h>
#include <gentlcore/events/event_kinds.h>
#include <gentlcore/os/tls_control.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;

namespace {

// Takes ownership of a new event and makes it ready for pushes; an event that was never opened
// refuses them. The check is an EXPECT because ASSERT macros return without a value and do not
// compile in a function that returns one.
template <class E>
HandlePtr<E> Registered(E* event)
{
  HandlePtr<E> e(event);
  e->InitializeOnce();
  EXPECT_EQ(e->Open(), GC_ERR_SUCCESS);
  return e;
}

// Has to be called straight after the call under test, as the record holds just the latest error.
std::string LastText()
{
  LastErrorRecord r;
  TLSControl::GetLastError(r);
  return r.text;
}

// A GVCP packet: header, then the events given as (size field, total bytes).
std::vector<uint8_t> Gev(uint16_t command, const std::vector<std::pair<uint16_t, uint16_t>>& events, uint8_t flags = 0)
{
  // Layout as built here: key at 0, flags at 1, command at 2, payload length at 4, with the events
  // from 8. Bytes 6 and 7 stay zero.
  std::vector<uint8_t> p(8);
  p[0] = 0x42;
  p[1] = flags;
  WriteBE(&p[2], command, 2);
  for (const auto& e : events) {
    const size_t at = p.size();
    // The real room and the size field are separate arguments, so the 0x00C0 packets can leave the
    // field at 0 while each event still takes its 16 bytes.
    p.resize(at + e.second, 0);
    WriteBE(&p[at], e.first, 2);
    WriteBE(&p[at + 2], 0x9001, 2);
  }
  // Comes last because it needs the final size, and leaves out the header: three events of 16
  // bytes give 48 in a packet of 56.
  WriteBE(&p[4], p.size() - 8, 2);
  return p;
}

uint64_t NumFired(GenTLEvent& e)
{
  uint64_t v = 0;
  size_t size = sizeof v;
  INFO_DATATYPE type = 0;
  EXPECT_EQ(e.GetEventInfo(EVENT_NUM_FIRED, &type, &v, &size), GC_ERR_SUCCESS);
  return v;
}

// Takes one item off the queue. The zero timeout makes an empty queue fail at once instead of
// waiting, and the result is cut to the size the event reports.
std::vector<uint8_t> Take(GenTLEvent& e)
{
  std::vector<uint8_t> out(2048);
  size_t size = out.size();
  EXPECT_EQ(e.GetEventData(out.data(), &size, 0), GC_ERR_SUCCESS);
  out.resize(size);
  return out;
}

// Also serves for refusals: the expected code is a parameter, and the zeroed buffer then gives an
// empty string. Usable for text answers only, since the result ends at the first NUL byte.
std::string InfoString(GenTLEvent& e, const void* in, size_t n, EVENT_DATA_INFO_CMD cmd, GC_ERROR expect)
{
  char out[2048] = {};
  size_t size = sizeof out;
  INFO_DATATYPE type = 0;
  EXPECT_EQ(e.GetEventDataInfo(in, n, cmd, &type, out, &size), expect) << cmd;
  return out;
}

} // namespace

TEST(GevEvents, SplitValidateAndReject)
{
  auto event = Registered(new GenTLRemoteDeviceEventGEV);
  std::vector<uint8_t> three = Gev(0x00C0, {{0, 16}, {0, 16}, {0, 16}});
  ASSERT_EQ(three.size(), 56u);
  EXPECT_FALSE(event->PushPacket(three.data(), three.size())); // no maximum set yet
  event->SetMaxPacketSize(1500);
  ASSERT_TRUE(event->PushPacket(three.data(), three.size()));
  EXPECT_EQ(NumFired(*event), 3u);
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> p = Take(*event);
    // Each queued item is a packet of its own: the 8-byte header is repeated, and its length field
    // becomes 16 instead of 48.
    ASSERT_EQ(p.size(), 24u);
    EXPECT_EQ(ReadBE(&p[4], 2), 16u);
  }
  const std::vector<uint8_t> data = Gev(0x00C2, {{20, 20}, {28, 28}});
  ASSERT_TRUE(event->PushPacket(data.data(), data.size()));
  // With 0x00C2 the size fields set the cut: 8 + 20 = 28 and 8 + 28 = 36 bytes.
  EXPECT_EQ(Take(*event).size(), 28u);
  EXPECT_EQ(Take(*event).size(), 36u);

  struct Case
  {
    const char* what;
    std::vector<uint8_t> packet;
  };
  std::vector<uint8_t> shortSum = Gev(0x00C2, {{20, 20}, {28, 28}});
  // Offset 8 + 20 is the size field of the second event; 20 + 27 = 47 misses the payload of 48 by
  // one.
  WriteBE(&shortSum[8 + 20], 27, 2);
  std::vector<uint8_t> badKey = three;
  badKey[0] = 0x43;
  std::vector<uint8_t> badLength = three;
  WriteBE(&badLength[4], 40, 2);
  const Case rejected[] = {
      {"sizes one byte short", shortSum},
      {"second event shorter than E", Gev(0x00C2, {{40, 40}, {8, 8}})},
      {"key", badKey},
      {"length field", badLength},
      {"too short", Gev(0x00C0, {{0, 8}})},
      {"extended IDs need 32 bytes", Gev(0x00C0, {{0, 16}}, 0x10)},
      {"unknown command", Gev(0x00C4, {{0, 16}})},
  };
  // The queue has been emptied above, so an unchanged count and an empty queue together show that
  // a rejected packet leaves nothing behind, not even a valid first event in front of a bad second
  // one.
  const uint64_t fired = NumFired(*event);
  for (const Case& c : rejected)
    EXPECT_FALSE(event->PushPacket(c.packet.data(), c.packet.size())) << c.what;
  EXPECT_EQ(NumFired(*event), fired);
  EXPECT_EQ(event->GetNumInQueue(), 0u);

  // EventGetDataInfo reads one single-event packet.
  const std::vector<uint8_t> one = Gev(0x00C0, {{0, 16}});
  // The text form is hexadecimal without a prefix; the numeric query below returns the same ID as
  // an integer.
  EXPECT_EQ(InfoString(*event, one.data(), one.size(), EVENT_DATA_ID, GC_ERR_SUCCESS), "9001");
  uint64_t id = 0;
  size_t size = sizeof id;
  INFO_DATATYPE type = 0;
  ASSERT_EQ(event->GetEventDataInfo(one.data(), one.size(), EVENT_DATA_NUMID, &type, &id, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(id, 0x9001u);
  uint8_t value[64];
  size = sizeof value;
  ASSERT_EQ(event->GetEventDataInfo(one.data(), one.size(), EVENT_DATA_VALUE, &type, value, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
  // PushPacket accepts this packet because it splits it, but a query has one ID to return and
  // refuses three events.
  InfoString(*event, three.data(), three.size(), EVENT_DATA_ID, GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(LastText(), "GetEventDataInfo: invalid event buffer passed");
  InfoString(*event, one.data(), one.size(), 3, GC_ERR_NOT_IMPLEMENTED);
}

// The packet operations are public: given a packet nobody validated, they
// read nothing past its size (exact-size memory, so the sanitizer sees it).
TEST(GevEvents, PacketOperationsTakeUnvalidatedPackets)
{
  // Neither initialised nor opened: splitting and the two packet queries work without
  // registration.
  GenTLRemoteDeviceEventGEV gev;
  gev.SetMaxPacketSize(1500);
  const std::vector<uint8_t> three = Gev(0x00C0, {{0, 16}, {0, 16}, {0, 16}});
  std::vector<std::vector<unsigned char>> parts;
  ASSERT_TRUE(gev.SplitPacket(three.data(), three.size(), parts));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[2].size(), 24u);

  // Ten bytes whose header claims three events of 16 bytes.
  std::unique_ptr<uint8_t[]> ten(new uint8_t[10]);
  // The header still states 48 payload bytes, while just 2 are there.
  std::copy(three.begin(), three.begin() + 10, ten.get());
  // Emptied because it still holds the three parts from above; the later checks then show that a
  // refused split adds nothing.
  parts.clear();
  EXPECT_FALSE(gev.SplitPacket(ten.get(), 10, parts));
  EXPECT_TRUE(parts.empty());
  // A data packet whose event sizes run past its end.
  std::vector<uint8_t> data = Gev(0x00C2, {{20, 20}, {28, 28}});
  WriteBE(&data[8 + 20], 200, 2);
  std::unique_ptr<uint8_t[]> exact(new uint8_t[data.size()]);
  std::copy(data.begin(), data.end(), exact.get());
  EXPECT_FALSE(gev.SplitPacket(exact.get(), data.size(), parts));
  EXPECT_TRUE(parts.empty());

  GenTLRemoteDeviceEventU3V u3v;
  GenTLVirtualRemoteDeviceEvent virt(16);
  const GenTLRemoteDeviceEvent* kinds[] = {&gev, &u3v, &virt};
  for (const GenTLRemoteDeviceEvent* kind : kinds) {
    // Sizes 0 to 3 are shorter than a packet header. For size 0, new returns a valid pointer that
    // must not be read.
    for (uint64_t size = 0; size < 4; ++size) {
      std::unique_ptr<uint8_t[]> tiny(new uint8_t[size]);
      EXPECT_EQ(kind->GetPacketEventID(tiny.get(), size), 0) << size;
      const std::pair<uint64_t, uint64_t> range = kind->GetPacketDataRange(tiny.get(), size);
      EXPECT_LE(range.first + range.second, size) << size;
    }
  }
}

TEST(OtherPacketEvents, U3vVirtualAndModule)
{
  auto u3v = Registered(new GenTLRemoteDeviceEventU3V);
  u3v->SetMaxPacketSize(512);
  // 24 bytes are just enough, as 23 are refused below. The key is at 0, the command at 6 and the
  // event ID at 14, all little endian; ID 10 gives the text 000a.
  std::vector<uint8_t> p(24);
  WriteLE(&p[0], 0x45563355, 4);
  WriteLE(&p[6], 0x0C00, 2);
  WriteLE(&p[14], 10, 2);
  ASSERT_TRUE(u3v->PushPacket(p.data(), p.size()));
  EXPECT_EQ(InfoString(*u3v, p.data(), p.size(), EVENT_DATA_ID, GC_ERR_SUCCESS), "000a");
  EXPECT_FALSE(u3v->PushPacket(p.data(), 23));
  WriteLE(&p[6], 0x0C01, 2);
  EXPECT_FALSE(u3v->PushPacket(p.data(), p.size()));

  auto virt = Registered(new GenTLVirtualRemoteDeviceEvent(16));
  std::vector<unsigned char> packet = GenTLVirtualRemoteDeviceEvent::BuildPacket(0x1234, "abcd", 4);
  ASSERT_EQ(packet.size(), 12u);
  ASSERT_TRUE(virt->PushPacket(packet.data(), packet.size()));
  EXPECT_EQ(InfoString(*virt, packet.data(), packet.size(), EVENT_DATA_ID, GC_ERR_SUCCESS), "1234");
  WriteLE(&packet[4], 0x10000, 4);
  InfoString(*virt, packet.data(), packet.size(), EVENT_DATA_ID, GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(LastText(), "GetEventDataInfo: invalid event buffer passed");
  EXPECT_TRUE(GenTLVirtualRemoteDeviceEvent::BuildPacket(1, nullptr, 3).empty());

  auto module = Registered(new GenTLModuleEvent(16));
  ASSERT_TRUE(module->PushPacket(0x11111101, nullptr, 0));
  EXPECT_EQ(Take(*module).size(), 8u);
  const uint8_t seventeen[17] = {};
  EXPECT_FALSE(module->PushPacket(1, seventeen, 17));
  size_t v = 0, size = sizeof v;
  INFO_DATATYPE type = 0;
  ASSERT_EQ(module->GetEventInfo(EVENT_INFO_DATA_SIZE_MAX, &type, &v, &size), GC_ERR_SUCCESS);
  // For a data limit of 16 the two maxima are 16 + 4 = 20 and, for the whole item, 16 + 8 = 24.
  EXPECT_EQ(v, 20u);
  ASSERT_EQ(module->GetEventInfo(EVENT_SIZE_MAX, &type, &v, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(v, 24u);
  const uint8_t five = 5;
  ASSERT_TRUE(module->PushPacket(0x11111101, &five, 1));
  const std::vector<uint8_t> m = Take(*module);
  EXPECT_EQ(InfoString(*module, m.data(), m.size(), EVENT_DATA_ID, GC_ERR_SUCCESS), "11111101");
  InfoString(*module, m.data(), 7, EVENT_DATA_ID, GC_ERR_INVALID_PARAMETER);

  // Pushes to an unregistered event are refused.
  HandlePtr<GenTLModuleEvent> closed(new GenTLModuleEvent(16));
  EXPECT_FALSE(closed->PushPacket(1, nullptr, 0));
}

TEST(TextEvents, CopyOutDataInfoAndLimits)
{
  auto error = Registered(new GenTLErrorEvent);
  ASSERT_TRUE(error->PushError("0123456789"));
  char out[2048];
  // Ten characters need 11 bytes with the NUL. The refusal must leave the item in the queue, or
  // the second call with 11 bytes would find nothing.
  size_t size = 10;
  EXPECT_EQ(error->GetEventData(out, &size, 0), GC_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 10u);
  size = 11;
  ASSERT_EQ(error->GetEventData(out, &size, 0), GC_ERR_SUCCESS);
  EXPECT_EQ(size, 11u);
  EXPECT_STREQ(out, "0123456789");
  // A text longer than EVENT_SIZE_MAX is cut, so it never blocks the queue.
  ASSERT_TRUE(error->PushError(std::string(5000, 'x')));
  size = 1024;
  ASSERT_EQ(error->GetEventData(out, &size, 0), GC_ERR_SUCCESS);
  EXPECT_EQ(size, 1024u);

  int32_t id = 0;
  INFO_DATATYPE type = 0;
  size = sizeof id;
  ASSERT_EQ(error->GetEventDataInfo("x", 2, EVENT_DATA_ID, &type, &id, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(id, GC_ERR_ERROR);
  EXPECT_EQ(type, INFO_DATATYPE_INT32);
  const std::string big(1025, 'a');
  InfoString(*error, big.c_str(), 1025, EVENT_DATA_VALUE, GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(LastText(), "GetEventDataInfo: corrupted event buffer passed");
  EXPECT_EQ(InfoString(*error, "hello", 6, EVENT_DATA_VALUE, GC_ERR_SUCCESS), "hello");
  InfoString(*error, nullptr, 6, EVENT_DATA_VALUE, GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(LastText(), "GetEventDataInfo: null event buffer passed");

  auto invalidate = Registered(new GenTLFeatureInvalidateEvent);
  InfoString(*invalidate, "name", 5, EVENT_DATA_VALUE, GC_ERR_NOT_AVAILABLE);
  EXPECT_EQ(LastText(), "GetEventDataInfo: feature invalidate event carries no value, just the ID");
  EXPECT_EQ(InfoString(*invalidate, "name", 5, EVENT_DATA_ID, GC_ERR_SUCCESS), "name");
  InfoString(*invalidate, "name", 4, EVENT_DATA_ID, GC_ERR_INVALID_PARAMETER); // no NUL within the size
  ASSERT_TRUE(invalidate->PushFeatureInvalidate(std::string(100, 'n')));
  EXPECT_EQ(Take(*invalidate).size(), 64u);

  auto change = Registered(new GenTLFeatureChangeEvent);
  // Two literals, because \0 followed directly by 12 would be read as the octal escape \012, a
  // single newline. Name and value each end in a NUL, which makes 5 + 5 = 10 bytes.
  const char pair[] = "Gain\0" "12.5";
  EXPECT_EQ(InfoString(*change, pair, sizeof pair, EVENT_DATA_ID, GC_ERR_SUCCESS), "Gain");
  EXPECT_EQ(InfoString(*change, pair, sizeof pair, EVENT_DATA_VALUE, GC_ERR_SUCCESS), "12.5");
  InfoString(*change, pair, sizeof pair, EVENT_DATA_NUMID, GC_ERR_NOT_AVAILABLE);
  const std::string long129(129, '\0');
  // The buffer is refused before the command is looked at: pair got GC_ERR_NOT_AVAILABLE for this
  // same command.
  InfoString(*change, long129.data(), 129, EVENT_DATA_NUMID, GC_ERR_INVALID_PARAMETER);
  InfoString(*change, pair, 5, EVENT_DATA_ID, GC_ERR_INVALID_PARAMETER); // the value is missing
  ASSERT_TRUE(change->PushFeatureChange("Gain", "12.5"));
  const std::vector<uint8_t> item = Take(*change);
  EXPECT_EQ(item.size(), 10u);
}

TEST(EventDataInfoFuzz, EverySizeFrom1To1025)
{
  // This event and the next are kept under their own types as well, because PushPacket is called
  // on them at the end of each round.
  auto gev = Registered(new GenTLRemoteDeviceEventGEV);
  gev->SetMaxPacketSize(2000);
  auto u3v = Registered(new GenTLRemoteDeviceEventU3V);
  u3v->SetMaxPacketSize(2000);
  std::vector<HandlePtr<GenTLEvent>> events = {
      HandlePtr<GenTLEvent>(Registered(new GenTLErrorEvent)),
      HandlePtr<GenTLEvent>(Registered(new GenTLFeatureInvalidateEvent)),
      HandlePtr<GenTLEvent>(Registered(new GenTLFeatureChangeEvent)),
      HandlePtr<GenTLEvent>(Registered(new GenTLModuleEvent(1000))),
      HandlePtr<GenTLEvent>(Registered(new GenTLVirtualRemoteDeviceEvent(1000))),
      HandlePtr<GenTLEvent>(gev), HandlePtr<GenTLEvent>(u3v)};
  // Counts answers per event, so that a run in which one event refuses each input cannot pass
  // unnoticed.
  std::vector<size_t> answered(events.size());
  uint64_t state = 99;
  for (size_t n = 1; n <= 1025; ++n) {
    // Exactly n bytes, so the sanitizer sees any read past the size.
    std::unique_ptr<uint8_t[]> in(new uint8_t[n]);
    for (size_t i = 0; i < n; ++i) {
      state = state * 6364136223846793005ull + 1;
      // When the top four bits are zero, about once in 16, the byte becomes 0; this spreads NULs
      // through the input for the text events. Other bytes are at least 0x10.
      in[i] = static_cast<uint8_t>((state >> 60) ? state >> 56 : 0);
    }
    // Plausible headers now and then, also cut short (so sizes below a
    // header's length meet the checks that refuse them).
    if (n >= 4 && n % 3 == 0) { // GVCP event data
      in[0] = 0x42;
      WriteBE(&in[2], 0x00C2, 2);
      if (n >= 8)
        WriteBE(&in[4], n - 8, 2);
    }
    if (n >= 4 && n % 3 == 1) { // module and virtual remote device packets
      WriteLE(&in[0], 0x76696B79, 4);
      // Odd sizes get a matching size field, for example n = 13; even ones such as n = 10 keep
      // random bytes there.
      if (n >= 8 && n % 2)
        WriteLE(&in[4], n, 4);
    }
    if (n >= 8 && n % 3 == 2) { // U3V event commands
      WriteLE(&in[0], 0x45563355, 4);
      WriteLE(&in[6], 0x0C00, 2);
    }
    for (size_t k = 0; k < events.size(); ++k) {
      GenTLEvent& e = *events[k];
      std::string id;
      uint64_t numericId = 0;
      bool haveId = false, haveNumericId = false;
      for (EVENT_DATA_INFO_CMD cmd : {EVENT_DATA_INFO_CMD{EVENT_DATA_ID}, EVENT_DATA_INFO_CMD{EVENT_DATA_VALUE},
                                      EVENT_DATA_INFO_CMD{EVENT_DATA_NUMID}, EVENT_DATA_INFO_CMD{3}}) {
        SCOPED_TRACE("size " + std::to_string(n) + ", event " + std::to_string(k) + ", command " +
                     std::to_string(cmd));
        uint8_t out[2048];
        // The fill pattern, the odd type value and the preset error text show what the call really
        // wrote. Without the preset error, a message left by an earlier refusal would satisfy the
        // text check below.
        std::memset(out, 0xA5, sizeof out);
        size_t size = sizeof out;
        INFO_DATATYPE type = 0x7777;
        TLSControl::SetLastError(GC_ERR_ERROR, "before");
        const GC_ERROR rc = e.GetEventDataInfo(in.get(), n, cmd, &type, out, &size);
        if (rc != GC_ERR_SUCCESS) {
          // A refusal says why and writes nothing.
          EXPECT_TRUE(rc == GC_ERR_INVALID_PARAMETER || rc == GC_ERR_NOT_IMPLEMENTED || rc == GC_ERR_NOT_AVAILABLE)
              << rc;
          EXPECT_EQ(LastText().rfind("GetEventDataInfo: ", 0), 0u) << LastText();
          EXPECT_EQ(size, sizeof out);
          EXPECT_EQ(type, 0x7777);
          EXPECT_TRUE(std::all_of(out, out + sizeof out, [](uint8_t b) { return b == 0xA5; }));
          continue;
        }
        ++answered[k];
        EXPECT_NE(cmd, 3) << "an unknown command was answered";
        // Must stop the test, since out + size below would otherwise point past the array.
        ASSERT_LE(size, sizeof out);
        EXPECT_TRUE(std::all_of(out + size, out + sizeof out, [](uint8_t b) { return b == 0xA5; }))
            << "written past the size it reports";
        if (cmd == EVENT_DATA_VALUE) {
          EXPECT_TRUE(type == INFO_DATATYPE_STRING || type == INFO_DATATYPE_BUFFER) << type;
          EXPECT_LE(size, n + 1); // the value comes out of the n bytes given
        } else if (cmd == EVENT_DATA_NUMID) {
          ASSERT_EQ(type, INFO_DATATYPE_UINT64);
          ASSERT_EQ(size, 8u);
          std::memcpy(&numericId, out, 8);
          haveNumericId = true;
        } else if (type == INFO_DATATYPE_STRING) {
          // The size counts the NUL, which the comparison string leaves out; a size of 0 would
          // make size - 1 wrap around.
          ASSERT_GE(size, 1u);
          EXPECT_EQ(out[size - 1], 0);
          id.assign(reinterpret_cast<const char*>(out), size - 1);
          haveId = true;
        } else {
          EXPECT_EQ(type, INFO_DATATYPE_INT32);
        }
      }
      // The text ID and the numeric ID of one packet agree.
      if (haveId && haveNumericId) {
        // The text is read as hexadecimal, so 9001 matches 0x9001.
        EXPECT_EQ(std::strtoull(id.c_str(), nullptr, 16), numericId) << "event " << k << ", size " << n << ": " << id;
      }
    }
    (void)gev->PushPacket(in.get(), n);
    (void)u3v->PushPacket(in.get(), n);
  }
  for (size_t k = 0; k < events.size(); ++k)
    EXPECT_GT(answered[k], 0u) << "event " << k << " answered nothing: the checks above saw no answer";
}
