// Construction, register mirrors and the software trigger of the matcher.
#include <pipeline/stereo_matcher.h>

#include <pipeline/matcher_memory_limit.h>
#include <registers/register_binding.h>

#include <gentlcore/os/log.h>

#include <chrono>
#include <cstdlib>
#include <exception>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "SGM";
constexpr uint32_t kDepthComponents = 0x1c; // Disparity, Confidence, Error
constexpr uint64_t kTriggerTimeout = 5000000000ull;

uint64_t realTimeNanoseconds()
{
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

} // namespace

StereoMatcher::StereoMatcher(const HandlePtr<RegisterMapStereo>& map, const HandlePtr<StereoCamera>& stereoCamera)
    : inputQueue(1), sgm(28, 29), pool(std::make_shared<ImagePool<unsigned char>>()), registerMap(map),
      clock(realTimeNanoseconds), cameraGuard(std::make_shared<ListenerGuard<StereoMatcher>>(this))
{
  if (!registerMap || !stereoCamera)
    throw std::invalid_argument("Cannot create stereo matcher");
  acquisitions = stereoCamera->acquisitionEpoch();
  triggerTime = 0;
  triggerPtp = false;
  controlOut1 = false;
  clearAccumulation();

  const uint64_t memoryLimit = matcherMemoryLimit(std::getenv("QZ_SGM_MAXMEM"));
  if (memoryLimit != 0)
    sgm.setLimits(0, static_cast<unsigned long>(memoryLimit), false);

  try {
    RegisterBinding<StereoMatcher> bind(*registerMap, this);
    bind.mirror(StereoRegister::ComponentEnableReg, &StereoMatcher::componentMask);
    bind.mirror(StereoRegister::DepthQualityReg, &StereoMatcher::depthQuality);
    bind.mirror(StereoRegister::DepthSegReg, &StereoMatcher::depthSeg);
    bind.mirror(StereoRegister::DepthMinDepthReg, &StereoMatcher::minDepth);
    bind.mirror(StereoRegister::DepthMaxDepthReg, &StereoMatcher::maxDepth);
    bind.method(StereoRegister::DepthAcquisitionModeReg, &StereoMatcher::onDepthAcquisitionModeChanged);
    bind.method(StereoRegister::DepthAcquisitionTriggerReg, &StereoMatcher::onDepthAcquisitionTrigger);
    bind.mirror(StereoRegister::DepthSmoothReg, &StereoMatcher::smooth);
    bind.method(StereoRegister::DepthStaticSceneReg, &StereoMatcher::onDepthStaticSceneChanged);
    bind.method(StereoRegister::DepthDoubleShotReg, &StereoMatcher::onDepthDoubleShotChanged);
    bind.mirror(StereoRegister::DepthExposureAdaptTimeoutReg, &StereoMatcher::exposureAdaptTimeout);
    bind.method(StereoRegister::AcqEnabledReg, &StereoMatcher::onAcquisitionEnableChanged);

    RegisterMap* m = registerMap.Get();
    onDepthAcquisitionModeChanged(m, StereoRegister::DepthAcquisitionModeReg);
    onDepthStaticSceneChanged(m, StereoRegister::DepthStaticSceneReg);
    onDepthDoubleShotChanged(m, StereoRegister::DepthDoubleShotReg);
    onAcquisitionEnableChanged(m, StereoRegister::AcqEnabledReg); // an acquisition already on

    running = true;
    thread = std::thread(&StereoMatcher::matchThread, this);
  } catch (...) {
    registerMap->removeCallbacks(this);
    throw;
  }
  std::shared_ptr<ListenerGuard<StereoMatcher>> guard = cameraGuard;
  // The listener runs only in the camera's own publication, so the camera
  // lives while it is called.
  StereoCamera* camera = stereoCamera.Get();
  try {
    std::function<void()> ready = stereoCamera->addListener(
        [guard, camera](const std::shared_ptr<const RectifiedImagePair>& pair) {
          guard->call([&](StereoMatcher& matcher) {
            if (matcher.addImagePair(pair) == PairAdmission::Held)
              camera->holdFrame();
          });
        },
        [guard](const RawImagePair& raw) {
          bool wanted = false;
          guard->call([&](StereoMatcher& matcher) { wanted = matcher.wantsPair(raw); });
          return wanted;
        });
    std::lock_guard<std::mutex> lock(mutex);
    pairWanted = std::move(ready);
  } catch (...) {
    registerMap->removeCallbacks(this);
    running = false;
    inputQueue.push(MatchRequest());
    thread.join();
    throw;
  }
}

StereoMatcher::~StereoMatcher()
{
  registerMap->removeCallbacks(this);
  cameraGuard->release();
  running = false;
  try {
    inputQueue.push(MatchRequest());
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
  }
  if (thread.joinable())
    thread.join();
}

void StereoMatcher::addListener(const DisparityImageSink& listener) { listeners.add(listener); }

void StereoMatcher::clearListeners() { listeners.clear(); }

bool StereoMatcher::wantsPair(const RawImagePair& raw)
{
  // In the plain continuous depth mode a pair usable as the main pair of a
  // match that comes while the thread matches is lost work: a newer one
  // would take its place before the thread is free (any other pair is
  // taken as before).
  if (countedAcquisition || acquisitionMode != 1 || staticScene || doubleShot ||
      (componentMask & kDepthComponents) == 0)
    return true;
  const bool usableAsMain = (raw.lineSource & 0xffu) == 0 || (raw.lineStatusAll & 1u) != 0;
  return !usableAsMain || (!matching && inputQueue.isEmpty());
}

void StereoMatcher::pushImagePair(const MatchRequest& request)
{
  if (countedAcquisition)
    inputQueue.pushWaiting(request);
  else
    inputQueue.push(request);
}

void StereoMatcher::setClock(std::function<uint64_t()> c)
{
  std::lock_guard<std::mutex> lock(mutex);
  clock = c ? std::move(c) : std::function<uint64_t()>(realTimeNanoseconds);
}

uint64_t StereoMatcher::now() const { return clock(); }

void StereoMatcher::onDepthStaticSceneChanged(RegisterMap* map, unsigned)
{
  const bool value = map->getBool(StereoRegister::DepthStaticSceneReg);
  std::lock_guard<std::mutex> lock(mutex);
  staticScene = value;
  clearAccumulation();
}

void StereoMatcher::onDepthDoubleShotChanged(RegisterMap* map, unsigned)
{
  const bool value = map->getBool(StereoRegister::DepthDoubleShotReg);
  std::lock_guard<std::mutex> lock(mutex);
  doubleShot = value;
  clearAccumulation();
}

// A pair that waits for its partner, an accumulation or a trigger never
// reaches into another acquisition. At AcquisitionStart this runs after the
// camera has started: a pair taken in that moment may be cleared as well,
// and its frame then ends with a later pair.
void StereoMatcher::onAcquisitionEnableChanged(RegisterMap* map, unsigned)
{
  const bool enabled = map->getBool(StereoRegister::AcqEnabledReg);
  const uint32_t mode = map->getUInt32(StereoRegister::AcquisitionModeReg);
  std::lock_guard<std::mutex> lock(mutex);
  if (enabled)
    countedAcquisition = mode != 1;
  clearAccumulation();
  // Every start and stop ends the acquisition that was on: a trigger given
  // in it ends with it, one given while stopped is the new acquisition's.
  if (triggerTime != 0) {
    if (triggerAcquisition != 0)
      dropTrigger(map);
    else if (enabled)
      triggerAcquisition = acquisitions->current();
  }
}

void StereoMatcher::onDepthAcquisitionModeChanged(RegisterMap* map, unsigned)
{
  const uint32_t mode = map->getUInt32(StereoRegister::DepthAcquisitionModeReg);
  std::lock_guard<std::mutex> lock(mutex);
  acquisitionMode = mode;
  dropTrigger(map);
}

void StereoMatcher::onDepthAcquisitionTrigger(RegisterMap* map, unsigned)
{
  if (map->getUInt32(StereoRegister::DepthAcquisitionTriggerReg) == 0)
    return;
  map->setUInt32(StereoRegister::DepthAcquisitionTriggerReg, 0, true);
  const uint32_t components = map->getUInt32(StereoRegister::ComponentEnableReg);
  const bool ptp = map->getBool(StereoRegister::PtpEnableReg);
  const bool acquiring = map->getBool(StereoRegister::AcqEnabledReg);

  std::lock_guard<std::mutex> lock(mutex);
  const uint32_t mode = acquisitionMode;
  if (mode == 1) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_WARN, "Trigger ignored, because acquisiton mode is not single shot");
    return;
  }
  if ((components & kDepthComponents) == 0) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_WARN,
              "Triggering is not possible if disparity, confidence or error images are not requested");
    return;
  }
  const uint64_t t = now();
  if (triggerTime != 0 && triggerTime + kTriggerTimeout < t) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_WARN,
              "Resetting trigger that was pending for: " << static_cast<double>(t - triggerTime) / 1e9 << " s ");
    dropTrigger(map);
  }
  if (triggerTime == 0) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_TRACE, "Triggering stereo matching");
    triggerPtp = ptp;
    triggerTime = t;
    triggerAcquisition = acquiring ? acquisitions->current() : 0;
    clearAccumulation();
    if (mode == 2) {
      writeOut1InPlace(map, 3);
      controlOut1 = true;
    } else {
      controlOut1 = false;
    }
  } else {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_WARN, "Trigger ignored, becasue trigger is pending");
  }
}

void StereoMatcher::dropTrigger(RegisterMap* map)
{
  if (controlOut1)
    writeOut1InPlace(map, 0);
  controlOut1 = false;
  triggerTime = 0;
  triggerPtp = false;
  triggerAcquisition = 0;
  clearAccumulation();
}

void StereoMatcher::writeOut1InPlace(RegisterMap* map, uint32_t value)
{
  ++out1Sequence;
  out1Value = value;
  map->setUInt32(StereoRegister::LineSourceOut1Reg, value, false);
}

void StereoMatcher::applyOut1Write(Out1Write write)
{
  // A trigger or a mode change may write Out1 between the decision and this
  // write; then their value is written again, so that the last one counts.
  while (write.due) {
    registerMap->setUInt32(StereoRegister::LineSourceOut1Reg, write.value, false);
    std::lock_guard<std::mutex> lock(mutex);
    write.due = out1Sequence != write.sequence;
    write.sequence = out1Sequence;
    write.value = out1Value;
  }
}

void StereoMatcher::clearAccumulation()
{
  accumulatedCount = 0;
  accumulatedNoise = 0.0f;
  accumulatedLeft.setSize(0, 0, 0);
  accumulatedRight.setSize(0, 0, 0);
  pending.pair.reset();
  pending.secondPair.reset();
}

} // namespace qz_depth_engine
} // namespace GenTLCore
