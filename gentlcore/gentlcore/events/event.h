// A GenTL event object: what GCRegisterEvent hands out and the Event* calls use.
#pragma once

#include <gentlcore/service/handle.h>

namespace GenTLCore {

using GenTL::EVENT_DATA_INFO_CMD;
using GenTL::EVENT_INFO_CMD;
using GenTL::EVENT_TYPE;
using GenTL::INFO_DATATYPE;

// The queue and the kinds of events build on this class; an operation that a
// kind does not offer answers GC_ERR_NOT_IMPLEMENTED.
class GenTLEvent : public GenTLHandle
{
public:
  ~GenTLEvent() override;

  virtual EVENT_TYPE GetEventType() const = 0;

  virtual GC_ERROR GetEventData(void* pBuffer, size_t* piSize, uint64_t iTimeout);
  virtual GC_ERROR GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                                    INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize);
  virtual GC_ERROR GetEventInfo(EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  virtual GC_ERROR FlushEvent();
  virtual GC_ERROR KillEvent();
  // The consumers blocked in GetEventData now.
  virtual size_t GetNumWaiting() { return 0; }
};

} // namespace GenTLCore
