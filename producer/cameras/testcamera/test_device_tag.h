// The device tag of one stereo image set of the test folder.
#pragma once

#include <cameras/device_identity_tag.h>

#include <array>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

class DeviceTagTest : public DeviceIdentityTag
{
public:
  // imageFiles: left line-low, right line-low, left line-high and right
  // line-high image. Checks the set (parameter file, equal camera sizes,
  // image sizes and planes); a set that fails is offered as inaccessible and
  // the reason is logged at INFO. The user-defined name is the first 15
  // bytes of the set's name, the serial number the set's number.
  DeviceTagTest(const std::string& setNumber, const std::string& setName, const std::string& parameterFile,
                const std::array<std::string, 4>& imageFiles);

  // The same vendor, model and serial number (the set's number).
  bool IsSameDevice(const DeviceTag* other) const override;
  // True when the set failed its checks.
  bool IsInaccessible() const override;
  void Update(const DeviceTag* other) override;

  // A StereoCameraTest of this set, or an empty holder when the set failed
  // its checks or the driver cannot be built (logged at ERROR).
  HandlePtr<StereoCameraDevice> createDevice() const override;

  const std::string& getParameterFile() const { return parameterFile; }
  const std::array<std::string, 4>& getImageFiles() const { return imageFiles; }

private:
  std::string parameterFile;
  std::array<std::string, 4> imageFiles;
  bool valid = false;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
