#include <gentlcore/modules/port.h>

#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/tls_control.h>

namespace GenTLCore {

GenTLPort::~GenTLPort() = default;

GC_ERROR GenTLPort::ReadPort(uint64_t iAddress, void* pBuffer, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  if (!pBuffer || !piSize || *piSize == 0)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "ReadPort: invalid buffer/size pointer");
  GC_ERROR rc = Read(iAddress, pBuffer, piSize);
  if (rc != GenTL::GC_ERR_SUCCESS)
    *piSize = 0;
  return rc;
}

GC_ERROR GenTLPort::WritePort(uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  if (!pBuffer || !piSize || *piSize == 0)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "WritePort: invalid buffer/size pointer");
  GC_ERROR rc = Write(iAddress, pBuffer, piSize);
  if (rc != GenTL::GC_ERR_SUCCESS)
    *piSize = 0;
  return rc;
}

template <class Access>
GC_ERROR GenTLPort::Stacked(const char* name, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries,
                            Access access)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  if (!pEntries || !piNumEntries) {
    if (piNumEntries)
      *piNumEntries = 0;
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER,
                       std::string(name) + ": invalid pointer to register entries or their size");
  }
  const size_t count = *piNumEntries;
  for (size_t i = 0; i < count; ++i) {
    PORT_REGISTER_STACK_ENTRY& entry = pEntries[i];
    // An entry without a buffer would be written through a null pointer.
    if (!entry.pBuffer) {
      *piNumEntries = i;
      return RecordError(GenTL::GC_ERR_INVALID_PARAMETER,
                         std::string(name) + ": invalid buffer pointer in register entry " + std::to_string(i));
    }
    size_t size = entry.Size;
    GC_ERROR rc = access(entry.Address, entry.pBuffer, &size);
    if (rc != GenTL::GC_ERR_SUCCESS) {
      *piNumEntries = i;
      return rc;
    }
    entry.Size = size;
  }
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLPort::ReadPortStacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
  return Stacked("ReadPortStacked", pEntries, piNumEntries,
                 [this](uint64_t a, void* b, size_t* s) { return Read(a, b, s); });
}

GC_ERROR GenTLPort::WritePortStacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
  return Stacked("WritePortStacked", pEntries, piNumEntries,
                 [this](uint64_t a, void* b, size_t* s) { return Write(a, b, s); });
}

GC_ERROR GenTLPort::GetPortInfoLocked(PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  return GetPortInfo(iInfoCmd, piType, pBuffer, piSize);
}

GC_ERROR GenTLPort::GetNumPortURLs(uint32_t* piNumURLs)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  if (!m_urlsAvailable)
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetNumPortURLs: this module does not implement a port");
  if (!piNumURLs)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetNumPortURLs: invalid num_urls pointer");
  *piNumURLs = static_cast<uint32_t>(m_urls.size());
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLPort::GetPortURLInfo(uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                   size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  if (!m_urlsAvailable)
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetPortURLInfo: this module does not implement a port");
  if (iURLIndex >= m_urls.size())
    return RecordError(GenTL::GC_ERR_INVALID_INDEX,
                       "GetPortURLInfo: invalid URL index, not that many URLs available");
  if (iInfoCmd < GenTL::URL_INFO_URL || iInfoCmd > GenTL::URL_INFO_FILENAME)
    return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetPortURLInfo: unknown URL info command requested");
  const PortURLEntry& e = m_urls[iURLIndex];
  auto notAvailable = [](const char* text) { return RecordError(GenTL::GC_ERR_NOT_AVAILABLE, text); };
  const bool local = e.scheme == GenTL::URL_SCHEME_LOCAL;
  const char* const localOnly =
      "GetPortURLInfo: XML file register address/size  available only for local URL scheme";
  switch (iInfoCmd) {
  case GenTL::URL_INFO_URL: return WriteInfoString(piType, pBuffer, piSize, e.url);
  case GenTL::URL_INFO_SCHEMA_VER_MAJOR:
  case GenTL::URL_INFO_SCHEMA_VER_MINOR:
    if (!e.schemaVersionAvailable)
      return notAvailable("GetPortURLInfo: schema version not available");
    return WriteInfoInt32(piType, pBuffer, piSize,
                          iInfoCmd == GenTL::URL_INFO_SCHEMA_VER_MAJOR ? e.schemaVersionMajor : e.schemaVersionMinor);
  case GenTL::URL_INFO_FILE_VER_MAJOR:
  case GenTL::URL_INFO_FILE_VER_MINOR:
  case GenTL::URL_INFO_FILE_VER_SUBMINOR: {
    if (!e.fileVersionAvailable)
      return notAvailable("GetPortURLInfo: XML version not available");
    const int32_t v = iInfoCmd == GenTL::URL_INFO_FILE_VER_MAJOR   ? e.fileVersionMajor
                      : iInfoCmd == GenTL::URL_INFO_FILE_VER_MINOR ? e.fileVersionMinor
                                                                   : e.fileVersionSubMinor;
    return WriteInfoInt32(piType, pBuffer, piSize, v);
  }
  case GenTL::URL_INFO_FILE_SHA1_HASH:
    if (!e.sha1Available || e.sha1.size() != 20)
      return notAvailable("GetPortURLInfo: SHA1 hash not available");
    return WriteInfoBuffer(piType, pBuffer, piSize, e.sha1.data(), e.sha1.size());
  case GenTL::URL_INFO_FILE_REGISTER_ADDRESS:
    if (!local)
      return notAvailable(localOnly);
    return WriteInfoUInt64(piType, pBuffer, piSize, e.registerAddress);
  case GenTL::URL_INFO_FILE_SIZE:
    if (!local)
      return notAvailable(localOnly);
    return WriteInfoUInt64(piType, pBuffer, piSize, e.fileSize);
  case GenTL::URL_INFO_SCHEME: return WriteInfoInt32(piType, pBuffer, piSize, e.scheme);
  default: // URL_INFO_FILENAME
    if (!local && e.scheme != GenTL::URL_SCHEME_FILE)
      return notAvailable("GetPortURLInfo: XML file name available only for local and file URL schemes");
    return WriteInfoString(piType, pBuffer, piSize, e.fileName);
  }
}

GC_ERROR GenTLPort::GetPortURL(char* sURL, size_t* piSize)
{
  ScopedLock<RecursiveMutex> lock(GetHandleMutex());
  if (!piSize)
    return RecordError(GenTL::GC_ERR_INVALID_PARAMETER, "GetPortURL: invalid buffer size pointer");
  if (m_urls.empty())
    return RecordError(GenTL::GC_ERR_NO_DATA, "GetPortURL: no URL's available for this port");
  std::string text;
  for (const PortURLEntry& e : m_urls) {
    text += e.url + "?SchemaVersion=" + std::to_string(e.schemaVersionMajor) + "." +
            std::to_string(e.schemaVersionMinor) + ".0";
    text.push_back('\0');
  }
  text.push_back('\0');
  if (sURL) {
    if (*piSize < text.size())
      return RecordError(GenTL::GC_ERR_BUFFER_TOO_SMALL, "GetPortURL: the buffer is not sufficient for the URL string.");
    text.copy(sURL, text.size());
  }
  *piSize = text.size();
  return GenTL::GC_ERR_SUCCESS;
}

void GenTLPort::SetPortURLs(const std::vector<PortURLEntry>& urls)
{
  m_urls = urls;
  m_urlsAvailable = true;
}

} // namespace GenTLCore
