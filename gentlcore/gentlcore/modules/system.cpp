/*
 * Implements the system module, the root that owns the interface list. Discovery collects
 * interface tags and merges them into that list, and queries, ItfOpen and the selector registers
 * all work on it. The same information is reachable by direct calls and through registers, whose
 * typed reads and writes arrive here by id. Initialize builds the map before the URLs and events
 * are set up. The direct calls on the list take the module's recursive mutex, so a thread that
 * already holds it can enter them again.
 */
#include <gentlcore/modules/system.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/info_output.h>
#include <gentlcore/modules/interface.h>
#include <gentlcore/modules/module_ids.h>
#include <gentlcore/os/string_utils.h>
#include <gentlcore/os/tls_control.h>

#include <cstring>
#include <functional>

namespace GenTLCore {
namespace {

// Ids count up from 1001, so a new entry shifts all implicit ones after it. Inserted before
// REG_PERSISTENCE_START, it would move that off 1016, while the table below names 1016 to 1019 as
// plain numbers.
enum SystemRegister : int32_t
{
  REG_TL_ID = 1001,
  REG_TL_PATH,
  REG_TL_VENDOR,
  REG_TL_MODEL,
  REG_TL_FILE_NAME,
  REG_TL_DISPLAY_NAME,
  REG_TL_VERSION,
  REG_GENTL_MAJOR,
  REG_GENTL_MINOR,
  REG_UPDATE_LIST,
  REG_NR_INTERFACES,
  REG_SELECTOR,
  REG_UPDATE_TIMEOUT,
  REG_INTERFACE_ID,
  REG_MAGIC_ZERO,
  REG_PERSISTENCE_START, // 1016 to 1019: the four control commands
  // Set explicitly to step over 1017 and 1018, which have no names of their own; REG_XML therefore
  // continues at 1020.
  REG_STREAMING_END = 1019,
  REG_XML,
  REG_TEST_ERROR_EVENT,
  REG_TEST_B_IN,
  REG_TEST_A,
  REG_TEST_B_OUT,
  REG_TEST_TEXT_B_IN,
  REG_TEST_TEXT_A,
  REG_TEST_TEXT_B_OUT,
  REG_TEST_MODULE_EVENT,
};

// Many neighbours touch without a gap: the TL ID takes 512 bytes from 0x0 and ends at 0x200, where
// the path begins. The map drops a register that overlaps an earlier one, so enlarging a row means
// moving those behind it. Addresses and sizes are also what clients read by, so they must agree
// with the system XML.
const RegisterDesc kSystemRegisters[] = {
    {REG_TL_ID, REG_KIND_STRING, 0x0, 512, REG_ACCESS_RO, false},
    {REG_TL_PATH, REG_KIND_STRING, 0x200, 512, REG_ACCESS_RO, false},
    {REG_TL_VENDOR, REG_KIND_STRING, 0x400, 32, REG_ACCESS_RO, false},
    {REG_TL_MODEL, REG_KIND_STRING, 0x420, 32, REG_ACCESS_RO, false},
    {REG_TL_FILE_NAME, REG_KIND_STRING, 0x440, 32, REG_ACCESS_RO, false},
    {REG_TL_DISPLAY_NAME, REG_KIND_STRING, 0x460, 32, REG_ACCESS_RO, false},
    {REG_TL_VERSION, REG_KIND_STRING, 0x480, 16, REG_ACCESS_RO, false},
    {REG_GENTL_MAJOR, REG_KIND_UINT32, 0x490, 4, REG_ACCESS_RO, false},
    {REG_GENTL_MINOR, REG_KIND_UINT32, 0x494, 4, REG_ACCESS_RO, false},
    {REG_UPDATE_LIST, REG_KIND_UINT32, 0x10000000, 4, REG_ACCESS_WO, false},
    {REG_NR_INTERFACES, REG_KIND_UINT32, 0x10000004, 4, REG_ACCESS_RO, false},
    {REG_SELECTOR, REG_KIND_UINT32, 0x10000008, 4, REG_ACCESS_RW, false},
    {REG_UPDATE_TIMEOUT, REG_KIND_UINT32, 0x1000000C, 4, REG_ACCESS_RW, false},
    {REG_INTERFACE_ID, REG_KIND_STRING, 0x10000010, 128, REG_ACCESS_RO, false},
    {REG_MAGIC_ZERO, REG_KIND_UINT32, kMagicReadZeroAddress, 4, REG_ACCESS_RO, false},
    {1016, REG_KIND_UINT32, kControlCommandAddress, 4, REG_ACCESS_WO, false},
    {1017, REG_KIND_UINT32, kControlCommandAddress + 4, 4, REG_ACCESS_WO, false},
    {1018, REG_KIND_UINT32, kControlCommandAddress + 8, 4, REG_ACCESS_WO, false},
    {1019, REG_KIND_UINT32, kControlCommandAddress + 12, 4, REG_ACCESS_WO, false},
};

const uint32_t kTestModuleEventId = 0x11111101;

// The policy of the interface list for the discovery merge.
struct InterfaceMerge
{
  // Supplied by DiscoverAndUpdateInterfaces as a call to the system's CreateInterface, so this
  // policy needs no knowledge of GenTLSystem.
  std::function<HandlePtr<GenTLInterface>(const HandlePtr<InterfaceTag>&)> create;
  bool Matches(GenTLInterface& entry, const HandlePtr<InterfaceTag>& tag) { return entry.IsSameInterface(tag.Get()); }
  // Nothing is taken over from a new tag into an entry that is already listed.
  void Refresh(GenTLInterface&, const HandlePtr<InterfaceTag>&) {}
  HandlePtr<GenTLInterface> Create(const HandlePtr<InterfaceTag>& tag)
  {
    HandlePtr<GenTLInterface> iface = create(tag);
    // Creation may yield null, which goes back to the merge as it is; only a real object is
    // initialized.
    if (iface)
      iface->InitializeOnce();
    return iface;
  }
};

} // namespace

// Translates the 32-bit value of the timeout register into the 64-bit timeout that discovery
// takes.
uint64_t CommandRegisterTimeout(uint32_t stored)
{
  // A 32-bit register cannot hold the 64-bit infinite value, so all ones stands for it. Without
  // this case 0xFFFFFFFF would be a long but finite wait.
  if (stored == 0xFFFFFFFFu)
    return GENTL_INFINITE;
  // Zero means "use the branding's default" and not "do not wait". Any other value is passed on
  // unchanged, so 5000 stays 5000.
  if (stored == 0)
    return BrandingControl::GetBranding().GetDefaultUpdateTimeout();
  return stored;
}

GenTLSystem::GenTLSystem() : m_tlId(MakeSystemModuleId(true)) {}

GenTLSystem::~GenTLSystem() = default;

std::string GenTLSystem::GetHandleName() { return MakeSystemModuleId(false); }

std::string GenTLSystem::GetDisplayName() { return BrandingControl::GetBranding().GetTLDisplayName(); }

void GenTLSystem::BuildRegisterMap()
{
  const std::string xml = BrandingControl::GetBranding().GetSystemXml();
  AddRegisters(kSystemRegisters);
  AddRegister(kModuleXmlAddress, xml.size(), REG_ACCESS_RO, REG_XML);
  AddUInt32Register(0xE0000000, REG_ACCESS_WO, REG_TEST_ERROR_EVENT);
  // Value B is written at 0xE0000004 and read back at 0xE000000C, while value A uses one address
  // for both. The text registers below follow the same scheme.
  AddUInt32Register(0xE0000004, REG_ACCESS_WO, REG_TEST_B_IN);
  AddUInt32Register(0xE0000008, REG_ACCESS_RW, REG_TEST_A);
  AddUInt32Register(0xE000000C, REG_ACCESS_RO, REG_TEST_B_OUT);
  AddRegister(0xE0000020, 32, REG_ACCESS_WO, REG_TEST_TEXT_B_IN);
  AddRegister(0xE0000040, 32, REG_ACCESS_RW, REG_TEST_TEXT_A);
  AddRegister(0xE0000060, 32, REG_ACCESS_RO, REG_TEST_TEXT_B_OUT);
  AddUInt32Register(0xE0000080, REG_ACCESS_WO, REG_TEST_MODULE_EVENT);
  // Added after the core registers, so where the two overlap the transport-layer register is the
  // one dropped. It must still come before FinalizeRegMap, which fills the gaps and fixes the
  // start and end of the map.
  AddTLSpecificRegisters();
  FinalizeRegMap();
}

void GenTLSystem::Initialize()
{
  const GenTLBranding& branding = BrandingControl::GetBranding();
  BuildRegisterMap();
  SetPortURLs({MakeModuleXmlUrl(branding.GetSystemXmlFileName(), branding.GetSystemXml(), branding.GetSystemXmlSha1())});
  CreateStandardEvents(true, true, 4);
  MarkEventsReady();
}

GC_ERROR GenTLSystem::OnClose()
{
  // The selector goes back to 0 along with the list it points into. The update timeout and the
  // test values are not reset here.
  m_interfaces.Clear();
  m_interfaceSelector = 0;
  return GenTL::GC_ERR_SUCCESS;
}

// ---- TL information ----

GC_ERROR GenTLSystem::GetTLInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  const GenTLBranding& branding = BrandingControl::GetBranding();
  // Fetches the producer path, cut down to the file name if asked, and returns false when the path
  // is empty, so that both path queries share one error exit.
  auto path = [&](bool baseName, std::string& out) {
    out = GetProducerPath();
    if (baseName && !out.empty())
      out = PathBaseName(out);
    return !out.empty();
  };
  std::string text;
  switch (iInfoCmd) {
  case GenTL::TL_INFO_ID: return WriteInfoString(piType, pBuffer, piSize, GetID());
  case GenTL::TL_INFO_VENDOR: return WriteInfoString(piType, pBuffer, piSize, branding.GetVendorName());
  case GenTL::TL_INFO_MODEL: return WriteInfoString(piType, pBuffer, piSize, branding.GetModelName());
  case GenTL::TL_INFO_VERSION: return WriteInfoString(piType, pBuffer, piSize, branding.GetVersion());
  case GenTL::TL_INFO_TLTYPE: return WriteInfoString(piType, pBuffer, piSize, branding.GetTLType());
  case GenTL::TL_INFO_NAME:
  case GenTL::TL_INFO_PATHNAME:
    if (!path(iInfoCmd == GenTL::TL_INFO_NAME, text))
      return RecordError(GenTL::GC_ERR_ERROR, "Internal error: failed to query the producer path");
    return WriteInfoString(piType, pBuffer, piSize, text);
  case GenTL::TL_INFO_DISPLAYNAME: return WriteInfoString(piType, pBuffer, piSize, branding.GetTLDisplayName());
  case GenTL::TL_INFO_CHAR_ENCODING: return WriteInfoInt32(piType, pBuffer, piSize, GenTL::TL_CHAR_ENCODING_UTF8);
  // The version numbers 1 and 6 are repeated in ReadUInt32Register; change both places together,
  // or the call and the registers will disagree.
  case GenTL::TL_INFO_GENTL_VER_MAJOR: return WriteInfoUInt32(piType, pBuffer, piSize, 1);
  case GenTL::TL_INFO_GENTL_VER_MINOR: return WriteInfoUInt32(piType, pBuffer, piSize, 6);
  // This case and the next are matched before the custom range is tested, so GetTLInfoCustom is
  // never asked for these two numbers.
  case 3300: return WriteInfoString(piType, pBuffer, piSize, "gentl_core");
  case 3301: return WriteInfoUInt32(piType, pBuffer, piSize, 0);
  default:
    // Commands from TL_INFO_CUSTOM_ID upwards go to GetTLInfoCustom. The version in this class
    // refuses them with the same error as an unknown standard command.
    if (iInfoCmd >= GenTL::TL_INFO_CUSTOM_ID)
      return GetTLInfoCustom(iInfoCmd, piType, pBuffer, piSize);
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetTLInfo: unknown system info command requested");
  }
}

GC_ERROR GenTLSystem::GetTLInfoCustom(TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetTLInfo: unknown system info command requested");
}

// ---- the interface list ----

GC_ERROR GenTLSystem::GetNumInterfaces(uint32_t* piNumIfaces)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (!piNumIfaces)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetNumInterfaces: invalid num_interfaces pointer");
  *piNumIfaces = m_interfaces.PublishedCount();
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLSystem::GetInterfaceID(uint32_t iIndex, char* sID, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  // Published entries occupy the first positions of the list, so a valid index is used directly.
  // With two published interfaces 0 and 1 are accepted and 2 is refused; with none, every index is
  // refused.
  if (iIndex >= m_interfaces.PublishedCount())
    return RecordError(GenTL::GC_ERR_INVALID_INDEX,
                       "GetInterfaceID: invalid interface index, exceeding number of interfaces");
  return WriteString(sID, piSize, m_interfaces.entries[iIndex]->GetID());
}

GC_ERROR GenTLSystem::GetInterfaceInfo(const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                       void* pBuffer, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  // Must precede the std::string below, which may not be constructed from a null pointer.
  if (!sIfaceID)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetInterfaceInfo: invalid interface ID pointer");
  const std::string id(sIfaceID);
  // Searches the published entries only and compares the whole ID; unlike ItfOpen, it neither
  // accepts probe IDs nor starts a discovery.
  for (uint32_t i = 0; i < m_interfaces.PublishedCount(); ++i)
    if (m_interfaces.entries[i]->GetID() == id)
      return m_interfaces.entries[i]->GetInterfaceInfo(iInfoCmd, piType, pBuffer, piSize);
  return RecordError(GenTL::GC_ERR_INVALID_ID, "GetInterfaceInfo: invalid interface ID, no such interface exists: " + id);
}

// Returns null when there is no interface to select. The pointer is borrowed from the list's
// handle, so use it at once and do not keep it across a list update or OnClose.
GenTLInterface* GenTLSystem::GetSelectedInterface()
{
  if (!ClampSelector(m_interfaceSelector, m_interfaces.PublishedCount()))
    return nullptr;
  return m_interfaces.entries[m_interfaceSelector].Get();
}

GC_ERROR GenTLSystem::DiscoverAndUpdateInterfaces(bool update, uint64_t timeout)
{
  LogDiscoveryStart("interface", update);
  std::vector<HandlePtr<InterfaceTag>> candidates;
  GC_ERROR rc = DiscoverInterfaces(candidates, timeout);
  // A failed discovery returns before the merge, so incomplete candidates do not reach the
  // interface list.
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  InterfaceMerge merge{[this](const HandlePtr<InterfaceTag>& tag) { return CreateInterface(tag); }};
  return MergeDiscovered(m_interfaces, update, candidates, "interface", merge);
}

GC_ERROR GenTLSystem::UpdateInterfaceList(GenTL::bool8_t* pbChanged, uint64_t iTimeout)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  // Remembers which objects were published before the update, since the merge works on the list
  // itself and leaves nothing else to compare with.
  const std::vector<GenTLInterface*> before = m_interfaces.PublishedObjects();
  GC_ERROR rc = DiscoverAndUpdateInterfaces(true, iTimeout);
  if (rc != GenTL::GC_ERR_SUCCESS)
    return rc;
  // The caller may pass null if the answer is of no interest. When discovery or the merge fails,
  // the flag is left unwritten.
  if (pbChanged)
    *pbChanged = m_interfaces.ChangedSince(before);
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLSystem::ItfOpen(const char* sIfaceID, HandlePtr<GenTLInterface>& out)
{
  ScopedLock<RecursiveMutex> lock(GetMutex());
  if (!sIfaceID)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "ItfOpen: invalid interface ID pointer");
  const std::string id(sIfaceID);
  // An ID can be a plain interface ID or a probe, which is split into a key and a value. A plain
  // ID must be equal to the interface's own, whereas a probe leaves the decision to the interface.
  const bool probe = IsProbeId(id);
  std::string key, value;
  if (probe)
    ParseProbeId(id, key, value);
  auto matches = [&](GenTLInterface& i) { return probe ? i.MatchesProbe(key, value) : i.GetID() == id; };
  HandlePtr<GenTLInterface> found = FindEntry(m_interfaces, matches);
  // Discovery runs only if the list has no usable match, so opening a known, accessible interface
  // skips it. It is called with update false, unlike UpdateInterfaceList. Its result is ignored
  // because the second search decides: no match gives GC_ERR_INVALID_ID, and a match that is still
  // inaccessible gives GC_ERR_ACCESS_DENIED.
  if (!found || found->IsInaccessible()) {
    (void)DiscoverAndUpdateInterfaces(false, BrandingControl::GetBranding().GetDefaultUpdateTimeout());
    found = FindEntry(m_interfaces, matches);
    if (!found)
      return RecordError(GenTL::GC_ERR_INVALID_ID, "ItfOpen: invalid interface ID, no such interface exists");
    if (found->IsInaccessible())
      return RecordError(GenTL::GC_ERR_ACCESS_DENIED,
                         "ItfOpen: the requested interface exists in the list, but is marked as inaccessible");
  }
  // Assigned on success only, so after an error the caller's handle is unchanged.
  out = found;
  return GenTL::GC_ERR_SUCCESS;
}

// ---- registers ----

GC_ERROR GenTLSystem::ReadStringRegister(int32_t id, std::string& value)
{
  const GenTLBranding& branding = BrandingControl::GetBranding();
  switch (id) {
  case REG_TL_ID: value = GetID(); break;
  case REG_TL_PATH: value = GetProducerPath(); break;
  case REG_TL_VENDOR: value = branding.GetVendorName(); break;
  case REG_TL_MODEL: value = branding.GetModelName(); break;
  case REG_TL_FILE_NAME: value = PathBaseName(GetProducerPath()); break;
  case REG_TL_DISPLAY_NAME: value = branding.GetTLDisplayName(); break;
  case REG_TL_VERSION: value = branding.GetVersion(); break;
  case REG_INTERFACE_ID: {
    // With no interface to select the register reads as an empty string and the read still
    // succeeds, so a client can browse an empty list without errors.
    GenTLInterface* selected = GetSelectedInterface();
    value = selected ? selected->GetID() : std::string();
    break;
  }
  case REG_XML: value = branding.GetSystemXml(); break;
  case REG_TEST_TEXT_A: value = m_testTextA; break;
  case REG_TEST_TEXT_B_OUT: value = m_testTextB; break;
  default:
    return RecordError(GenTL::GC_ERR_ERROR, "Internal error: cannot identify the system string register to be read");
  }
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLSystem::ReadUInt32Register(int32_t id, uint32_t& value)
{
  switch (id) {
  case REG_GENTL_MAJOR: value = 1; break;
  case REG_GENTL_MINOR: value = 6; break;
  case REG_NR_INTERFACES: value = m_interfaces.PublishedCount(); break;
  // GetSelectedInterface has to run first, as it checks the selector against the current number of
  // interfaces. With none the register reads 0, whatever was written before.
  case REG_SELECTOR: value = GetSelectedInterface() ? m_interfaceSelector : 0; break;
  case REG_UPDATE_TIMEOUT: value = m_updateTimeout; break;
  case REG_MAGIC_ZERO: value = 0; break;
  case REG_TEST_A: value = m_testValueA; break;
  case REG_TEST_B_OUT: value = m_testValueB; break;
  default:
    return RecordError(GenTL::GC_ERR_ERROR, "Internal error: cannot identify the system uint32 register to be read");
  }
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLSystem::WriteStringRegister(int32_t id, const std::string& value)
{
  switch (id) {
  case REG_TEST_TEXT_B_IN: m_testTextB = value; break;
  case REG_TEST_TEXT_A: m_testTextA = value; break;
  default:
    return RecordError(GenTL::GC_ERR_ERROR,
                       "Internal error: cannot identify the system string register to be written");
  }
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLSystem::WriteUInt32Register(int32_t id, uint32_t value)
{
  switch (id) {
  case REG_UPDATE_LIST: {
    // The write itself is the command and its value is not looked at. The timeout comes from
    // REG_UPDATE_TIMEOUT, so a client has to set that register beforehand.
    GC_ERROR rc = DiscoverAndUpdateInterfaces(true, CommandRegisterTimeout(m_updateTimeout));
    // A failed update is only logged; the register write reports success all the same, and a
    // client that needs the result must call UpdateInterfaceList.
    if (rc != GenTL::GC_ERR_SUCCESS)
      QZ_TL_LOG("DevDisc", LOG_LEVEL_ERROR, "The interface list update requested by register failed with " << rc);
    return GenTL::GC_ERR_SUCCESS;
  }
  // Stored without a range check, since the list may change before the selector is used;
  // GetSelectedInterface does the check then.
  case REG_SELECTOR: m_interfaceSelector = value; break;
  case REG_UPDATE_TIMEOUT: m_updateTimeout = value; break;
  case REG_TEST_ERROR_EVENT: (void)PushErrorEvent("This is a test event"); break;
  case REG_TEST_B_IN: m_testValueB = value; break;
  case REG_TEST_A: m_testValueA = value; break;
  case REG_TEST_MODULE_EVENT: FireTestModuleEvent(value); break;
  default:
    // Turns the four consecutive ids into an index: 1016 becomes 0 for persistence start, 1017
    // becomes 1 for its end, and 1019 becomes 3 for streaming end. The start commands can fail, so
    // their result is the result of the write.
    if (id >= REG_PERSISTENCE_START && id <= REG_STREAMING_END)
      return RunControlCommand(id - REG_PERSISTENCE_START);
    return RecordError(GenTL::GC_ERR_ERROR, "Internal error: cannot identify the system uint32 register to be written");
  }
  return GenTL::GC_ERR_SUCCESS;
}

void GenTLSystem::FireTestModuleEvent(uint32_t value)
{
  uint8_t data[4];
  // The event carries the written value as its four bytes in host order; copying them avoids any
  // assumption about alignment.
  std::memcpy(data, &value, 4);
  (void)PushModuleEvent(kTestModuleEventId, data, sizeof data);
}

} // namespace GenTLCore
