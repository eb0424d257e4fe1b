// A GenTL port: the objects that GCReadPort, GCWritePort and the other port
// functions accept (every module and the remote device).
#pragma once

#include "handle.h"

namespace GenTLCore {

using GenTL::INFO_DATATYPE;
using GenTL::PORT_INFO_CMD;
using GenTL::PORT_REGISTER_STACK_ENTRY;
using GenTL::URL_INFO_CMD;

// Register access and the port's XML locations build on this class; an
// operation that a port does not offer answers GC_ERR_NOT_IMPLEMENTED.
class GenTLPort : public GenTLHandle
{
public:
  ~GenTLPort() override;

  virtual GC_ERROR ReadPort(uint64_t iAddress, void* pBuffer, size_t* piSize);
  virtual GC_ERROR WritePort(uint64_t iAddress, const void* pBuffer, size_t* piSize);
  virtual GC_ERROR GetPortURL(char* sURL, size_t* piSize);
  virtual GC_ERROR GetPortInfoLocked(PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                     size_t* piSize);
  virtual GC_ERROR GetNumPortURLs(uint32_t* piNumURLs);
  virtual GC_ERROR GetPortURLInfo(uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                  void* pBuffer, size_t* piSize);
  virtual GC_ERROR ReadPortStacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries);
  virtual GC_ERROR WritePortStacked(PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries);
};

// A port served from the module's register map.
class GenTLRegMapPort : public GenTLPort
{
public:
  ~GenTLRegMapPort() override;
};

} // namespace GenTLCore
