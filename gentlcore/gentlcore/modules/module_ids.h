// GenTL identifiers and handle names of the module objects, "local:" URLs of
// module XML documents and probe identifiers. The prefix is the active
// branding's module-ID prefix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore {

std::string MakeSystemModuleId(bool preferPath);
std::string MakeInterfaceModuleId(const std::string& interfaceId);
std::string MakeDeviceModuleId(const std::string& deviceId, const std::string& vendor, const std::string& model);
std::string MakeStreamModuleId(const std::string& id, const std::string& number);
std::string MakeRemoteDeviceModuleId(const std::string& deviceId);
std::string MakeEventModuleId(int32_t eventType);
std::string MakeBufferModuleId(const std::string& id, const std::string& number, uint64_t counter);
std::string MakeNumericId(const std::vector<uint8_t>& bytes);

// "local:<file>;<address hex>;<content length hex>"
std::string MakeLocalUrl(const std::string& fileName, const std::string& content, uint64_t address);

// Probe identifiers: marker, key, marker, value (the marker comes from the branding).
bool IsProbeId(const std::string& id);
void ParseProbeId(const std::string& id, std::string& key, std::string& value);

// The full path of the file that holds the framework's code, or empty.
std::string GetProducerPath();

} // namespace GenTLCore
