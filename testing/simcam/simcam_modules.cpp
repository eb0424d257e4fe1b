/*
 * Builds the producer's module tree, from the system through interfaces and devices to remote
 * devices and streams, out of the current configuration and the camera models. Discovery turns
 * configuration entries into tags, and a Create method later gets such a tag and makes the module
 * from it. A device, its remote device and its stream work on a shared CameraModel taken by way of
 * the tag. The configuration must be set and the models made before discovery, or cameras are left
 * out.
 */
#include "simcam_modules.h"

#include "call_log.h"
#include "camera_model.h"
#include "sim_stream.h"
#include "simcam_config.h"

#include <gentlcore/stream/data_stream.h>
#include <gentlcore/modules/interface.h>
#include <gentlcore/modules/local_device.h>
#include <gentlcore/modules/module_ids.h>
#include <gentlcore/modules/remote_device.h>
#include <gentlcore/os/tls_control.h>

namespace simcam {
namespace {

using GenTLCore::DeviceTag;
using GenTLCore::GenTLDataStream;
using GenTLCore::GenTLEvent;
using GenTLCore::GenTLInterface;
using GenTLCore::GenTLLocalDevice;
using GenTLCore::GenTLRemoteDevice;
using GenTLCore::GenTLSystem;
using GenTLCore::HandlePtr;
using GenTLCore::InterfaceTag;
using GenTL::GC_ERROR;

// Keeps its own copy of the spec, so the tag stays usable after a later GCInitLib replaces the
// configuration. Two tags mean the same interface when their IDs match, whatever else differs.
class SimInterfaceTag : public InterfaceTag
{
public:
  explicit SimInterfaceTag(const InterfaceSpec& s) : spec(s) {}
  std::string GetID() const override { return spec.id; }
  std::string GetDisplayName() const override { return "SimCam interface"; }
  bool IsSameInterface(const InterfaceTag* other) const override { return other->GetID() == spec.id; }
  bool MatchesProbe(const std::string&, const std::string&) const override { return false; }
  InterfaceSpec spec;
};

class SimDeviceTag : public DeviceTag
{
public:
  explicit SimDeviceTag(const std::shared_ptr<CameraModel>& m) : model(m), spec(m->Spec()) {}
  std::string GetID() const override { return spec.id; }
  bool IsSameDevice(const DeviceTag* other) const override { return other->GetID() == spec.id; }
  std::string GetVendorName() const override { return spec.vendor; }
  std::string GetModelName() const override { return spec.model; }
  std::string GetVersion() const override { return spec.version; }
  std::string GetSerialNumber() const override { return spec.serial; }
  bool HasUserDefinedName() const override { return !spec.userName.empty(); }
  std::string GetUserDefinedName() const override { return spec.userName; }
  std::string GetManufacturerInfo() const override { return spec.manufacturerInfo; }
  int32_t GetTLVersionMajor() const override { return 1; }
  int32_t GetTLVersionMinor() const override { return 6; }
  bool IsInaccessible() const override { return spec.status == "noaccess"; }
  // The status only shapes these two answers: "busy" turns off read/write here while
  // IsInaccessible stays false. SimDevice::OpenDevice does not look at it and refuses by
  // refusedAccess alone.
  bool IsAvailableReadWrite() const override { return spec.status != "busy"; }
  void Update(const DeviceTag* other) override
  {
    // Model and spec change together, so that the getters describe the same camera object that
    // ModelOf returns. A tag of another type leaves both as they were. Devices already made have
    // copied the old pointer and keep it.
    if (auto* t = dynamic_cast<const SimDeviceTag*>(other)) {
      model = t->model;
      spec = t->spec;
    }
  }
  // "@serial@<serial number>" names a camera by its serial number.
  bool MatchesProbe(const std::string& key, const std::string& value) const override
  {
    return key == "serial" && value == spec.serial;
  }

  std::shared_ptr<CameraModel> model;
  CameraSpec spec;
};

std::shared_ptr<CameraModel> ModelOf(const HandlePtr<DeviceTag>& tag)
{
  // The cast is unchecked, so a tag that reaches a device must be a SimDeviceTag; SimInterface
  // makes no other kind. The pointer is returned by value and keeps the model alive for its
  // holder.
  return static_cast<SimDeviceTag*>(tag.Get())->model;
}

// The camera's own register space.
class SimRemoteDevice : public GenTLCore::GenTLGenuineRemoteDevice
{
public:
  explicit SimRemoteDevice(const HandlePtr<DeviceTag>& tag) : GenTLGenuineRemoteDevice(tag), m_model(ModelOf(tag)) {}

protected:
  bool IsLittleEndian() override { return true; }
  bool IsWritable() override { return true; }
  std::vector<GenTLCore::PortURLEntry> GetManifestTable() override { return m_model->Manifest(); }
  GC_ERROR ReadMemory(uint64_t address, void* buffer, size_t* size) override
  {
    return m_model->Read(address, buffer, size);
  }
  GC_ERROR WriteMemory(uint64_t address, const void* buffer, size_t* size) override
  {
    return m_model->Write(address, buffer, size);
  }

private:
  std::shared_ptr<CameraModel> m_model;
};

class SimDevice : public GenTLLocalDevice
{
public:
  explicit SimDevice(const HandlePtr<DeviceTag>& tag) : GenTLLocalDevice(tag), m_model(ModelOf(tag)) {}

protected:
  HandlePtr<GenTLEvent> CreateDeviceEvent() override { return HandlePtr<GenTLEvent>(); }
  HandlePtr<GenTLRemoteDevice> CreateRemoteDevice() override
  {
    return HandlePtr<GenTLRemoteDevice>(new SimRemoteDevice(GetTag()));
  }
  std::vector<HandlePtr<GenTLDataStream>> CreateDataStreams() override
  {
    std::vector<HandlePtr<GenTLDataStream>> streams;
    // Gives at most one stream, numbered "0"; a spec with streams = 3 would still get one.
    // HasDataStreams tests the same condition and has to keep agreeing with this one.
    if (m_model->Spec().streams > 0)
      streams.push_back(CreateSimStream(GenTLCore::MakeStreamModuleId(m_model->Spec().id, "0"), m_model));
    return streams;
  }
  GC_ERROR OpenDevice(int32_t accessFlags) override
  {
    const CameraSpec& spec = m_model->Spec();
    // Counted before the refusal check, so refused opens count too. With "refuseAccess = 4 -1005"
    // on simcam0, opening with flag 4 adds one to "open:simcam0:4" and then records -1005.
    Count("open:" + spec.id + ":" + std::to_string(accessFlags));
    auto refused = spec.refusedAccess.find(accessFlags);
    if (refused != spec.refusedAccess.end())
      return GenTLCore::RecordError(refused->second,
                                    "simcam: access " + std::to_string(accessFlags) + " refused by " + spec.id);
    return GenTL::GC_ERR_SUCCESS;
  }
  void CloseDevice(DeviceTag*) override {}
  bool HasDataStreams() override { return m_model->Spec().streams > 0; }
  bool HasMessageChannel() override { return false; }
  GC_ERROR GetTimestampFrequency(uint64_t& frequency) override
  {
    frequency = m_model->Spec().timestampFrequency;
    return GenTL::GC_ERR_SUCCESS;
  }
  std::string GetUserDefinedName() override { return m_model->Spec().userName; }
  GC_ERROR StartMessageChannel(GenTLEvent*) override { return GenTL::GC_ERR_SUCCESS; }
  bool StopMessageChannel() override { return true; }

private:
  std::shared_ptr<CameraModel> m_model;
};

class SimInterface : public GenTLInterface
{
public:
  explicit SimInterface(const HandlePtr<InterfaceTag>& tag) : GenTLInterface(tag) {}

protected:
  GC_ERROR DiscoverDevices(std::vector<HandlePtr<DeviceTag>>& candidates, uint64_t) override
  {
    // The local shared_ptr keeps this configuration alive through the loop even if
    // SetCurrentConfig installs another one meanwhile. A listed camera for which FindCamera has no
    // model is skipped without an error.
    const std::shared_ptr<const ProducerSpec> config = CurrentConfig();
    for (const CameraSpec& c : config->cameras)
      if (c.interfaceId == GetID())
        if (std::shared_ptr<CameraModel> model = FindCamera(c.id))
          candidates.emplace_back(new SimDeviceTag(model));
    return GenTL::GC_ERR_SUCCESS;
  }
  GC_ERROR DirectProbeDevice(const std::string& key, const std::string& value, HandlePtr<DeviceTag>& tag) override
  {
    const std::shared_ptr<const ProducerSpec> config = CurrentConfig();
    // No match is still a success and leaves `tag` as it was given, so the caller has to look at
    // the tag. If two cameras of this interface share a serial number, the later one in the
    // configuration wins, as the loop does not stop at a match.
    for (const CameraSpec& c : config->cameras)
      if (c.interfaceId == GetID() && key == "serial" && c.serial == value)
        if (std::shared_ptr<CameraModel> model = FindCamera(c.id))
          tag = HandlePtr<DeviceTag>(new SimDeviceTag(model));
    return GenTL::GC_ERR_SUCCESS;
  }
  HandlePtr<GenTLLocalDevice> CreateDevice(const HandlePtr<DeviceTag>& tag) override
  {
    return HandlePtr<GenTLLocalDevice>(new SimDevice(tag));
  }
  std::string GetTLType() override
  {
    const std::shared_ptr<const ProducerSpec> config = CurrentConfig();
    for (const InterfaceSpec& i : config->interfaces)
      if (i.id == GetID())
        return i.tlType;
    // Reached when the current configuration does not list this interface, for example after a
    // GCInitLib with another file.
    return config->tlType;
  }
};

class SimSystem : public GenTLSystem
{
protected:
  GC_ERROR DiscoverInterfaces(std::vector<HandlePtr<InterfaceTag>>& candidates, uint64_t) override
  {
    const std::shared_ptr<const ProducerSpec> config = CurrentConfig();
    // A configuration without interfaces gives an empty list and still a success.
    for (const InterfaceSpec& i : config->interfaces)
      candidates.emplace_back(new SimInterfaceTag(i));
    return GenTL::GC_ERR_SUCCESS;
  }
  HandlePtr<GenTLInterface> CreateInterface(const HandlePtr<InterfaceTag>& tag) override
  {
    return HandlePtr<GenTLInterface>(new SimInterface(tag));
  }
};

} // namespace

HandlePtr<GenTLSystem> CreateSimSystem() { return HandlePtr<GenTLSystem>(new SimSystem); }

} // namespace simcam
