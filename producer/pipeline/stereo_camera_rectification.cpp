// Rectification from the calibration of the camera pair, and the file
// "Calibration" of the virtual device through which a new one is written.
#include <pipeline/stereo_camera.h>

#include <gentlcore/os/log.h>
#include <gmath/camera/pinholecamera.h>
#include <gutil/command.h>
#include <qzstereo/geometry/rectifyplanar.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <stdexcept>

namespace GenTLCore {
namespace qz_depth_engine {

namespace R = StereoRegister;

namespace {

const char* const kLogTag = "StereoCam";

bool sameMatrix(const gmath::SMatrix<double, 3, 3>& a, const gmath::SMatrix<double, 3, 3>& b)
{
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a[i][j] != b[i][j])
        return false;
  return true;
}

// Both cameras look the same way with the same optics and the right one
// lies on the left one's x axis: their images need no warping.
bool alreadyRectified(const gmath::PinholeCamera& left, const gmath::PinholeCamera& right)
{
  return sameMatrix(left.getA(), right.getA()) && !left.getDistortion() && !right.getDistortion() &&
         sameMatrix(left.getR(), right.getR()) && left.getT()[0] < right.getT()[0] &&
         left.getT()[1] == right.getT()[1] && left.getT()[2] == right.getT()[2];
}

bool positiveAndFinite(double value) { return std::isfinite(value) && value > 0; }

// Focal lengths the matcher can turn into a depth range.
void checkFocalLengths(const gmath::PinholeCamera& left, const gmath::PinholeCamera& right)
{
  for (const gmath::PinholeCamera* camera : {&left, &right})
    if (!positiveAndFinite(camera->getA()[0][0]) || !positiveAndFinite(camera->getA()[1][1]))
      throw std::invalid_argument("Focal length must be positive and finite");
}

// The camera of the rectified images: without a positive, finite focal
// length and baseline no depth can be computed.
void checkRectifiedCamera(const RectificationParameters& parameters)
{
  if (!positiveAndFinite(parameters.focalLength))
    throw std::invalid_argument("Focal length must be positive and finite");
  if (!positiveAndFinite(parameters.baseline))
    throw std::invalid_argument("Baseline must be positive and finite");
}

void buildWarpings(const gmath::PinholeCamera& left, const gmath::PinholeCamera& right, Rectification& result)
{
  result.leftWarping.reset();
  result.rightWarping.reset();
  const qzstereo::RectifyPlanar leftRectify(left, right, true, -1, -1, -1.0);
  const qzstereo::RectifyPlanar rightRectify(left, right, false, -1, -1, -1.0);
  try {
    result.leftWarping = std::make_shared<qzimage::BufferedImageWarping>(leftRectify);
    result.rightWarping = std::make_shared<qzimage::BufferedImageWarping>(rightRectify);
  } catch (...) {
    result.leftWarping.reset();
    result.rightWarping.reset();
    throw;
  }
  result.parameters.focalLength = static_cast<float>(leftRectify.getFocalLength());
  result.parameters.baseline = static_cast<float>(leftRectify.getBaseline());
}

// Runs the command of QZ_DEPTH_ENGINE_FREE_GPU_MEMORY_CMD (taken from the
// environment only); false when none is set.
bool freeGpuMemory()
{
  const char* command = std::getenv("QZ_DEPTH_ENGINE_FREE_GPU_MEMORY_CMD");
  if (!command || !*command)
    return false;
  QZ_TL_LOG(kLogTag, LOG_LEVEL_INFO, "Trying signal other processes to free GPU memory");
  // Only an exit with status 0 counts; -1: the shell did not start or the
  // command was ended by a signal.
  const int status = gutil::runShellCommand(command);
  if (status != 0)
    QZ_TL_LOG(kLogTag, LOG_LEVEL_WARN, "Command to free GPU memory returned with code " << status);
  QZ_TL_LOG(kLogTag, LOG_LEVEL_INFO, "Trying again to initializing rectification objects");
  return true;
}

std::string calibrationAsText(const gutil::Properties& calibration)
{
  std::ostringstream text;
  calibration.save(text);
  return text.str();
}

} // namespace

Rectification buildRectification(const gutil::Properties& calibration, unsigned width, unsigned height)
{
  Rectification result;
  result.parameters.principalPointU = 0.5f * static_cast<float>(width);
  result.parameters.principalPointV = 0.5f * static_cast<float>(height);
  if (calibration.empty())
    return result;
  try {
    const gmath::PinholeCamera left(calibration, 0);
    const gmath::PinholeCamera right(calibration, 1);
    const long w = static_cast<long>(width), h = static_cast<long>(height);
    if (left.getWidth() != w || left.getHeight() != h || right.getWidth() != w || right.getHeight() != h) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Calibration is invalid: Image size of camera and calibration file differs");
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Image size: " << width << "x" << height);
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Left camera: " << left.getWidth() << "x" << left.getHeight());
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Right camera: " << right.getWidth() << "x" << right.getHeight());
      return result;
    }
    checkFocalLengths(left, right);
    if (alreadyRectified(left, right)) {
      result.parameters.baseline = static_cast<float>(right.getT()[0] - left.getT()[0]);
      result.parameters.focalLength = static_cast<float>((left.getA()[0][0] + left.getA()[1][1]) / 2);
      checkRectifiedCamera(result.parameters);
      QZ_TL_LOG(kLogTag, LOG_LEVEL_INFO, "Images are already rectified");
      result.imagesAlreadyRectified = true;
      return result;
    }
    QZ_TL_LOG(kLogTag, LOG_LEVEL_INFO, "Initializing rectification objects");
    try {
      buildWarpings(left, right, result);
    } catch (const std::exception&) {
      if (!freeGpuMemory())
        throw;
      buildWarpings(left, right, result);
    }
    checkRectifiedCamera(result.parameters);
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Calibration is invalid: " << e.what());
    result.imagesAlreadyRectified = false;
    result.leftWarping.reset();
    result.rightWarping.reset();
    result.parameters.focalLength = 1.0f;
    result.parameters.baseline = 0.0f;
  }
  return result;
}

void StereoCamera::setRectification(Rectification&& next, unsigned width)
{
  const RectificationParameters parameters = next.parameters;
  {
    std::lock_guard<std::mutex> lock(rectificationMutex);
    rectification = std::move(next);
  }
  registerMap->setFloat32(R::FocalLengthFactorReg, width > 0 ? parameters.focalLength / width : 0.0f, true);
  registerMap->setFloat32(R::BaselineReg, parameters.baseline, true);
}

bool StereoCamera::initRectification(const gutil::Properties& calibrationProperties, unsigned width, unsigned height)
{
  // Built (and the free-GPU-memory command run) without the lock, which the
  // process thread needs for every pair; only the exchange takes it.
  Rectification rectification = buildRectification(calibrationProperties, width, height);
  const bool usable = rectification.usable();
  setRectification(std::move(rectification), width);
  return usable;
}

void StereoCamera::initCalibration()
{
  const gutil::Properties stored = device->getCalibration();
  if (initRectification(stored, imageWidth, imageHeight)) {
    calibrationText = calibrationAsText(stored);
    calibration.setCalibration(stored);
    registerMap->setFileContent(calibrationText, true);
    registerMap->setBool(R::QzCalibrationAvailableReg, true, true);
  } else {
    calibrationText.clear();
    calibration.clearCalibration();
    registerMap->setFileContent(std::string(), true);
    registerMap->setBool(R::QzCalibrationAvailableReg, false, true);
  }
  const bool changeable = device->isCalibrationChangeable();
  registerMap->setBool(R::QzCalibrationChangeableReg, changeable, true);
  if (changeable) {
    {
      std::lock_guard<std::mutex> lock(validatorGuard->mutex);
      validatorGuard->camera = this;
    }
    std::shared_ptr<ValidatorGuard> guard = validatorGuard;
    registerMap->addFileValidator([guard](RegisterMapFile* file) {
      std::lock_guard<std::mutex> lock(guard->mutex);
      return guard->camera ? guard->camera->onCalibrationFileWritten(file) : false;
    });
  }
}

// A written calibration is checked in full before anything changes:
// - a valid one is stored on the cameras, then applied (true);
// - an empty one (also after Delete) removes the stored calibration and the
//   rectification; it is reported as not valid (false);
// - one that is not valid, or whose store fails, changes nothing: the
//   previous rectification stays in use and the file shows its text again
//   (false).
bool StereoCamera::onCalibrationFileWritten(RegisterMapFile* file)
{
  try {
    gutil::Properties written;
    std::istringstream text(file->getContent());
    written.load(text);

    if (written.empty()) {
      device->storeCalibration(written);
      setRectification(buildRectification(written, imageWidth, imageHeight), imageWidth);
      calibrationText.clear();
      calibration.clearCalibration();
      registerMap->setBool(R::QzCalibrationAvailableReg, false, true);
      return false;
    }

    Rectification rectification = buildRectification(written, imageWidth, imageHeight);
    if (!rectification.usable()) {
      registerMap->setFileContent(calibrationText, true);
      return false;
    }
    device->storeCalibration(written);
    setRectification(std::move(rectification), imageWidth);
    calibrationText = file->getContent();
    calibration.setCalibration(written);
    registerMap->setBool(R::QzCalibrationAvailableReg, true, true);
    return true;
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, "Error when storing calibration data: " << e.what());
    registerMap->setFileContent(calibrationText, true);
    return false;
  }
}

} // namespace qz_depth_engine
} // namespace GenTLCore
