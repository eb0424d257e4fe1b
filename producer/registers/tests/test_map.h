// Helpers of the register map tests: a map whose layout the test builds, with
// a small document window, and checks of thrown texts.
#pragma once

#include <support/thrown_message.h>

#include <registers/register_map.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/os/log.h>
#include <gentlcore/os/static_init.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qztest {

using GenTLCore::qz_depth_engine::RegisterMap;

// Makes the protected layout functions public, so that a test adds its registers, calls finalize()
// and only then uses the map. The two overrides supply the document that reads beyond the
// registers are served from.
class TestMap : public RegisterMap
{
public:
  // Far above the few registers the tests add, which leaves a gap where reads belong to neither.
  static constexpr uint32_t kDocumentAddress = 0x1000;

  using RegisterMap::addBool;
  using RegisterMap::addFloat32;
  using RegisterMap::addFloat64;
  using RegisterMap::addInt32;
  using RegisterMap::addInt64;
  using RegisterMap::addRegister;
  using RegisterMap::addString;
  using RegisterMap::addUInt32;
  using RegisterMap::addUInt64;
  using RegisterMap::finalize;

  // Tests may replace the document even after finalize(), since both overrides take its size from
  // the vector when they are called.
  std::vector<uint8_t> document = std::vector<uint8_t>(16, 0xAB);

  std::string getXmlUrl(std::string& name, std::string& extension, int& major, int& minor, int& subMinor,
                        uint32_t& address, uint32_t& length) const override
  {
    name = "test";
    extension = "xml";
    major = 1;
    minor = subMinor = 0;
    address = kDocumentAddress;
    length = static_cast<uint32_t>(document.size());
    return "local:test.xml;1000;10";
  }

  // The pointer refers to the vector's own storage and is valid until document is resized or
  // replaced.
  const uint8_t* getXmlData(uint32_t& address, uint32_t& length) const override
  {
    address = kDocumentAddress;
    length = static_cast<uint32_t>(document.size());
    return document.data();
  }
};

// The text of the std::invalid_argument that f throws ("" when it throws none).
inline std::vector<uint8_t> portRead(const RegisterMap& map, uint64_t address, uint32_t length)
{
  // Filled with a value other than zero, so that bytes the map fails to write do not pass for
  // zeros.
  std::vector<uint8_t> bytes(length, 0x55);
  map.readMemory(address, bytes.data(), length);
  return bytes;
}

inline void portWrite(RegisterMap& map, uint64_t address, const std::vector<uint8_t>& bytes)
{
  map.writeMemory(address, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Sends the value with its high byte first, the order in which the map stores integers: 0x01020304
// goes out as 1, 2, 3, 4.
inline void portWriteUInt32(RegisterMap& map, uint64_t address, uint32_t value)
{
  portWrite(map, address,
            {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

inline uint32_t portReadUInt32(const RegisterMap& map, uint64_t address)
{
  const std::vector<uint8_t> b = portRead(map, address, 4);
  // The casts come before the shifts because a uint8_t is promoted to int, where a high byte
  // shifted by 24 could overflow.
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// Collects the producer's log lines of one scope at the given level.
class LogCapture
{
public:
  // The process id and the object's address make the file name distinct between test processes and
  // between captures alive at once.
  explicit LogCapture(const char* level = "6")
    : m_path(::testing::TempDir() + "qz_device_" + std::to_string(getpid()) + "_" +
             std::to_string(reinterpret_cast<uintptr_t>(this)) + ".log")
  {
    std::remove(m_path.c_str());
    // The variables are set before Init() runs with the branding that names the level variable.
    // Environment and logger belong to the whole process, so use one capture at a time.
    setenv("QZ_DEPTH_ENGINE_LEVEL", level, 1);
    setenv("QZ_DEPTH_ENGINE_LOG", m_path.c_str(), 1);
    GenTLCore::LoggerInit::Instance()->Init(Context());
  }
  ~LogCapture()
  {
    // The logger is shut down before its file is removed.
    GenTLCore::LoggerInit::Instance()->Deinit();
    unsetenv("QZ_DEPTH_ENGINE_LEVEL");
    unsetenv("QZ_DEPTH_ENGINE_LOG");
    std::remove(m_path.c_str());
  }
  std::string text() const
  {
    // The file is read anew on every call, so lines logged since the last call are included; a
    // file that cannot be opened gives an empty text.
    std::ifstream in(m_path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool has(const std::string& level, const std::string& line) const
  {
    const std::string t = text();
    std::istringstream in(t);
    std::string l;
    // A line matches when it starts with the bracketed level and ends right after the wanted text.
    // The 8 is the length of ": File: ", so a longer message that merely begins with the text does
    // not count.
    while (std::getline(in, l))
      if (l.find("[" + level + "]") == 0 && l.find(": File: " + line) != std::string::npos &&
          l.size() == l.find(": File: " + line) + 8 + line.size())
        return true;
    return false;
  }

private:
  struct LogBranding : GenTLCore::DefaultBranding
  {
    std::string GetLogLevelEnvVarName() const override { return "QZ_DEPTH_ENGINE_LEVEL"; }
  };
  static GenTLCore::StaticInitContext Context()
  {
    GenTLCore::StaticInitContext context;
    context.branding = GenTLCore::HandlePtr<GenTLCore::GenTLBranding>(new LogBranding);
    return context;
  }
  std::string m_path;
};

} // namespace qztest
