// Base of the system, interface, local device, data stream and buffer modules:
// a register-map port that is also an event source, both guarded by the
// module's handle mutex.
#pragma once

#include "event_src.h"
#include "port.h"

namespace GenTLCore {

class GenTLModule : public GenTLRegMapPort, public GenTLEventSrc
{
public:
  ~GenTLModule() override;
  virtual RecursiveMutex& GetMutex() { return GetHandleMutex(); }

protected:
  RecursiveMutex& GetEventMutex() override { return GetHandleMutex(); }
};

} // namespace GenTLCore
