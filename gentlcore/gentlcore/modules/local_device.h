// The local device module behind DEV_HANDLE: one discovered device, with its
// data streams and its remote device port while it is open.
#pragma once

#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/modules/module.h>
#include <gentlcore/modules/tags.h>

#include <vector>

namespace GenTLCore {

class GenTLDataStream;
class GenTLRemoteDevice;
using GenTL::DEVICE_INFO_CMD;

// The "unset" value of the event thread's policy and priority.
constexpr int32_t kEventThreadSettingUnset = 0x7FFFFFFF;

class GenTLLocalDevice : public GenTLModule
{
public:
  explicit GenTLLocalDevice(const HandlePtr<DeviceTag>& tag);
  ~GenTLLocalDevice() override;

  std::string GetID() override { return m_id; }

  GC_ERROR GetDeviceInfo(DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
  GC_ERROR GetNumDataStreams(uint32_t* piNumDataStreams);
  GC_ERROR GetDataStreamID(uint32_t iIndex, char* sDataStreamID, size_t* piSize);
  // Hands out the stream of that ID (the caller opens and pools it).
  GC_ERROR StmOpen(const char* sDataStreamID, HandlePtr<GenTLDataStream>& out);
  // Hands out the remote device port (the same object while the device stays open).
  GC_ERROR DevGetPort(HandlePtr<GenTLRemoteDevice>& out);

  int32_t GetAccessStatus();
  std::string GetDisplayName();
  // The device description, read under the module mutex.
  std::string GetVendorName();
  std::string GetModelName();
  std::string GetVersion();
  std::string GetSerialNumber();
  std::string GetManufacturerInfo();
  bool HasUserDefinedName();
  int32_t GetTLVersionMajor();
  int32_t GetTLVersionMinor();
  std::string GetUserDefinedNameLocked();

  void SetRequestedAccess(int32_t flags);
  bool IsSameDevice(const DeviceTag* other) const;
  void UpdateDeviceTag(const DeviceTag* other);
  bool MatchesProbe(const std::string& key, const std::string& value);
  // The stream that StreamSelector selects (after clamping it), or null.
  GenTLDataStream* GetSelectedStream();
  // Called by the producer's message channel for every packet from the device.
  bool PushDeviceEventPacket(const void* data, uint64_t size);
  // Applies the stored event thread settings to the thread of the message channel.
  void ApplyEventThreadPriority();

protected:
  GC_ERROR OnOpen() override;
  GC_ERROR OnClose() override;
  void OnMarkInaccessible() override {}
  void Initialize() override;
  std::string GetModuleName() override { return "TLDevice"; }
  std::string GetPortName() override { return "DevicePort"; }
  bool FinishRegistersStreaming() override;
  GC_ERROR ReadStringRegister(int32_t id, std::string& value) override;
  GC_ERROR ReadUInt32Register(int32_t id, uint32_t& value) override;
  GC_ERROR ReadInt32Register(int32_t id, int32_t& value) override;
  GC_ERROR WriteUInt32Register(int32_t id, uint32_t value) override;
  GC_ERROR WriteInt32Register(int32_t id, int32_t value) override;
  GC_ERROR OnRegisterEvent(EVENT_TYPE type) override;
  bool OnUnregisterEvent(EVENT_TYPE type) override;

  // The remote-device event object; empty when the device has no device events.
  virtual HandlePtr<GenTLEvent> CreateDeviceEvent() = 0;
  virtual HandlePtr<GenTLRemoteDevice> CreateRemoteDevice() = 0;
  virtual std::vector<HandlePtr<GenTLDataStream>> CreateDataStreams() = 0;
  // DevGetInfo commands from 1000 on.
  virtual GC_ERROR GetDeviceInfoCustom(DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                       size_t* piSize);
  // Opens the real device with the access flags.
  virtual GC_ERROR OpenDevice(int32_t accessFlags) = 0;
  // Closes the real device: with the tag on an ordinary close, null after a failed open.
  virtual void CloseDevice(DeviceTag* tag) = 0;
  virtual bool HasDataStreams() = 0;
  virtual bool HasMessageChannel() = 0;
  virtual GC_ERROR GetTimestampFrequency(uint64_t& frequency) = 0;
  virtual std::string GetUserDefinedName() = 0;
  // Starts delivering the device's events into the event object.
  virtual GC_ERROR StartMessageChannel(GenTLEvent* event) = 0;
  virtual bool StopMessageChannel() = 0;
  virtual bool ConfigureEventThreadPriority(int32_t policy, int32_t priority);
  virtual bool QueryEventThreadPriority(int32_t& policy, int32_t& priority);

  const HandlePtr<DeviceTag>& GetTag() const { return m_tag; }
  // Why CreateDataStreams or CreateRemoteDevice of this open came back
  // without its object; a failed open tells the consumer.
  void SetOpenFailureReason(const std::string& reason) { m_openFailureReason = reason; }

private:
  void BuildRegisterMap();
  GC_ERROR ReadEventThreadSetting(bool priority, int32_t& value);
  std::string TagText(std::string (DeviceTag::*get)() const);

  HandlePtr<DeviceTag> m_tag;
  std::string m_id;
  HandlePtr<GenTLEvent> m_deviceEvent;
  HandlePtr<GenTLRemoteDevice> m_remoteDevice;
  std::vector<HandlePtr<GenTLDataStream>> m_streams;
  bool m_messageChannelStarted = false;
  int32_t m_requestedAccess = 0;
  int32_t m_openAccess = 0;
  uint32_t m_streamSelector = 0;
  std::string m_openFailureReason;
  int32_t m_eventThreadPolicy = kEventThreadSettingUnset;
  int32_t m_eventThreadPriority = kEventThreadSettingUnset;
};

} // namespace GenTLCore
