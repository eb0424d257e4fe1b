// The event kinds besides the new-buffer event: the error event and the module
// event of every module's event registry, the feature events, and (in
// remote_device_event.h) the remote-device events of a local device. None of
// them queues while the consumer has not registered it.
#pragma once

#include <gentlcore/events/event_queue.h>
#include <gentlcore/events/remote_device_event.h>

#include <string>
#include <vector>

namespace GenTLCore {

struct ErrorEventData_
{
  std::string text;
};

struct FeatureInvalidateEventData_
{
  std::string name;
};

struct FeatureChangeEventData_
{
  std::string name;
  std::string value;
};

class GenTLErrorEvent : public GenTLEventImpl<ErrorEventData_>
{
public:
  // Texts longer than fit into EVENT_SIZE_MAX with their terminator are cut.
  static constexpr size_t kMaxTextLength = 1023;

  GenTLErrorEvent() : GenTLEventImpl(false) {}
  EVENT_TYPE GetEventType() const override { return GenTL::EVENT_ERROR; }
  bool PushError(const std::string& text);
  GC_ERROR GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                            INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize) override;

protected:
  size_t GetMaxEventSize() const override { return 1024; }
  size_t GetMaxDataValueSize() const override { return 1024; }
  GC_ERROR CopyEventData(const ErrorEventData_& item, void* pBuffer, size_t* piSize) override;
};

class GenTLFeatureInvalidateEvent : public GenTLEventImpl<FeatureInvalidateEventData_>
{
public:
  static constexpr size_t kMaxNameLength = 63;

  GenTLFeatureInvalidateEvent() : GenTLEventImpl(false) {}
  EVENT_TYPE GetEventType() const override { return GenTL::EVENT_FEATURE_INVALIDATE; }
  bool PushFeatureInvalidate(const std::string& name);
  GC_ERROR GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                            INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize) override;

protected:
  size_t GetMaxEventSize() const override { return 64; }
  size_t GetMaxDataValueSize() const override { return 0; }
  GC_ERROR CopyEventData(const FeatureInvalidateEventData_& item, void* pBuffer, size_t* piSize) override;
};

class GenTLFeatureChangeEvent : public GenTLEventImpl<FeatureChangeEventData_>
{
public:
  static constexpr size_t kMaxTextLength = 63; // name and value each

  GenTLFeatureChangeEvent() : GenTLEventImpl(false) {}
  EVENT_TYPE GetEventType() const override { return GenTL::EVENT_FEATURE_CHANGE; }
  bool PushFeatureChange(const std::string& name, const std::string& value);
  GC_ERROR GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                            INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize) override;

protected:
  size_t GetMaxEventSize() const override { return 128; }
  size_t GetMaxDataValueSize() const override { return 64; }
  GC_ERROR CopyEventData(const FeatureChangeEventData_& item, void* pBuffer, size_t* piSize) override;
};

// Packets {tag 0x76696B79, 32-bit event ID, data} (little-endian) of at most
// `maxSize` data bytes.
class GenTLModuleEvent : public GenTLEventImpl<std::vector<unsigned char>>
{
public:
  explicit GenTLModuleEvent(uint64_t maxSize) : GenTLEventImpl(false), m_maxSize(maxSize) {}
  EVENT_TYPE GetEventType() const override { return GenTL::EVENT_MODULE; }
  bool PushPacket(uint32_t eventId, const void* data, uint64_t length);
  GC_ERROR GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                            INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize) override;

protected:
  size_t GetMaxEventSize() const override { return static_cast<size_t>(m_maxSize + 8); }
  size_t GetMaxDataValueSize() const override { return GetMaxEventSize() - 4; }
  GC_ERROR CopyEventData(const std::vector<unsigned char>& item, void* pBuffer, size_t* piSize) override;

private:
  const uint64_t m_maxSize;
};

} // namespace GenTLCore
