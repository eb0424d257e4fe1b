#include <gentlcore/events/remote_device_event.h>

#include <gentlcore/os/byte_order.h>
#include <gentlcore/events/event_data_info.h>
#include <gentlcore/modules/info_output.h>
#include <gentlcore/os/log.h>

#include <cstring>
#include <new>

namespace GenTLCore {
namespace {

constexpr uint8_t kGvcpKey = 0x42;
constexpr uint16_t kEventCmd = 0x00C0;
constexpr uint16_t kEventDataCmd = 0x00C2;
constexpr uint8_t kExtendedIds = 0x10;
constexpr uint32_t kU3vPrefix = 0x45563355;
constexpr uint16_t kU3vEventCmd = 0x0C00;
constexpr uint32_t kVirtualTag = 0x76696B79;

uint64_t GevEventSize(const uint8_t* packet) { return (packet[1] & kExtendedIds) ? 24 : 16; }

// A single-event GVCP packet: the header with its length set, then the event.
std::vector<unsigned char> GevSubPacket(const uint8_t* packet, const uint8_t* event, uint64_t size)
{
  std::vector<unsigned char> sub(static_cast<size_t>(size + 8));
  std::memcpy(sub.data(), packet, 8);
  WriteBE(sub.data() + 4, size, 2);
  std::memcpy(sub.data() + 8, event, static_cast<size_t>(size));
  return sub;
}

} // namespace

bool GenTLRemoteDeviceEvent::PushPacket(const void* packet, uint64_t size)
{
  const auto* bytes = static_cast<const uint8_t*>(packet);
  if (!ValidatePacket(bytes, size, false)) {
    QZ_TL_LOG("Event", LOG_LEVEL_ERROR, "Rejected invalid device event packet");
    return false;
  }
  try {
    std::vector<std::vector<unsigned char>> parts;
    if (!SplitPacket(bytes, size, parts))
      return PushSingleEventPacket(packet, size);
    bool result = false;
    for (const std::vector<unsigned char>& p : parts) {
      result = PushSingleEventPacket(p.data(), p.size());
      if (!result)
        break;
    }
    return result;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool GenTLRemoteDeviceEvent::PushSingleEventPacket(const void* packet, uint64_t size)
{
  const auto* bytes = static_cast<const uint8_t*>(packet);
  if (!ValidatePacket(bytes, size, true)) {
    QZ_TL_LOG("Event", LOG_LEVEL_ERROR, "Rejected invalid device single-event packet");
    return false;
  }
  try {
    return AppendEvent(std::vector<unsigned char>(bytes, bytes + size));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

GC_ERROR GenTLRemoteDeviceEvent::CopyEventData(const std::vector<unsigned char>& item, void* pBuffer, size_t* piSize)
{
  return CopyEventBytes(item.data(), item.size(), pBuffer, piSize);
}

GC_ERROR GenTLRemoteDeviceEvent::GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                                                  INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
  if (!pInBuffer)
    return EventInfoNullBuffer();
  const auto* bytes = static_cast<const uint8_t*>(pInBuffer);
  if (!ValidatePacket(bytes, iInSize, true))
    return EventInfoInvalidBuffer();
  switch (iInfoCmd) {
  case GenTL::EVENT_DATA_ID:
    return WriteInfoString(piType, pOutBuffer, piOutSize, HexId(GetPacketEventID(bytes, iInSize), 4));
  case GenTL::EVENT_DATA_VALUE: {
    const std::pair<uint64_t, uint64_t> range = GetPacketDataRange(bytes, iInSize);
    return WriteInfoBuffer(piType, pOutBuffer, piOutSize, bytes + range.first, static_cast<size_t>(range.second));
  }
  case GenTL::EVENT_DATA_NUMID:
    return WriteInfoUInt64(piType, pOutBuffer, piOutSize, GetPacketEventID(bytes, iInSize));
  default: return EventInfoUnknownCommand();
  }
}

// ---- GigE Vision ----

bool GenTLRemoteDeviceEventGEV::ValidatePacket(const uint8_t* p, uint64_t size, bool singleOnly) const
{
  if (!p || size < 8 || size > m_maxSize)
    return false;
  const uint64_t e = GevEventSize(p);
  if (size < e + 8)
    return false;
  if (p[0] != kGvcpKey)
    return false;
  const uint64_t command = ReadBE(p + 2, 2);
  if ((command & ~uint64_t{2}) != kEventCmd)
    return false;
  const uint64_t length = ReadBE(p + 4, 2);
  if (length + 8 != size)
    return false;
  const uint64_t first = ReadBE(p + 8, 2);
  if (command == kEventCmd) {
    if ((first != 0 && first != e) || length % e != 0)
      return false;
    return !singleOnly || length / e <= 1;
  }
  if (first == 0 || first == length)
    return true;
  if (singleOnly)
    return false;
  uint64_t left = length;
  const uint8_t* event = p + 8;
  while (left > 0) {
    if (left == 1)
      return false;
    const uint64_t s = ReadBE(event, 2);
    if (s < e || s > left)
      return false;
    event += s;
    left -= s;
  }
  return true;
}

bool GenTLRemoteDeviceEventGEV::SplitPacket(const uint8_t* p, uint64_t size,
                                            std::vector<std::vector<unsigned char>>& out) const
{
  // Public, so it may get any packet: the splitting below reads only what a
  // valid packet holds.
  if (!ValidatePacket(p, size, false))
    return false;
  const uint64_t length = ReadBE(p + 4, 2);
  const uint64_t e = GevEventSize(p);
  if (ReadBE(p + 2, 2) == kEventDataCmd) {
    const uint64_t first = ReadBE(p + 8, 2);
    if (first == 0 || first == length)
      return false;
    for (uint64_t at = 0; at < length;) {
      const uint64_t s = ReadBE(p + 8 + at, 2);
      out.push_back(GevSubPacket(p, p + 8 + at, s));
      at += s;
    }
    return true;
  }
  const uint64_t count = length / e;
  if (count <= 1)
    return false;
  for (uint64_t i = 0; i < count; ++i)
    out.push_back(GevSubPacket(p, p + 8 + i * e, e));
  return true;
}

uint16_t GenTLRemoteDeviceEventGEV::GetPacketEventID(const uint8_t* p, uint64_t size) const
{
  return p && size >= 12 ? static_cast<uint16_t>(ReadBE(p + 10, 2)) : 0;
}

std::pair<uint64_t, uint64_t> GenTLRemoteDeviceEventGEV::GetPacketDataRange(const uint8_t*, uint64_t size) const
{
  return size >= 8 ? std::pair<uint64_t, uint64_t>{8, size - 8} : std::pair<uint64_t, uint64_t>{size, 0};
}

// ---- USB3 Vision ----

bool GenTLRemoteDeviceEventU3V::ValidatePacket(const uint8_t* p, uint64_t size, bool) const
{
  return p && size >= 24 && size <= m_maxSize && ReadLE(p, 4) == kU3vPrefix && ReadLE(p + 6, 2) == kU3vEventCmd;
}

uint16_t GenTLRemoteDeviceEventU3V::GetPacketEventID(const uint8_t* p, uint64_t size) const
{
  return p && size >= 16 ? static_cast<uint16_t>(ReadLE(p + 14, 2)) : 0;
}

// ---- virtual remote device ----

std::vector<unsigned char> GenTLVirtualRemoteDeviceEvent::BuildPacket(uint16_t eventId, const void* data,
                                                                      size_t length)
{
  if (!data && length != 0) {
    QZ_TL_LOG("Event", LOG_LEVEL_ERROR, "Rejected invalid virtual remote device event packet");
    return {};
  }
  try {
    std::vector<unsigned char> packet(length + 8);
    WriteLE(packet.data(), kVirtualTag, 4);
    WriteLE(packet.data() + 4, eventId, 4);
    if (length)
      std::memcpy(packet.data() + 8, data, length);
    return packet;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

bool GenTLVirtualRemoteDeviceEvent::ValidatePacket(const uint8_t* p, uint64_t size, bool) const
{
  return p && size >= 8 && size <= GetMaxEventSize() && ReadLE(p, 4) == kVirtualTag && ReadLE(p + 4, 4) <= 0xFFFF;
}

uint16_t GenTLVirtualRemoteDeviceEvent::GetPacketEventID(const uint8_t* p, uint64_t size) const
{
  return p && size >= 8 ? static_cast<uint16_t>(ReadLE(p + 4, 4)) : 0;
}

} // namespace GenTLCore
