/*
 * Gives each system operation a default that ignores its arguments and answers through
 * NotImplemented with the operation's name, so a derived system overrides just what it offers and
 * a refused caller finds its output parameters unchanged.
 */
#include "system.h"

namespace GenTLCore {

GenTLSystem::~GenTLSystem() = default;

GC_ERROR GenTLSystem::GetTLInfo(TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*) { return NotImplemented("GetTLInfo"); }

GC_ERROR GenTLSystem::GetNumInterfaces(uint32_t*) { return NotImplemented("GetNumInterfaces"); }

GC_ERROR GenTLSystem::GetInterfaceID(uint32_t, char*, size_t*) { return NotImplemented("GetInterfaceID"); }

GC_ERROR GenTLSystem::GetInterfaceInfo(const char*, INTERFACE_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return NotImplemented("GetInterfaceInfo");
}

GC_ERROR GenTLSystem::UpdateInterfaceList(GenTL::bool8_t*, uint64_t) { return NotImplemented("UpdateInterfaceList"); }

GC_ERROR GenTLSystem::ItfOpen(const char*, HandlePtr<GenTLInterface>&) { return NotImplemented("ItfOpen"); }

} // namespace GenTLCore
