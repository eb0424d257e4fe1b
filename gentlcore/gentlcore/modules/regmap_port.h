// A port whose address space is a register map: the base of every module. It
// answers the port information queries and runs the commands that bracket
// bulk feature access (feature persistence, register streaming).
#pragma once

#include <gentlcore/modules/port.h>
#include <gentlcore/modules/register_map.h>

namespace GenTLCore {

class GenTLRegMapPort : public GenTLPort, public GenTLRegisterMap
{
public:
  ~GenTLRegMapPort() override;

  // The four command registers at 0x0E000000 to 0x0E00000C.
  GC_ERROR FeaturePersistenceStart();
  void FeaturePersistenceEnd();
  GC_ERROR RegistersStreamingStart();
  void RegistersStreamingEnd();
  // A write to control register `index` (0 persistence start, 1 persistence
  // end, 2 streaming start, 3 streaming end): the start commands answer their
  // result, the end commands succeed.
  GC_ERROR RunControlCommand(int32_t index);

protected:
  GC_ERROR Read(uint64_t iAddress, void* pBuffer, size_t* piSize) override;
  GC_ERROR Write(uint64_t iAddress, const void* pBuffer, size_t* piSize) override;
  GC_ERROR GetPortInfo(PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) override;

  // False for a module without register access.
  virtual bool IsPortImplemented() { return true; }
  virtual std::string GetModuleName() = 0;
  virtual std::string GetPortName() = 0;
  // The module's agreement to start and its clean-up at the end.
  virtual bool PrepareFeaturePersistence() { return true; }
  virtual bool FinishFeaturePersistence() { return true; }
  virtual bool PrepareRegistersStreaming() { return true; }
  virtual bool FinishRegistersStreaming() { return true; }
  // The same questions to a transport-layer-specific subclass.
  virtual bool PrepareFeaturePersistenceTL() { return true; }
  virtual bool FinishFeaturePersistenceTL() { return true; }
  virtual bool PrepareRegistersStreamingTL() { return true; }
  virtual bool FinishRegistersStreamingTL() { return true; }
};

} // namespace GenTLCore
