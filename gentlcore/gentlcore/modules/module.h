// Base of the system, interface, local device, data stream and buffer modules:
// a register-map port that is also an event source, both guarded by the
// module's handle mutex.
#pragma once

#include <gentlcore/events/event_src.h>
#include <gentlcore/modules/regmap_port.h>

namespace GenTLCore {

// Addresses shared by every module's register table.
constexpr uint64_t kMagicReadZeroAddress = 0x0F000000ull;
constexpr uint64_t kControlCommandAddress = 0x0E000000ull; // four uint32 commands from here

// Clamps a selector register to the last of `count` entries; false (and the
// selector left alone) when there is none.
inline bool ClampSelector(uint32_t& selector, size_t count)
{
  if (count == 0)
    return false;
  if (selector >= count)
    selector = static_cast<uint32_t>(count - 1);
  return true;
}

class GenTLModule : public GenTLRegMapPort, public GenTLEventSrc
{
public:
  ~GenTLModule() override;
  virtual RecursiveMutex& GetMutex() { return GetHandleMutex(); }

protected:
  RecursiveMutex& GetEventMutex() override { return GetHandleMutex(); }
};

} // namespace GenTLCore
