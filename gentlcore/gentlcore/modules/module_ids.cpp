#include <gentlcore/modules/module_ids.h>

#include <gentlcore/modules/branding.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <sstream>

namespace GenTLCore {
namespace {

std::string Prefix() { return BrandingControl::GetBranding().GetModuleIdPrefix(); }

std::string Hex(uint64_t value)
{
  std::ostringstream s;
  s << std::hex << value;
  return s.str();
}

const char* EventShortName(int32_t type)
{
  switch (type) {
  case 0: return "err";
  case 1: return "newbuf";
  case 2: return "ftrinv";
  case 3: return "ftrchn";
  case 4: return "rmtdev";
  case 5: return "mod";
  default: return "unknown";
  }
}

} // namespace

std::string MakeSystemModuleId(bool preferPath)
{
  if (preferPath) {
    std::string path = GetProducerPath();
    if (!path.empty())
      return path;
  }
  return Prefix() + "_SYSTEM";
}

std::string MakeInterfaceModuleId(const std::string& interfaceId) { return interfaceId; }

std::string MakeDeviceModuleId(const std::string& deviceId, const std::string& vendor, const std::string& model)
{
  std::string id = BrandingControl::GetBranding().GetDeviceModuleId(deviceId, vendor, model);
  return id.empty() ? Prefix() + "_DEV_" + deviceId : id;
}

std::string MakeStreamModuleId(const std::string& id, const std::string& number)
{
  std::string own = BrandingControl::GetBranding().GetStreamModuleId(id, number);
  return own.empty() ? Prefix() + "_STM" + number + "_" + id : own;
}

std::string MakeRemoteDeviceModuleId(const std::string& deviceId) { return Prefix() + "_RMT_" + deviceId; }

std::string MakeEventModuleId(int32_t eventType) { return Prefix() + "_EVT" + EventShortName(eventType); }

std::string MakeBufferModuleId(const std::string& id, const std::string& number, uint64_t counter)
{
  return MakeStreamModuleId(id, number) + "_BUF" + std::to_string(counter);
}

std::string MakeNumericId(const std::vector<uint8_t>& bytes)
{
  std::string id = BrandingControl::GetBranding().GetNumericIdPrefix();
  for (uint8_t b : bytes)
    id += Hex(b);
  return id;
}

std::string MakeLocalUrl(const std::string& fileName, const std::string& content, uint64_t address)
{
  return "local:" + fileName + ";" + Hex(address) + ";" + Hex(content.size());
}

bool IsProbeId(const std::string& id)
{
  static const char marker = BrandingControl::GetBranding().GetProbeIdMarker();
  return !id.empty() && id[0] == marker;
}

void ParseProbeId(const std::string& id, std::string& key, std::string& value)
{
  static const char marker = BrandingControl::GetBranding().GetProbeIdMarker();
  key.clear();
  value.clear();
  if (id.empty() || id[0] != marker)
    return;
  const std::string rest = id.substr(1);
  const size_t at = rest.find(marker);
  if (at == std::string::npos)
    return;
  key = rest.substr(0, at);
  value = rest.substr(at + 1);
}

std::string GetProducerPath()
{
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&GetProducerPath), &info) == 0 || !info.dli_fname)
    return {};
  char resolved[PATH_MAX + 1];
  if (!realpath(info.dli_fname, resolved))
    return info.dli_fname;
  return resolved;
}

} // namespace GenTLCore
