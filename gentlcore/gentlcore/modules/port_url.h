// One location of a port's GenICam XML description, as the URL queries of the
// port report it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore {

// The address at which every module serves its own XML document.
constexpr uint64_t kModuleXmlAddress = 0xF0000000ull;

struct PortURLEntry
{
  std::string url; // without query part
  int32_t fileVersionMajor = 0;
  int32_t fileVersionMinor = 0;
  int32_t fileVersionSubMinor = 0;
  int32_t schemaVersionMajor = 0;
  int32_t schemaVersionMinor = 0;
  std::vector<uint8_t> sha1;
  int32_t scheme = 0; // URL_SCHEME_LOCAL, URL_SCHEME_FILE, ...
  uint64_t registerAddress = 0;
  uint64_t fileSize = 0;
  std::string fileName;
  bool fileVersionAvailable = false;
  bool schemaVersionAvailable = false;
  bool sha1Available = false; // only ever set together with 20 digest bytes
};

// The "local:" entry of a module XML served at `address`: file version from the
// branding, schema version 1.1, the digest when it has exactly 20 bytes.
PortURLEntry MakeModuleXmlUrl(const std::string& fileName, const std::string& xml,
                              const std::vector<uint8_t>& sha1, uint64_t address = kModuleXmlAddress);

} // namespace GenTLCore
