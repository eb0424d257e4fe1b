// A GenTL port: the objects that GCReadPort, GCWritePort and the other port
// functions accept (every module and the remote device).
#pragma once

#include <gentlcore/service/handle.h>
#include <gentlcore/modules/port_url.h>

#include <vector>

namespace GenTLCore {

using GenTL::INFO_DATATYPE;
using GenTL::PORT_INFO_CMD;
using GenTL::PORT_REGISTER_STACK_ENTRY;
using GenTL::URL_INFO_CMD;

// Checks the consumer's arguments, holds the handle mutex for the whole call
// and reaches the port's storage through Read, Write and GetPortInfo.
class GenTLPort : public GenTLHandle
{
public:
  ~GenTLPort() override = 0;

  GC_ERROR ReadPort(uint64_t iAddress, void* pBuffer, size_t* piSize);
  GC_ERROR WritePort(uint64_t iAddress, const void* pBuffer, size_t* piSize);
  // Entries are served in order; the count reports the entries done.
  GC_ERROR ReadPortStacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries);
  GC_ERROR WritePortStacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries);
  GC_ERROR GetPortInfoLocked(PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  GC_ERROR GetNumPortURLs(uint32_t* piNumURLs);
  GC_ERROR GetPortURLInfo(uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                          size_t* piSize);
  // Every URL with "?SchemaVersion=<major>.<minor>.0" and a zero byte, then one more zero byte.
  GC_ERROR GetPortURL(char* sURL, size_t* piSize);

  // Replaces the URL list and marks the port as offering URLs. No lock: the
  // modules call it from their initialisation, under the handle mutex.
  void SetPortURLs(const std::vector<PortURLEntry>& urls);

protected:
  // Reads size bytes at the address and reports the number read.
  virtual GC_ERROR Read(uint64_t iAddress, void* pBuffer, size_t* piSize) = 0;
  // Writes size bytes at the address and reports the number written.
  virtual GC_ERROR Write(uint64_t iAddress, const void* pBuffer, size_t* piSize) = 0;
  virtual GC_ERROR GetPortInfo(PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) = 0;

private:
  template <class Access>
  GC_ERROR Stacked(const char* name, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries, Access access);

  std::vector<PortURLEntry> m_urls;
  bool m_urlsAvailable = false;
};

} // namespace GenTLCore
