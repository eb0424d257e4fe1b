// Remote-device events: packets from the device's message channel in the
// GigE Vision, USB3 Vision or virtual remote device format. A packet with
// several events is split into single-event packets, each queued on its own.
#pragma once

#include <gentlcore/events/event_queue.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace GenTLCore {

class GenTLRemoteDeviceEvent : public GenTLEventImpl<std::vector<unsigned char>>
{
public:
  GenTLRemoteDeviceEvent() : GenTLEventImpl(false) {}
  EVENT_TYPE GetEventType() const override { return GenTL::EVENT_REMOTE_DEVICE; }

  // Validates, splits and queues a packet; false when nothing (or not all) was queued.
  bool PushPacket(const void* packet, uint64_t size);
  bool PushSingleEventPacket(const void* packet, uint64_t size);
  GC_ERROR GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                            INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize) override;

  // The packet format. Each operation takes any packet and reads nothing past
  // `size` bytes.
  virtual bool ValidatePacket(const uint8_t* packet, uint64_t size, bool singleOnly) const = 0;
  // Appends the single-event packets; false when the packet is not split
  // (also when it is not valid).
  virtual bool SplitPacket(const uint8_t* packet, uint64_t size, std::vector<std::vector<unsigned char>>& out) const = 0;
  // The event ID of a single-event packet; 0 for a packet too short to hold one.
  virtual uint16_t GetPacketEventID(const uint8_t* packet, uint64_t size) const = 0;
  // Offset and length of the data value (an empty range for a packet too short).
  virtual std::pair<uint64_t, uint64_t> GetPacketDataRange(const uint8_t* packet, uint64_t size) const = 0;

protected:
  GC_ERROR CopyEventData(const std::vector<unsigned char>& item, void* pBuffer, size_t* piSize) override;
};

// GVCP event packets: big-endian, an 8-byte header, then the events.
class GenTLRemoteDeviceEventGEV : public GenTLRemoteDeviceEvent
{
public:
  // Every packet is rejected until the largest packet size is set.
  void SetMaxPacketSize(uint64_t size) { m_maxSize = size; }

  bool ValidatePacket(const uint8_t* packet, uint64_t size, bool singleOnly) const override;
  bool SplitPacket(const uint8_t* packet, uint64_t size, std::vector<std::vector<unsigned char>>& out) const override;
  uint16_t GetPacketEventID(const uint8_t* packet, uint64_t size) const override;
  std::pair<uint64_t, uint64_t> GetPacketDataRange(const uint8_t* packet, uint64_t size) const override;

protected:
  size_t GetMaxEventSize() const override { return static_cast<size_t>(m_maxSize); }
  size_t GetMaxDataValueSize() const override { return m_maxSize < 8 ? 0 : static_cast<size_t>(m_maxSize - 8); }

private:
  uint64_t m_maxSize = 0;
};

// USB3 Vision event command packets: little-endian, one event each.
class GenTLRemoteDeviceEventU3V : public GenTLRemoteDeviceEvent
{
public:
  void SetMaxPacketSize(uint64_t size) { m_maxSize = size; }

  bool ValidatePacket(const uint8_t* packet, uint64_t size, bool singleOnly) const override;
  bool SplitPacket(const uint8_t*, uint64_t, std::vector<std::vector<unsigned char>>&) const override { return false; }
  uint16_t GetPacketEventID(const uint8_t* packet, uint64_t size) const override;
  std::pair<uint64_t, uint64_t> GetPacketDataRange(const uint8_t*, uint64_t size) const override
  {
    return size >= 12 ? std::pair<uint64_t, uint64_t>{12, size - 12} : std::pair<uint64_t, uint64_t>{size, 0};
  }

protected:
  size_t GetMaxEventSize() const override { return static_cast<size_t>(m_maxSize); }
  size_t GetMaxDataValueSize() const override { return m_maxSize < 12 ? 0 : static_cast<size_t>(m_maxSize - 12); }

private:
  uint64_t m_maxSize = 0;
};

// Packets {tag 0x76696B79, event ID up to 0xFFFF as 4 bytes, data} of a
// virtual remote device, little-endian.
class GenTLVirtualRemoteDeviceEvent : public GenTLRemoteDeviceEvent
{
public:
  explicit GenTLVirtualRemoteDeviceEvent(uint64_t maxDataSize) : m_maxSize(maxDataSize) {}

  // One packet, queued nowhere; empty for a null data pointer with data.
  static std::vector<unsigned char> BuildPacket(uint16_t eventId, const void* data, size_t length);

  bool ValidatePacket(const uint8_t* packet, uint64_t size, bool singleOnly) const override;
  bool SplitPacket(const uint8_t*, uint64_t, std::vector<std::vector<unsigned char>>&) const override { return false; }
  uint16_t GetPacketEventID(const uint8_t* packet, uint64_t size) const override;
  std::pair<uint64_t, uint64_t> GetPacketDataRange(const uint8_t*, uint64_t size) const override
  {
    return size >= 4 ? std::pair<uint64_t, uint64_t>{4, size - 4} : std::pair<uint64_t, uint64_t>{size, 0};
  }

protected:
  size_t GetMaxEventSize() const override { return static_cast<size_t>(m_maxSize + 8); }
  size_t GetMaxDataValueSize() const override { return GetMaxEventSize() - 4; }

private:
  const uint64_t m_maxSize;
};

} // namespace GenTLCore
