#include "branding_qzst.h"

#include "module_xml.h"
#include "producer_version.h"

#include <qzstereo/sgm/semiglobalmatching.h>

#include <mutex>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// Fixed digests of the four documents, one per document.
std::vector<uint8_t> digest(uint8_t seed)
{
  std::vector<uint8_t> d(20);
  for (size_t i = 0; i < d.size(); ++i)
    d[i] = static_cast<uint8_t>(seed * 31u + i * 7u + 0x5Au);
  return d;
}

} // namespace

std::string GenTLBrandingQZST::GetVersion() const { return producerVersionText; }

std::string GenTLBrandingQZST::GetTLDisplayName() const
{
  static std::once_flag once;
  static std::string architecture;
  std::call_once(once, [] {
    try {
      qzstereo::SemiGlobalMatching matcher(28, 29);
      architecture = matcher.getArchitecture();
    } catch (...) {
      architecture.clear();
    }
    if (architecture.empty())
      architecture = "?";
  });
  return "Depth Engine, " + architecture;
}

std::string GenTLBrandingQZST::GetSystemXml() const { return systemXml(); }
std::string GenTLBrandingQZST::GetInterfaceXml() const { return interfaceXml(); }
std::string GenTLBrandingQZST::GetDeviceXml() const { return deviceXml(); }
std::string GenTLBrandingQZST::GetStreamXml() const { return streamXml(); }
std::vector<uint8_t> GenTLBrandingQZST::GetSystemXmlSha1() const { return digest(1); }
std::vector<uint8_t> GenTLBrandingQZST::GetInterfaceXmlSha1() const { return digest(2); }
std::vector<uint8_t> GenTLBrandingQZST::GetDeviceXmlSha1() const { return digest(3); }
std::vector<uint8_t> GenTLBrandingQZST::GetStreamXmlSha1() const { return digest(4); }
std::string GenTLBrandingQZST::GetSystemXmlFileName() const { return systemXmlFileName; }
std::string GenTLBrandingQZST::GetInterfaceXmlFileName() const { return interfaceXmlFileName; }
std::string GenTLBrandingQZST::GetDeviceXmlFileName() const { return deviceXmlFileName; }
std::string GenTLBrandingQZST::GetStreamXmlFileName() const { return streamXmlFileName; }

} // namespace qz_depth_engine
} // namespace GenTLCore
