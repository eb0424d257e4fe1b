#include <gentlcore/modules/port_url.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/module_ids.h>

#include <GenTL/GenTL.h>

namespace GenTLCore {

PortURLEntry MakeModuleXmlUrl(const std::string& fileName, const std::string& xml,
                              const std::vector<uint8_t>& sha1, uint64_t address)
{
  const GenTLBranding& branding = BrandingControl::GetBranding();
  PortURLEntry e;
  e.url = MakeLocalUrl(fileName, xml, address);
  e.fileVersionMajor = static_cast<int32_t>(branding.GetXmlFileVersionMajor());
  e.fileVersionMinor = static_cast<int32_t>(branding.GetXmlFileVersionMinor());
  e.fileVersionSubMinor = static_cast<int32_t>(branding.GetXmlFileVersionSubMinor());
  e.fileVersionAvailable = true;
  e.schemaVersionMajor = 1;
  e.schemaVersionMinor = 1;
  e.schemaVersionAvailable = true;
  // A digest of any other length would be handed out as if it were one.
  if (sha1.size() == 20) {
    e.sha1 = sha1;
    e.sha1Available = true;
  }
  e.scheme = GenTL::URL_SCHEME_LOCAL;
  e.registerAddress = address;
  e.fileSize = xml.size();
  e.fileName = fileName;
  return e;
}

} // namespace GenTLCore
