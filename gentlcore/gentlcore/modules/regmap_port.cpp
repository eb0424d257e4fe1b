/*
 * Joins the GenTL port calls to a register map. Reads and writes are passed on as byte ranges to
 * the map, while information queries are answered from the branding and from names the module
 * supplies; these three calls first ask IsPortImplemented. The start methods for feature
 * persistence and register streaming ask the transport-layer hook before the core hook and succeed
 * only if both agree. RunControlCommand turns a small index into one of the four start and end
 * methods, so a module can drive them from register writes.
 */
#include <gentlcore/modules/regmap_port.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/log.h>
#include <gentlcore/os/string_utils.h>
#include <gentlcore/os/tls_control.h>

namespace GenTLCore {
namespace {
const char* const kNoPort = "Port functionality not implemented for this module.";
}

GenTLRegMapPort::~GenTLRegMapPort() = default;

GC_ERROR GenTLRegMapPort::Read(uint64_t iAddress, void* pBuffer, size_t* piSize)
{
  // Asked at each call, before the arguments are used, so a module without register access answers
  // GC_ERR_NOT_IMPLEMENTED whatever the address or size.
  if (!IsPortImplemented())
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, kNoPort);
  return ReadRegisters(iAddress, pBuffer, piSize);
}

GC_ERROR GenTLRegMapPort::Write(uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
  if (!IsPortImplemented())
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, kNoPort);
  return WriteRegisters(iAddress, pBuffer, piSize);
}

GC_ERROR GenTLRegMapPort::GetPortInfo(PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
  if (!IsPortImplemented())
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, kNoPort);
  const GenTLBranding& branding = BrandingControl::GetBranding();
  switch (iInfoCmd) {
  case GenTL::PORT_INFO_ID: return WriteInfoString(piType, pBuffer, piSize, GetID());
  case GenTL::PORT_INFO_VENDOR: return WriteInfoString(piType, pBuffer, piSize, branding.GetVendorName());
  case GenTL::PORT_INFO_MODEL: return WriteInfoString(piType, pBuffer, piSize, branding.GetModelName());
  case GenTL::PORT_INFO_TLTYPE: return WriteInfoString(piType, pBuffer, piSize, branding.GetTLType());
  case GenTL::PORT_INFO_MODULE: return WriteInfoString(piType, pBuffer, piSize, GetModuleName());
  // The map is served by this process, so the byte order reported is the host's. The big-endian
  // answer is its negation, so exactly one of the two is true.
  case GenTL::PORT_INFO_LITTLE_ENDIAN: return WriteInfoBool8(piType, pBuffer, piSize, IsHostLittleEndian());
  case GenTL::PORT_INFO_BIG_ENDIAN: return WriteInfoBool8(piType, pBuffer, piSize, !IsHostLittleEndian());
  // These answers describe the port as a whole. They stay the same when single registers are
  // read-only or write-only, since that access belongs to each register in the map.
  case GenTL::PORT_INFO_ACCESS_READ:
  case GenTL::PORT_INFO_ACCESS_WRITE: return WriteInfoBool8(piType, pBuffer, piSize, true);
  case GenTL::PORT_INFO_ACCESS_NA:
  case GenTL::PORT_INFO_ACCESS_NI: return WriteInfoBool8(piType, pBuffer, piSize, false);
  case GenTL::PORT_INFO_VERSION: return WriteInfoString(piType, pBuffer, piSize, branding.GetVersion());
  case GenTL::PORT_INFO_PORTNAME: return WriteInfoString(piType, pBuffer, piSize, GetPortName());
  default:
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetPortInfo: unknown port info command requested");
  }
}

GC_ERROR GenTLRegMapPort::FeaturePersistenceStart()
{
  if (!PrepareFeaturePersistenceTL())
    return RecordError(GenTL::GC_ERR_ACCESS_DENIED,
                       "TL-specific features refused to prepare for feature persistence operation.");
  // The transport layer has already agreed at this point. If the core hook refuses, the transport
  // layer is told to finish again, so that a failed start does not leave it prepared; its result
  // is dropped because the refusal is what the caller must see.
  if (PrepareFeaturePersistence())
    return GenTL::GC_ERR_SUCCESS;
  (void)FinishFeaturePersistenceTL();
  return RecordError(GenTL::GC_ERR_ACCESS_DENIED, "Core features refused to prepare for feature persistence operation.");
}

void GenTLRegMapPort::FeaturePersistenceEnd()
{
  const bool ok = FinishFeaturePersistence() && FinishFeaturePersistenceTL();
  // The method returns nothing, so a hook's failure shows up only in the log.
  if (!ok)
    QZ_TL_LOG("Control", LOG_LEVEL_WARN, "Failure reported during cleanup at the end of feature persistence operation.");
}

GC_ERROR GenTLRegMapPort::RegistersStreamingStart()
{
  // Same pattern as for persistence: a refusal here needs no undoing because nothing else has been
  // prepared yet.
  if (!PrepareRegistersStreamingTL())
    return RecordError(GenTL::GC_ERR_ACCESS_DENIED,
                       "TL-specific registers refused to prepare for register streaming operation.");
  if (PrepareRegistersStreaming())
    return GenTL::GC_ERR_SUCCESS;
  (void)FinishRegistersStreamingTL();
  return RecordError(GenTL::GC_ERR_ACCESS_DENIED, "Core registers refused to prepare for register streaming operation.");
}

void GenTLRegMapPort::RegistersStreamingEnd()
{
  const bool ok = FinishRegistersStreaming() && FinishRegistersStreamingTL();
  if (!ok)
    QZ_TL_LOG("Control", LOG_LEVEL_ERROR, "Failure reported during cleanup at the end of register streaming operation.");
}

GC_ERROR GenTLRegMapPort::RunControlCommand(int32_t index)
{
  switch (index) {
  case 0: return FeaturePersistenceStart();
  case 1: FeaturePersistenceEnd(); return GenTL::GC_ERR_SUCCESS;
  case 2: return RegistersStreamingStart();
  // Takes index 3 and also every other value, so callers must limit the range themselves.
  // GenTLSystem does this by testing for ids 1016 to 1019 before it subtracts 1016, which gives 0
  // to 3.
  default: RegistersStreamingEnd(); return GenTL::GC_ERR_SUCCESS;
  }
}

} // namespace GenTLCore
