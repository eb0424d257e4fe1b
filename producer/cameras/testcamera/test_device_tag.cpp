/*
 * Describes one image set as a device and opens its driver on request. The constructor fills in
 * the identity, then runs checkSet, which loads the parameter file with the driver's own loader
 * but reads only the headers of the images. The result stays in valid, so a set that fails still
 * gives a complete tag, which createDevice refuses to open. Files that change after the check are
 * noticed when the driver is built.
 */
#include <cameras/testcamera/test_device_tag.h>

#include <cameras/testcamera/test_camera.h>

#include <gentlcore/os/log.h>
#include <gimage/imageio.h>
#include <gmath/camera/pinholecamera.h>
#include <gutil/exception.h>

#include <exception>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "TestCamera";
const char* const kVendor = "Tarvello GmbH";
const char* const kModel = "qz_test";
const char* const kVersion = "23.01.2";
const size_t kUserNameLength = 15;

// Throws gutil::IOException when the parameter file or an image does not fit.
void checkSet(const std::string& parameterFile, const std::array<std::string, 4>& imageFiles)
{
  gmath::PinholeCamera left;
  gmath::PinholeCamera right;
  float exposureTime, gain, gamma, noise;
  StereoCameraTest::loadParameters(parameterFile, left, right, exposureTime, gain, gamma, noise);
  // The loop below compares image sizes with the left camera only; that covers the right images
  // because both cameras are equal from here on.
  if (left.getWidth() != right.getWidth() || left.getHeight() != right.getHeight())
    throw gutil::IOException("Cameras have different resolution: " + parameterFile);

  int firstDepth = 0;
  for (size_t i = 0; i < imageFiles.size(); ++i) {
    long width = 0, height = 0;
    int depth = 0;
    gimage::getImageIO().loadHeader(imageFiles[i].c_str(), width, height, depth);
    if (width != left.getWidth() || height != left.getHeight())
      throw gutil::IOException("Size of image differs from parameter file: " + imageFiles[i]);
    // The first image sets the plane count for the rest: depths 3, 3, 1, 3 throw at the third file
    // and name it.
    if (i == 0)
      firstDepth = depth;
    else if (depth != firstDepth)
      throw gutil::IOException("All images must be either monochrome or color: " + imageFiles[i]);
  }
}

} // namespace

DeviceTagTest::DeviceTagTest(const std::string& number, const std::string& name, const std::string& parameters,
                             const std::array<std::string, 4>& images)
    : DeviceIdentityTag(1, 0), parameterFile(parameters), imageFiles(images)
{
  identity.id = "test_" + number;
  identity.vendor = kVendor;
  identity.model = kModel;
  identity.version = kVersion;
  identity.serialNumber = number;
  identity.accessStatus = "ReadWrite";
  identity.userDefinedName = name.substr(0, kUserNameLength);
  try {
    checkSet(parameterFile, imageFiles);
    valid = true;
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_INFO, e.what());
    valid = false;
  }
}

bool DeviceTagTest::IsSameDevice(const DeviceTag* other) const
{
  // The file paths take no part, so a tag with the same number but other files still counts as
  // this device.
  return other && other->GetVendorName() == GetVendorName() && other->GetModelName() == GetModelName() &&
         other->GetSerialNumber() == GetSerialNumber();
}

bool DeviceTagTest::IsInaccessible() const { return !valid; }

void DeviceTagTest::Update(const DeviceTag* other)
{
  if (const DeviceTagTest* tag = takeIdentity<DeviceTagTest>(other)) {
    // Paths and valid are taken over together, since valid speaks only for the files it was
    // computed from; nothing is checked again here.
    parameterFile = tag->parameterFile;
    imageFiles = tag->imageFiles;
    valid = tag->valid;
  }
}

HandlePtr<StereoCameraDevice> DeviceTagTest::createDevice() const
{
  if (!valid)
    return HandlePtr<StereoCameraDevice>();
  try {
    return HandlePtr<StereoCameraDevice>(new StereoCameraTest(*this, parameterFile, imageFiles));
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    noteDriverFailure(e.what());
    return HandlePtr<StereoCameraDevice>();
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
