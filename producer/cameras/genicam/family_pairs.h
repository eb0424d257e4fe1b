// What every GenICam camera-pair family's device tag does alike: build its
// driver, and find its pairs among the cameras of an interface.
#pragma once

#include <cameras/genicam/camera_pairing.h>
#include <cameras/device_tag_qzst.h>
#include <cameras/stereo_camera_device.h>

#include <gentlcore/os/log.h>
#include <gentlcore/service/handle_ptr.h>
#include <qzg/modules/device.h>

#include <exception>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// The driver that `make` returns (a new StereoCameraDevice), or an empty
// holder when it throws (logged at ERROR with the tag, and kept as the
// reason of the failed open).
template <class Make>
HandlePtr<StereoCameraDevice> createPairDevice(const char* tag, Make&& make)
{
  try {
    return HandlePtr<StereoCameraDevice>(make());
  } catch (const std::exception& e) {
    QZ_TL_LOG(tag, LOG_LEVEL_ERROR, e.what());
    noteDriverFailure(e.what());
  }
  return HandlePtr<StereoCameraDevice>();
}

// The tags of the pairs of the listed cameras: `addTags(pair, tags)` appends
// the tags of one pair; a pair whose tags cannot be built is passed over,
// logged at WARN with the tag and both camera IDs.
template <class AddTags>
std::vector<HandlePtr<DeviceTagQZST>> discoverFamilyPairs(const CameraList& cameras, const VendorModel* models,
                                                          const char* tag, AddTags&& addTags)
{
  std::vector<HandlePtr<DeviceTagQZST>> tags;
  for (const CameraPair& pair : findCameraPairs(cameras, models)) {
    try {
      addTags(pair, tags);
    } catch (const std::exception& e) {
      QZ_TL_LOG(tag, LOG_LEVEL_WARN, e.what() << ": " << pair.first->getID() << " " << pair.second->getID());
    }
  }
  return tags;
}

// The driver Camera(tag, its left camera, its right camera, extra...) of a
// family's tag, as createPairDevice builds it.
template <class Camera, class Tag, class... Extra>
HandlePtr<StereoCameraDevice> createPairDeviceOf(const char* logTag, const Tag& tag, const Extra&... extra)
{
  return createPairDevice(logTag,
                          [&] { return new Camera(tag, tag.getLeftCamera(), tag.getRightCamera(), extra...); });
}

// One tag Tag(left camera, right camera) per pair, as discoverFamilyPairs
// finds them.
template <class Tag>
std::vector<HandlePtr<DeviceTagQZST>> discoverPairsOf(const CameraList& cameras, const VendorModel* models,
                                                      const char* logTag)
{
  using Tags = std::vector<HandlePtr<DeviceTagQZST>>;
  return discoverFamilyPairs(cameras, models, logTag, [](const CameraPair& pair, Tags& tags) {
    tags.emplace_back(new Tag(pair.first, pair.second));
  });
}

} // namespace qz_depth_engine
} // namespace GenTLCore
