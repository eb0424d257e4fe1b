// The virtual stereo device's register layout and its document window.
#include "test_map.h"

#include <registers/register_map_stereo.h>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

using GenTLCore::qz_depth_engine::RegisterMapStereo;
namespace Reg = GenTLCore::qz_depth_engine::StereoRegister;
using qztest::portRead;
using qztest::portReadUInt32;
using qztest::portWrite;
using qztest::portWriteUInt32;
using qztest::thrownMessage;
using Bytes = std::vector<uint8_t>;

namespace {

// Checks a newly built RegisterMapStereo against literal addresses, values and messages, so that a
// change of the layout shows up here. Port reads and writes obey the access flags, while the map's
// own getters also reach registers the port may not read. The later tests take a consumer's path:
// the URL register gives address and length of a window, the window holds a ZIP archive, and the
// archive holds the document. Each test builds its own map, so no write carries over to another.
std::string hexText(uint32_t value)
{
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// Binary mode keeps the bytes as they are for an exact comparison. A file that cannot be opened
// gives an empty string, not an error.
std::string readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Member
{
  std::string name;
  // The ZIP compression method, compared with ZIP_CM_DEFLATE below.
  uint16_t method = 0;
  std::string content;
};

// The members of a ZIP archive in memory.
std::vector<Member> unzip(const Bytes& archive)
{
  std::vector<Member> members;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads from the archive's memory without
  // freeing it, so the archive must outlive the zip handle.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  // ZIP_CHECKCONS adds consistency checks, so an archive whose headers contradict each other fails
  // to open.
  zip_t* zip = source ? zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error) : nullptr;
  if (!zip) {
    // A source belongs to the archive only once the open has succeeded. After a failure it has to
    // be freed here; otherwise zip_close does it.
    if (source)
      zip_source_free(source);
    zip_error_fini(&error);
    // An archive that cannot be opened gives an empty list, which the caller's check of the member
    // count catches.
    return members;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
    Member m;
    m.name = st.name;
    m.method = st.comp_method;
    m.content.resize(st.size);
    zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    if (f) {
      // A short read empties the content, so a damaged member cannot pass for a complete one.
      if (zip_fread(f, &m.content[0], st.size) != static_cast<zip_int64_t>(st.size))
        m.content.clear();
      zip_fclose(f);
    }
    members.push_back(m);
  }
  zip_close(zip);
  zip_error_fini(&error);
  return members;
}

} // namespace

TEST(RegisterMapStereo, RegistersTileTheSpaceUpTo0x748)
{
  RegisterMapStereo map;
  // Count the registers by the addresses at which one starts.
  unsigned starts = 0;
  // The loop runs past the last register's end at 0x748, so a register added behind it would be
  // counted as well.
  for (unsigned address = 0; address < 0x800; ++address) {
    try {
      // A length of 0 copies nothing, which makes the null buffer harmless; the call throws when
      // no register starts at the address.
      map.getBytes(address, nullptr, 0);
      ++starts;
    } catch (const std::invalid_argument&) {
    }
  }
  EXPECT_EQ(starts, 142u + 1u); // and the block that fills 0xA0..0xFF
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portRead(map, 0xA0, 4); }), "Register not readable: 0xa0");
  // 0xFC lies inside the block, and the message names the block's start.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portRead(map, 0xFC, 4); }), "Register not readable: 0xa0");
  uint8_t raw[97];
  // 0x100 - 0xA0 = 96 bytes is the whole block, so 97 is the smallest length that must fail. The
  // map's own getter may read what the port refused above.
  map.getBytes(0xA0, raw, 96);
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getBytes(0xA0, raw, 97); }), "Internally reading register 0xa0, with too many bytes: 97");
  // The last register ends at 1864; beyond it writes fail and reads go to the document.
  portWriteUInt32(map, 0x744, 1);
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portWriteUInt32(map, 0x748, 1); }),
            "Access 0x748 (4) is outside range of register map 0x0 (1864)");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portRead(map, 0x748, 4); }), "Memory read access out of range 0x748 (4");
  // A read that starts in a register and crosses the end is refused as a register access, not
  // passed on to the document.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portRead(map, 0x744, 8); }),
            "Access 0x744 (8) is outside range of register map 0x0 (1864)");
}

TEST(RegisterMapStereo, FreshMapHoldsTheDefaults)
{
  RegisterMapStereo map;
  // The port returns the register's full 32 bytes: 13 characters of text, then zeros.
  Bytes vendor(32, 0);
  std::memcpy(vendor.data(), "Tarvello GmbH", 13);
  EXPECT_EQ(portRead(map, 0, 32), vendor);
  EXPECT_EQ(map.getString(Reg::DeviceModelName), "qz_kelvore");
  EXPECT_EQ(map.getString(Reg::DeviceVersion), "0.0.0");
  EXPECT_EQ(map.getString(Reg::DeviceSerialNumber), "");
  EXPECT_EQ(map.getUInt32(1036), 2u);       // DepthQuality "High"
  EXPECT_EQ(map.getFloat32(900), 25.0f);    // AcquisitionFrameRate
  EXPECT_TRUE(map.getBool(1072));           // DepthSmooth
  EXPECT_EQ(map.getUInt32(0x334), 0x20001u); // transport layer version 2.1
  EXPECT_EQ(map.getUInt32(0x350), 1u);      // registers big-endian
  EXPECT_EQ(map.getUInt32(0x454), 2u);      // PtpStatus "Disabled"
  EXPECT_EQ(map.getInt32(0x458), 0);        // PtpOffsetFromMaster is signed
  EXPECT_EQ(map.getUInt64(0x358), 0u);
  EXPECT_EQ(map.getFloat32(0x3BC), 0.25f);
  EXPECT_EQ(map.getFloat32(0x41C), 0.1f);
  EXPECT_EQ(map.getUInt32(0x414), 200u);
  EXPECT_TRUE(map.getBool(0x680)); // QzCalibrationChangeable
  EXPECT_FALSE(map.getBool(0x684));
  EXPECT_EQ(map.getUInt32(0x6F4), 1u); // QzCalibrationState "Focus"
  EXPECT_EQ(portRead(map, 0x430, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  // 876 is 0x36c. A typed getter refuses a register of another type instead of converting its
  // value.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { map.getBool(876); }), "Internally reading register 0x36c, which is not a bool");
}

TEST(RegisterMapStereo, AccessFlagsOfThePortFollowTheLayout)
{
  RegisterMapStereo map;
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portWriteUInt32(map, 0x3E0, 0); }), "Register not writable: 0x3e0"); // BalanceRatioMax
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portWriteUInt32(map, 0, 0); }), "Register not writable: 0x0");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portRead(map, 0x354, 4); }), "Register not readable: 0x354"); // TimestampLatch
  portWrite(map, 0x130, {'x', 0});                                                        // the manifest URL is writable
  // Only two bytes of the 256 were written; the zero ends the string, so what is left of the old
  // URL behind it does not count.
  EXPECT_EQ(map.getString(0x130), "x");
  portWriteUInt32(map, 0x40C, 6);
  EXPECT_EQ(map.getUInt32(0x40C), 6u);
}

TEST(RegisterMapStereo, UrlNamesTheArchiveWindow)
{
  RegisterMapStereo map;
  std::string name, extension;
  // Starting at -1 shows a number that the call does not set.
  int major = -1, minor = -1, subMinor = -1;
  uint32_t address = 0, length = 0;
  const std::string url = map.getXmlUrl(name, extension, major, minor, subMinor, address, length);
  EXPECT_EQ(name, "qz_depth_engine_v1");
  EXPECT_EQ(extension, "zip");
  // Version 1.0.0 folded into one number: 1 * 100 + 0 * 10 + 0.
  EXPECT_EQ(major * 100 + minor * 10 + subMinor, 100);
  uint32_t dataAddress = 0, dataLength = 0;
  // getXmlData and getXmlUrl must agree on the window, since the tests here use either to find it.
  ASSERT_NE(map.getXmlData(dataAddress, dataLength), nullptr);
  EXPECT_EQ(dataAddress, address);
  EXPECT_EQ(dataLength, length);

  // What a consumer reads from DeviceManifestPrimaryURL: the text, then zeros.
  const Bytes urlRegister = portRead(map, 304, 256);
  const std::string text(reinterpret_cast<const char*>(urlRegister.data()));
  EXPECT_EQ(text, url);
  EXPECT_TRUE(std::all_of(urlRegister.begin() + static_cast<std::ptrdiff_t>(text.size()), urlRegister.end(),
                          [](uint8_t b) { return b == 0; }));
  unsigned long parsedAddress = 0, parsedLength = 0;
  char file[64] = {};
  // At most 63 characters up to the semicolon leave room for the terminating zero. Address and
  // length are hexadecimal without a 0x prefix, hence %lx.
  ASSERT_EQ(std::sscanf(text.c_str(), "local:%63[^;];%lx;%lx", file, &parsedAddress, &parsedLength), 3);
  EXPECT_STREQ(file, "qz_depth_engine_v1.zip");
  EXPECT_EQ(parsedAddress, 0x10000000ul);
  EXPECT_EQ(parsedLength, length);
  char hexLength[16];
  std::snprintf(hexLength, sizeof hexLength, "%x", length);
  EXPECT_EQ(text, std::string("local:qz_depth_engine_v1.zip;10000000;") + hexLength);
}

TEST(RegisterMapStereo, WindowServesTheZippedDocument)
{
  RegisterMapStereo map;
  uint32_t address = 0, length = 0;
  map.getXmlData(address, length);
  const Bytes archive = portRead(map, 0x10000000, length);
  const std::vector<Member> members = unzip(archive);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].name, "qz_depth_engine_v1.xml");
  EXPECT_EQ(members[0].method, ZIP_CM_DEFLATE);
  // The unpacked member must equal the document on disk byte for byte, line ends included.
  EXPECT_EQ(members[0].content, readFile(QZ_DEVICE_DOCUMENT));
  // A read may start anywhere in the window; this one ends exactly at its last byte.
  EXPECT_EQ(portRead(map, 0x10000000 + length - 4, 4), Bytes(archive.end() - 4, archive.end()));

  // One byte too many refuses the whole read; it is not shortened to what is there.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portRead(map, 0x10000000, length + 1); }),
            "Memory read access out of range 0x10000000 (" + std::to_string(length + 1));
  // Starts one byte before the window, and is refused although its other three bytes lie inside.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portRead(map, 0x0FFFFFFF, 4); }), "Memory read access out of range 0xfffffff (4");
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portRead(map, 0x10000000 + length, 1); }),
            "Memory read access out of range " + hexText(0x10000000 + length) + " (1");
  // The window can only be read: a write is checked against the registers' range alone, which ends
  // at 1864.
  EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { portWrite(map, 0x10000000, {1}); }),
            "Access 0x10000000 (1) is outside range of register map 0x0 (1864)");
}
