// Construction and destruction of the StereoCamera: its register callbacks,
// the calibration workflow and its grab and process threads; and its
// listener list.
#include <pipeline/stereo_camera.h>

#include <gentlcore/os/log.h>

#include <exception>
#include <stdexcept>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "StereoCam";

// The map for the calibration workflow, which is built first: both holders
// are checked before anything uses them.
const HandlePtr<RegisterMapStereo>& checkedMap(const HandlePtr<RegisterMapStereo>& map,
                                               const HandlePtr<StereoCameraDevice>& device)
{
  if (!map || !device)
    throw std::invalid_argument("Cannot open stereo camera");
  return map;
}

} // namespace

// The members are built in the order the class declares them: calibration comes first, so
// checkedMap runs before the other members are built, and rawQueue exists before parking takes its
// address.
StereoCamera::StereoCamera(const HandlePtr<RegisterMapStereo>& map, const HandlePtr<StereoCameraDevice>& driver)
    : calibration(checkedMap(map, driver)), rawQueue(1), registerMap(map), device(driver),
      pool(std::make_shared<ImagePool<unsigned char>>()), acquisitions(std::make_shared<AcquisitionEpoch>()),
      validatorGuard(std::make_shared<ValidatorGuard>()), parking(std::make_shared<RawPairParking>(rawQueue))
{
  try {
    calibration.setDisabled(device->isTestDevice());
    calibration.setCalibrationChangeable(device->isCalibrationChangeable());
    initRegisters();
    initCalibration();
    startThreads();
  } catch (...) {
    // No callback or validator may outlive the object that was not made.
    removeRegistrations();
    throw;
  }
}

StereoCamera::~StereoCamera()
{
  removeRegistrations();
  {
    // Holding acquisitionMutex keeps a restart of the cameras from overlapping this stop.
    std::lock_guard<std::mutex> lock(acquisitionMutex);
    acquisitionRequested = false;
    running = false;
    streaming = false;
    try {
      device->stopStreaming();
    } catch (const std::exception& e) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    }
  }
  {
    // Notifying under the mutex keeps the wake from falling between a waiter's check under that
    // mutex and its wait.
    std::lock_guard<std::mutex> lock(grabWakeMutex);
    grabWake.notify_all();
  }
  try {
    // The null entry gives a process thread blocked on the empty queue something to wake for.
    rawQueue.push(nullptr);
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
  }
  if (grabbingThread.joinable())
    grabbingThread.join();
  if (processingThread.joinable())
    processingThread.join();
  // A listener may still be inside ready() in another thread; detach waits for its mutex and
  // clears the pointer before rawQueue is destroyed.
  parking->detach();
}

HandlePtr<DeviceTagQZST> StereoCamera::getDeviceTag() { return device->getDeviceTag(); }

void StereoCamera::addListener(const RectifiedImagePairListener& listener)
{
  addListener(listener, [](const RawImagePair&) { return true; });
}

std::function<void()> StereoCamera::addListener(const RectifiedImagePairListener& listener,
                                                const RectifiedPairInterest& interest)
{
  // The interest first: a listener never goes without one.
  interests.add([interest](const PairQuery& query) {
    ++*query.asked;
    if (interest(*query.raw))
      *query.wanted = true;
  });
  listeners.add(listener);
  // Held weakly, so a function that a listener keeps does not prolong the life of the parking.
  std::weak_ptr<RawPairParking> weak = parking;
  return [weak] {
    if (const std::shared_ptr<RawPairParking> p = weak.lock())
      p->ready();
  };
}

void StereoCamera::clearListeners()
{
  // The reverse of the order of adding, so here too no listener is left without its interest.
  listeners.clear();
  interests.clear();
}

bool StereoCamera::pairWanted(const RawImagePair& raw)
{
  // The interests write to these locals through the query's pointers. Two listeners that both
  // decline leave asked at 2 and wanted false, so the pair is declined; with no listener asked
  // stays 0 and the pair counts as wanted.
  int asked = 0;
  bool wanted = false;
  interests.publish(PairQuery{&raw, &asked, &wanted});
  return wanted || asked == 0;
}

void StereoCamera::holdFrame() { frameHeld = true; }

void StereoCamera::startThreads()
{
  streaming = false;
  // Set before the threads start, so neither can find it still false.
  running = true;
  grabbingThread = std::thread(&StereoCamera::grabThread, this);
  try {
    processingThread = std::thread(&StereoCamera::processThread, this);
  } catch (...) {
    // If the second thread cannot start, the first must be stopped and joined before the exception
    // leaves, since destroying a joinable std::thread ends the program.
    running = false;
    {
      std::lock_guard<std::mutex> lock(grabWakeMutex);
      grabWake.notify_all();
    }
    grabbingThread.join();
    throw;
  }
}

void StereoCamera::removeRegistrations()
{
  registerMap->removeCallbacks(this);
  // Waits for whoever holds the guard; a validator that takes it later finds a null camera.
  std::lock_guard<std::mutex> guard(validatorGuard->mutex);
  validatorGuard->camera = nullptr;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
