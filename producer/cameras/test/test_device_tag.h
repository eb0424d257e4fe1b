// The device tag of one stereo image set of the test folder.
#pragma once

#include <cameras/device_tag_qzst.h>

#include <array>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

class DeviceTagTest : public DeviceTagQZST
{
public:
  // imageFiles: left line-low, right line-low, left line-high and right
  // line-high image. Checks the set (parameter file, equal camera sizes,
  // image sizes and planes); a set that fails is offered as inaccessible and
  // the reason is logged at INFO.
  DeviceTagTest(const std::string& setNumber, const std::string& setName, const std::string& parameterFile,
                const std::array<std::string, 4>& imageFiles);

  std::string GetID() const override;
  bool IsSameDevice(const DeviceTag* other) const override;
  std::string GetVendorName() const override;
  std::string GetModelName() const override;
  std::string GetVersion() const override;
  std::string GetSerialNumber() const override;
  bool HasUserDefinedName() const override;
  // The first 15 bytes of the set's name.
  std::string GetUserDefinedName() const override;
  std::string GetManufacturerInfo() const override;
  int32_t GetTLVersionMajor() const override;
  int32_t GetTLVersionMinor() const override;
  bool IsInaccessible() const override;
  bool IsAvailableReadWrite() const override;
  bool IsAvailableReadOnly() const override;
  void Update(const DeviceTag* other) override;
  bool MatchesProbe(const std::string& key, const std::string& value) const override;

  // A StereoCameraTest of this set, or an empty holder when the set failed
  // its checks or the driver cannot be built (logged at ERROR).
  HandlePtr<StereoCameraDevice> createDevice() const override;

  const std::string& getParameterFile() const { return parameterFile; }
  const std::array<std::string, 4>& getImageFiles() const { return imageFiles; }

private:
  std::string setNumber;
  std::string setName;
  std::string parameterFile;
  std::array<std::string, 4> imageFiles;
  bool valid = false;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
