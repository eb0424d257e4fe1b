/*
 * Implements the port of the device itself, identified and described by a device tag. The base
 * class builds the ID from the tag and answers the port queries, asking its subclass for byte
 * order and writability. The genuine variant only publishes the URLs of its manifest table here,
 * while the virtual one builds a register map holding the branding's XML and publishes a URL for
 * it. Both do this in Initialize, after construction, and a device without a tag still exists but
 * is marked inaccessible.
 */
#include <gentlcore/modules/remote_device.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/log.h>
#include <gentlcore/modules/module_ids.h>
#include <gentlcore/os/string_utils.h>
#include <gentlcore/os/tls_control.h>

namespace GenTLCore {
namespace {
// Lies below kLastStandardRegisterId, so the register is served by ReadStringRegister and not by
// its custom twin.
const int32_t kRemoteXmlRegister = 5001;
}

GenTLRemoteDevice::GenTLRemoteDevice(const HandlePtr<DeviceTag>& tag) : m_tag(tag)
{
  // A constructor cannot return an error code, so a null tag leaves m_id empty and marks the
  // object inaccessible; GetPortInfo then reports it as not available.
  if (m_tag)
    m_id = MakeDeviceModuleId(m_tag->GetID(), m_tag->GetVendorName(), m_tag->GetModelName());
  else {
    QZ_TL_LOG("Assert", LOG_LEVEL_INFO, "Remote device not fully constructed due to an internal error.");
    MarkInaccessible();
  }
}

GenTLRemoteDevice::~GenTLRemoteDevice() = default;

std::string GenTLRemoteDevice::GetHandleName()
{
  return MakeRemoteDeviceModuleId(m_tag ? m_tag->GetID() : std::string());
}

GC_ERROR GenTLRemoteDevice::GetPortInfo(PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
  const bool inaccessible = IsInaccessible();
  // Takes the getter as a member pointer so that the null check stands in one place: without a tag
  // the text is empty and the query still gets an answer. Vendor, model and version thus describe
  // the device, not the producer's branding.
  auto tagText = [&](std::string (DeviceTag::*get)() const) {
    return m_tag ? (m_tag.Get()->*get)() : std::string();
  };
  switch (iInfoCmd) {
  case GenTL::PORT_INFO_ID: return WriteInfoString(piType, pBuffer, piSize, GetID());
  case GenTL::PORT_INFO_VENDOR: return WriteInfoString(piType, pBuffer, piSize, tagText(&DeviceTag::GetVendorName));
  case GenTL::PORT_INFO_MODEL: return WriteInfoString(piType, pBuffer, piSize, tagText(&DeviceTag::GetModelName));
  case GenTL::PORT_INFO_TLTYPE:
    return WriteInfoString(piType, pBuffer, piSize, BrandingControl::GetBranding().GetTLType());
  case GenTL::PORT_INFO_MODULE:
  case GenTL::PORT_INFO_PORTNAME: return WriteInfoString(piType, pBuffer, piSize, "Device");
  case GenTL::PORT_INFO_LITTLE_ENDIAN: return WriteInfoBool8(piType, pBuffer, piSize, IsLittleEndian());
  case GenTL::PORT_INFO_BIG_ENDIAN: return WriteInfoBool8(piType, pBuffer, piSize, !IsLittleEndian());
  case GenTL::PORT_INFO_ACCESS_READ: return WriteInfoBool8(piType, pBuffer, piSize, !inaccessible);
  // IsWritable is consulted only while the device is accessible. An accessible device that is not
  // writable answers read true, write false and NA false; an inaccessible one answers false, false
  // and true.
  case GenTL::PORT_INFO_ACCESS_WRITE: return WriteInfoBool8(piType, pBuffer, piSize, !inaccessible && IsWritable());
  case GenTL::PORT_INFO_ACCESS_NA: return WriteInfoBool8(piType, pBuffer, piSize, inaccessible);
  case GenTL::PORT_INFO_ACCESS_NI: return WriteInfoBool8(piType, pBuffer, piSize, false);
  case GenTL::PORT_INFO_VERSION: return WriteInfoString(piType, pBuffer, piSize, tagText(&DeviceTag::GetVersion));
  default:
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED,
                       "GetPortInfo: unknown port info command requested for remote device");
  }
}

void GenTLGenuineRemoteDevice::Initialize()
{
  // GetManifestTable is pure virtual and could not be reached from the base constructor, hence the
  // separate step. An empty table is logged and still set, leaving the port with an empty URL
  // list.
  const std::vector<PortURLEntry> urls = GetManifestTable();
  if (urls.empty())
    QZ_TL_LOG("Assert", LOG_LEVEL_INFO, "Remote device manifest table is reported empty ");
  SetPortURLs(urls);
}

bool GenTLVirtualRemoteDevice::IsLittleEndian() { return IsHostLittleEndian(); }

void GenTLVirtualRemoteDevice::BuildRegisterMap()
{
  // The register is exactly as long as the XML at this moment. An empty XML gives a size of zero,
  // and the map does not add such a register.
  AddRegister(kModuleXmlAddress, BrandingControl::GetBranding().GetRemoteDeviceXml().size(), REG_ACCESS_RO,
              kRemoteXmlRegister);
  AddTLSpecificRegisters();
  FinalizeRegMap();
}

void GenTLVirtualRemoteDevice::Initialize()
{
  const GenTLBranding& branding = BrandingControl::GetBranding();
  BuildRegisterMap();
  SetPortURLs({MakeModuleXmlUrl(branding.GetRemoteDeviceXmlFileName(), branding.GetRemoteDeviceXml(),
                                branding.GetRemoteDeviceXmlSha1())});
}

GC_ERROR GenTLVirtualRemoteDevice::ReadStringRegister(int32_t id, std::string& value)
{
  // Only the XML register is known here. A subclass that adds string registers with standard ids
  // has to override this method and pass id 5001 on to it.
  if (id != kRemoteXmlRegister)
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the remote device string register to be read");
  value = BrandingControl::GetBranding().GetRemoteDeviceXml();
  return GenTL::GC_ERR_SUCCESS;
}

} // namespace GenTLCore
