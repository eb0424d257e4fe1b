// Hashes of the filtered disparity images that the depth path of a test
// camera image set delivers: a StereoCamera on the set's device, the
// StereoMatcher and the StereoFilter, as a data stream would drive them.
// The hash is 64-bit FNV-1a over the bytes of each plane's rows, kept apart
// from anything in the product so that it tells any change of the output.
#pragma once

#include <cameras/device_tag_qzst.h>
#include <pipeline/stereo_filter.h>
#include <pipeline/stereo_matcher.h>
#include <registers/register_map_stereo.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace qztest {

// 64-bit FNV-1a of the bytes, continued from h.
inline uint64_t fnv1a(const void* data, size_t size, uint64_t h = 0xcbf29ce484222325ull)
{
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

// The size of a disparity image and the hashes of its planes disparity,
// confidence and error.
struct PlaneHashes
{
  long width = 0, height = 0;
  uint64_t plane[3] = {0, 0, 0};
};

inline const char* planeName(int p)
{
  static const char* const names[3] = {"disparity", "confidence", "error"};
  return p >= 0 && p < 3 ? names[p] : "?";
}

inline std::string hashText(uint64_t v)
{
  char text[32];
  std::snprintf(text, sizeof(text), "0x%016llx", static_cast<unsigned long long>(v));
  return text;
}

inline PlaneHashes hashPlanes(const GenTLCore::qz_depth_engine::DisparityImage& image)
{
  PlaneHashes h;
  h.width = image.disparity.getWidth();
  h.height = image.disparity.getHeight();
  if (image.disparity.getDepth() < 3)
    return h;
  for (int p = 0; p < 3; ++p) {
    uint64_t v = 0xcbf29ce484222325ull;
    for (long y = 0; y < h.height; ++y)
      v = fnv1a(&image.disparity[p][y][0], sizeof(float) * static_cast<size_t>(h.width), v);
    h.plane[p] = v;
  }
  return h;
}

// The hashes of the first count images that the filter delivers at the
// DepthQuality, on a device with its default features otherwise and all
// three depth components enabled; fewer when the images do not arrive
// within the wait.
inline std::vector<PlaneHashes> filteredImageHashes(
    const GenTLCore::HandlePtr<GenTLCore::qz_depth_engine::DeviceTagQZST>& tag, uint32_t quality, int count,
    std::chrono::seconds wait = std::chrono::minutes(3))
{
  using namespace GenTLCore;
  using namespace GenTLCore::qz_depth_engine;
  namespace Reg = StereoRegister;
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<PlaneHashes> hashes;
  HandlePtr<RegisterMapStereo> map(new RegisterMapStereo);
  HandlePtr<StereoCamera> camera(new StereoCamera(map, tag->createDevice()));
  HandlePtr<StereoMatcher> matcher(new StereoMatcher(map, camera));
  HandlePtr<StereoFilter> filter(new StereoFilter(map, matcher));
  filter->addListener([&](const std::shared_ptr<const DisparityImage>& image) {
    std::lock_guard<std::mutex> lock(mutex);
    if (static_cast<int>(hashes.size()) < count)
      hashes.push_back(hashPlanes(*image));
    arrived.notify_all();
  });
  map->setUInt32(Reg::ComponentEnableReg, 0x1c, false);
  map->setUInt32(Reg::DepthQualityReg, quality, false);
  map->setFloat32(Reg::AcquisitionFrameRateReg, 25.0f, false);
  map->setBool(Reg::AcqEnabledReg, true, false);
  {
    std::unique_lock<std::mutex> lock(mutex);
    arrived.wait_for(lock, wait, [&] { return static_cast<int>(hashes.size()) >= count; });
  }
  map->setBool(Reg::AcqEnabledReg, false, false);
  camera->clearListeners();
  matcher->clearListeners();
  filter->clearListeners();
  std::lock_guard<std::mutex> lock(mutex);
  return hashes;
}

} // namespace qztest
