/*
 * Builds a stereo device in stages and takes it down in one go. OpenDevice makes the register map
 * and the camera, on which CreateDataStreams then puts matcher, filter and stream, while
 * CreateRemoteDevice exposes the same register map as a port; both therefore need a successful
 * open first. Exceptions while building are caught, logged and turned into an error code, an empty
 * list or a null handle plus a failure reason. CloseDevice releases what the stages share.
 */
#include "local_device_qzst.h"

#include "data_stream_qzst.h"
#include "remote_device_qzst.h"
#include "stream_tag_qzst.h"

#include <gentlcore/os/log.h>
#include <gentlcore/os/tls_control.h>

#include <exception>

namespace GenTLCore {
namespace qz_depth_engine {

GenTLLocalDeviceQZST::GenTLLocalDeviceQZST(const HandlePtr<DeviceTagQZST>& tag)
  : GenTLLocalDevice(HandlePtr<DeviceTag>(tag)), deviceTag(tag)
{
}

GenTLLocalDeviceQZST::~GenTLLocalDeviceQZST() = default;

GC_ERROR GenTLLocalDeviceQZST::OpenDevice(int32_t)
{
  std::string driverFailure;
  try {
    registerMap = HandlePtr<RegisterMapStereo>(new RegisterMapStereo());
    // The result is dropped on purpose: taking it here keeps an earlier attempt's failure text
    // from being reported for this one.
    takeDriverFailure();
    HandlePtr<StereoCameraDevice> driver = deviceTag->createDevice();
    // The reason is fetched at once but reported only if a later step throws; it is then appended
    // to the exception's text after a colon.
    if (!driver)
      driverFailure = takeDriverFailure();
    camera = HandlePtr<StereoCamera>(new StereoCamera(registerMap, driver));
    return GenTL::GC_ERR_SUCCESS;
  } catch (const std::exception& ex) {
    // A failed open leaves neither camera nor register map behind, so the next attempt starts from
    // the same state as the first.
    camera = HandlePtr<StereoCamera>();
    registerMap = HandlePtr<RegisterMapStereo>();
    QZ_TL_LOG("Device", LOG_LEVEL_ERROR, ex.what());
    // The consumer learns why the family could not build the driver.
    const std::string text = driverFailure.empty() ? std::string(ex.what()) : ex.what() + (": " + driverFailure);
    return RecordError(GenTL::GC_ERR_ERROR, text);
  }
}

std::vector<HandlePtr<GenTLDataStream>> GenTLLocalDeviceQZST::CreateDataStreams()
{
  std::vector<HandlePtr<GenTLDataStream>> streams;
  try {
    QZ_TL_LOG("Device", LOG_LEVEL_DEBUG,
              "Creating stream for " << registerMap->getString(StereoRegister::DeviceModelName));
    // Matcher and filter are kept in members until CloseDevice, so a repeated call builds a new
    // stream on the existing pipeline. The matcher comes first because the filter is built on it.
    if (!matcher)
      matcher = HandlePtr<StereoMatcher>(new StereoMatcher(registerMap, camera));
    if (!filter)
      filter = HandlePtr<StereoFilter>(new StereoFilter(registerMap, matcher));
    HandlePtr<StreamTagQZST> tag = StreamTagQZST::create(deviceTag->GetID());
    HandlePtr<GenTLDataStream> stream(new GenTLDataStreamQZST(tag, registerMap, camera, filter));
    streams.push_back(stream);
  } catch (const std::exception& ex) {
    QZ_TL_LOG("Device", LOG_LEVEL_ERROR, ex.what());
    // The caller gets an empty list, so the cause has to travel separately through this text.
    SetOpenFailureReason(ex.what());
  }
  return streams;
}

HandlePtr<GenTLRemoteDevice> GenTLLocalDeviceQZST::CreateRemoteDevice()
{
  try {
    HandlePtr<GenTLRemoteDevice> remote(new GenTLRemoteDeviceQZST(GetTag(), registerMap));
    return remote;
  } catch (const std::exception& ex) {
    QZ_TL_LOG("Device", LOG_LEVEL_ERROR, ex.what());
    SetOpenFailureReason(ex.what());
    return HandlePtr<GenTLRemoteDevice>();
  }
}

void GenTLLocalDeviceQZST::CloseDevice(DeviceTag* tag)
{
  // The consumer's tag is refreshed while the camera still exists. An exception here is only
  // logged, since the teardown below must run in any case.
  try {
    if (tag && camera) {
      HandlePtr<DeviceTagQZST> current = camera->getDeviceTag();
      if (current)
        tag->Update(current.Get());
    }
  } catch (const std::exception& ex) {
    QZ_TL_LOG("Device", LOG_LEVEL_ERROR, ex.what());
  }
  // All listeners go before the first handle is dropped. A data stream holds handles of its own to
  // camera and filter, so releasing the members need not end those objects, and they must not go
  // on calling listeners.
  if (camera)
    camera->clearListeners();
  if (matcher)
    matcher->clearListeners();
  if (filter)
    filter->clearListeners();
  camera = HandlePtr<StereoCamera>();
  matcher = HandlePtr<StereoMatcher>();
  filter = HandlePtr<StereoFilter>();
  registerMap = HandlePtr<RegisterMapStereo>();
}

GC_ERROR GenTLLocalDeviceQZST::GetTimestampFrequency(uint64_t& frequency)
{
  // Timestamps count nanoseconds: 1500000000 ticks are 1.5 s.
  frequency = 1000000000ull;
  return GenTL::GC_ERR_SUCCESS;
}

std::string GenTLLocalDeviceQZST::GetUserDefinedName()
{
  // An open camera supplies the current name; without one, or without a tag from it, the name in
  // the module's own tag is used.
  if (camera) {
    HandlePtr<DeviceTagQZST> current = camera->getDeviceTag();
    if (current)
      return current->GetUserDefinedName();
  }
  return GetTag()->GetUserDefinedName();
}

GC_ERROR GenTLLocalDeviceQZST::StartMessageChannel(GenTLEvent*)
{
  return RecordError(GenTL::GC_ERR_ERROR, "Device does not support events");
}

} // namespace qz_depth_engine
} // namespace GenTLCore
