/*
 * Gives each port operation a default that refuses it, so a derived port overrides just what it
 * offers.
 */
#include "port.h"

namespace GenTLCore {

GenTLPort::~GenTLPort() = default;
GenTLRegMapPort::~GenTLRegMapPort() = default;

// The arguments are left unnamed and untouched: a refused call changes neither the buffer nor the
// size.
GC_ERROR GenTLPort::ReadPort(uint64_t, void*, size_t*) { return NotImplemented("ReadPort"); }

GC_ERROR GenTLPort::WritePort(uint64_t, const void*, size_t*) { return NotImplemented("WritePort"); }

GC_ERROR GenTLPort::GetPortURL(char*, size_t*) { return NotImplemented("GetPortURL"); }

// Reports the name without "Locked", as the other defaults report their operation's plain name.
GC_ERROR GenTLPort::GetPortInfoLocked(PORT_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return NotImplemented("GetPortInfo");
}

GC_ERROR GenTLPort::GetNumPortURLs(uint32_t*) { return NotImplemented("GetNumPortURLs"); }

GC_ERROR GenTLPort::GetPortURLInfo(uint32_t, URL_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return NotImplemented("GetPortURLInfo");
}

GC_ERROR GenTLPort::ReadPortStacked(PORT_REGISTER_STACK_ENTRY*, size_t*) { return NotImplemented("ReadPortStacked"); }

GC_ERROR GenTLPort::WritePortStacked(PORT_REGISTER_STACK_ENTRY*, size_t*)
{
  return NotImplemented("WritePortStacked");
}

} // namespace GenTLCore
