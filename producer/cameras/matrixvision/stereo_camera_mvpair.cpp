/*
 * Runs two GenICam cameras as one stereo source, in which the left camera sets the pace and the
 * right one waits for its exposures. After the base constructor has opened the devices, a derived
 * driver calls the set-up methods, beginning with setUpCameras. startStreaming opens both streams;
 * grabImagePair then hands over to the driver's grabLocked, which finds partners with
 * grabNewestLeft and countersAgree, checks them with pairFits and copies them with makePair.
 * streamMutex covers starting, stopping and grabbing, while lineMutex covers the line sources
 * alone.
 */
#include <cameras/matrixvision/stereo_camera_mvpair.h>

#include <cameras/genicam/counter_pairing.h>
#include <cameras/genicam/pair_trigger.h>
#include <cameras/matrixvision/mv_camera_setup.h>

#include <gentlcore/os/log.h>
#include <gutil/exception.h>

#include <GenICam/GCException.h>

#include <qzg/modules/buffer.h>
#include <qzg/modules/device.h>
#include <qzg/modules/stream.h>

#include <algorithm>
#include <cmath>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// The external trigger input of the left camera.
const char* const kTriggerInput = "Line4";

using mvpair::getInt;

float getFloatWithLimits(const qzg::NodeMapPtr& camera, const char* name, float& min, float& max)
{
  double vmin = 0;
  double vmax = 0;
  const double value = qzg::getFloat(camera, name, &vmin, &vmax, true);
  min = static_cast<float>(vmin);
  max = static_cast<float>(vmax);
  return static_cast<float>(value);
}

} // namespace

StereoCameraMVPair::StereoCameraMVPair(const char* logTag, const std::shared_ptr<qzg::Device>& left,
                                       const std::shared_ptr<qzg::Device>& right, bool monochromeOnly)
    : logTag(logTag), monochromeOnly(monochromeOnly), imagePool(std::make_shared<ImagePool<unsigned char>>())
{
  try {
    left->open(qzg::Device::CONTROL);
    // A device is stored only after its open succeeded, so closeCameras never closes one that was
    // not opened.
    leftDevice = left;
    right->open(qzg::Device::CONTROL);
    rightDevice = right;
    leftNodeMap = leftDevice->getRemoteNodeMap();
    rightNodeMap = rightDevice->getRemoteNodeMap();
    if (!leftNodeMap || !rightNodeMap)
      throw gutil::IOException("Cannot open nodemap.");
  } catch (...) {
    // Nobody else would close them: the driver does not come to exist.
    closeCameras();
    throw;
  }
}

// This also runs when a derived constructor throws, since the base is complete by then.
StereoCameraMVPair::~StereoCameraMVPair() { closeCameras(); }

void StereoCameraMVPair::closeCameras()
{
  const std::pair<std::shared_ptr<qzg::Stream>*, std::shared_ptr<qzg::Device>*> cameras[] = {
    {&leftStream, &leftDevice}, {&rightStream, &rightDevice}};
  // Each camera has its own try block, so an exception while closing the left one does not keep
  // the right one open. Every member is reset before its object is closed, which makes a second
  // call harmless.
  for (const auto& c : cameras) {
    try {
      if (*c.first) {
        std::shared_ptr<qzg::Stream> stream = *c.first;
        c.first->reset();
        stream->stopStreaming();
        stream->close();
      }
      if (*c.second) {
        std::shared_ptr<qzg::Device> device = *c.second;
        c.second->reset();
        device->close();
      }
    } catch (const std::exception& e) {
      QZ_TL_LOG(logTag, LOG_LEVEL_ERROR, e.what());
    }
  }
}

void StereoCameraMVPair::setUpCameras(float acquisitionFrameRate)
{
  // The default user set replaces settings in the camera, so it is loaded before anything else is
  // configured.
  mvpair::loadDefaultUserSet(leftNodeMap);
  mvpair::loadDefaultUserSet(rightNodeMap);
  mvpair::switchOffAutomatics(leftNodeMap);
  mvpair::switchOffAutomatics(rightNodeMap);
  qzg::setFloat(leftNodeMap, "AcquisitionFrameRate", acquisitionFrameRate, true);
  qzg::setFloat(rightNodeMap, "AcquisitionFrameRate", acquisitionFrameRate, true);
  // The rate is read back because the camera may settle on another value than the one asked for;
  // the grab timeouts are computed from frameRate.
  frameRate = static_cast<float>(qzg::getFloat(leftNodeMap, "AcquisitionFrameRate", nullptr, nullptr, true));
  lastCounter = 0;
}

// Needs maxFrameRate and the defaults from setUpCameras.
void StereoCameraMVPair::setUpWiring()
{
  mvpair::setUpOutputs(leftNodeMap);
  // pairFits compares the code of these sources with a counter in the image, so they have to start
  // from a known state.
  resetLineSources();
  mvpair::setUpTriggerReceiver(rightNodeMap);
  mvpair::setUpFrameCounters(leftNodeMap, rightNodeMap);
  mvpair::setUpAlternateChain(leftNodeMap, maxFrameRate);
  mvpair::setUpConfigurationCounter(leftNodeMap);
  // The frame counters, gain, exposure time and line status of an image are all read from its
  // chunk data, so pairing depends on this mode in both cameras.
  qzg::setBoolean(leftNodeMap, "ChunkModeActive", true, true);
  qzg::setBoolean(rightNodeMap, "ChunkModeActive", true, true);
}

void StereoCameraMVPair::chooseColour(const char* format)
{
  colourFormat = format;
  // The right camera is asked only if the left one accepted the format. If either refuses, both
  // are set to Mono8, because pairFits rejects images of different formats.
  if (qzg::setEnum(leftNodeMap, "PixelFormat", format) && qzg::setEnum(rightNodeMap, "PixelFormat", format)) {
    qzg::setEnum(leftNodeMap, "BalanceWhiteAuto", "Off", true);
    qzg::setEnum(rightNodeMap, "BalanceWhiteAuto", "Off", true);
    colorCamera = colorMode = true;
  } else {
    qzg::setEnum(leftNodeMap, "PixelFormat", "Mono8", true);
    qzg::setEnum(rightNodeMap, "PixelFormat", "Mono8", true);
    colorCamera = colorMode = false;
  }
}

void StereoCameraMVPair::setUpGammaAndSequencer()
{
  mvpair::setUpGamma(leftNodeMap);
  mvpair::setUpGamma(rightNodeMap);
  // The value is kept here because makePair takes the gamma from this member and not from the
  // image.
  gamma = 0.5f;
  mvpair::setUpSequencer(leftNodeMap);
}

void StereoCameraMVPair::setUserID(const std::string& name)
{
  // The cut leaves room for the suffix: a name of 20 characters becomes 15, and "L" or "R" makes
  // it 16. The device tag gets the name without suffix.
  const std::string cut = name.substr(0, 15);
  tag().setUserDefinedName(cut);
  qzg::setString(leftNodeMap, "DeviceUserID", (cut + "L").c_str(), true);
  qzg::setString(rightNodeMap, "DeviceUserID", (cut + "R").c_str(), true);
}

uint32_t StereoCameraMVPair::getTLVersion()
{
  // The major version fills the upper 16 bits and the minor version the lower ones, so 1.2 becomes
  // 0x00010002.
  return static_cast<uint32_t>(getInt(leftNodeMap, "DeviceTLVersionMajor")) << 16 |
         (static_cast<uint32_t>(getInt(leftNodeMap, "DeviceTLVersionMinor")) & 0xFFFF);
}

const gutil::Properties& StereoCameraMVPair::getCalibration() { return calibration; }
bool StereoCameraMVPair::isCalibrationChangeable() { return true; }

void StereoCameraMVPair::setDecimation(int decimation)
{
  for (const qzg::NodeMapPtr& nodeMap : {leftNodeMap, rightNodeMap}) {
    qzg::setInteger(nodeMap, "DecimationHorizontal", decimation, true);
    qzg::setInteger(nodeMap, "DecimationVertical", decimation, true);
  }
}

float StereoCameraMVPair::getFrameRate(float& min, float& max)
{
  const float value = getFloatWithLimits(leftNodeMap, "AcquisitionFrameRate", min, max);
  // The camera's range is narrowed to what the driver supports. With a camera range of 0.5 to 60
  // Hz, a current value of 30 and maxFrameRate 25, the caller gets 1, 25 and 25.
  min = std::max(min, 1.0f);
  max = std::min(max, maxFrameRate);
  return std::min(value, max);
}

void StereoCameraMVPair::setFrameRate(float hz)
{
  // Only the left rate is changed, since the right camera exposes when the left one does.
  qzg::setFloat(leftNodeMap, "AcquisitionFrameRate", hz, true);
  frameRate = static_cast<float>(qzg::getFloat(leftNodeMap, "AcquisitionFrameRate", nullptr, nullptr, true));
}

bool StereoCameraMVPair::isTriggerSupported() { return true; }

// All trigger settings go to the left camera; the right one follows its exposures and needs no
// change.
int StereoCameraMVPair::getTriggerSource() { return trigger::source(leftNodeMap, kTriggerInput); }
int StereoCameraMVPair::getTriggerActivation() { return trigger::activation(leftNodeMap); }
float StereoCameraMVPair::getTriggerDelay(float& max) { return trigger::delay(leftNodeMap, max); }
int StereoCameraMVPair::getTriggerMode() { return trigger::mode(leftNodeMap); }
void StereoCameraMVPair::setTriggerSource(int value) { trigger::setSource(leftNodeMap, kTriggerInput, value); }
void StereoCameraMVPair::setTriggerActivation(int value) { trigger::setActivation(leftNodeMap, value); }

void StereoCameraMVPair::setTriggerDelay(float microseconds)
{
  qzg::setFloat(leftNodeMap, "TriggerDelay", microseconds, true);
}

void StereoCameraMVPair::setTriggerMode(int value) { trigger::setMode(leftNodeMap, value); }

void StereoCameraMVPair::triggerSoftware() { qzg::callCommand(leftNodeMap, "TriggerSoftware", true); }

void StereoCameraMVPair::setExposureTime(float seconds)
{
  // Seconds become the camera's microseconds, so 0.003 turns into 3000. Both cameras get the same
  // time.
  qzg::setFloat(leftNodeMap, "ExposureTime", seconds * 1000000.0f, true);
  qzg::setFloat(rightNodeMap, "ExposureTime", seconds * 1000000.0f, true);
}

bool StereoCameraMVPair::isSequencerSupported() { return true; }

int StereoCameraMVPair::initHdrSequence()
{
  // Each exposure is an eighth of the one before: 24 ms, 3 ms and 0.375 ms. The return value is
  // the number of steps.
  const float times[3] = {0.024f, 0.003f, 0.000375f};
  setSequencerExposures(3, times);
  return 3;
}

bool StereoCameraMVPair::isSequencerEnabled() { return qzg::getEnum(leftNodeMap, "SequencerMode", true) == "On"; }

float StereoCameraMVPair::getGain(float& min, float& max) { return getFloatWithLimits(leftNodeMap, "Gain", min, max); }

void StereoCameraMVPair::setGain(float dB)
{
  qzg::setFloat(leftNodeMap, "Gain", dB, true);
  qzg::setFloat(rightNodeMap, "Gain", dB, true);
}

float StereoCameraMVPair::getGamma(float& min, float& max)
{
  const float value = getFloatWithLimits(leftNodeMap, "Gamma", min, max);
  // Reading also refreshes the cached gamma, so later pairs carry the value the camera reported.
  gamma = value;
  return value;
}

void StereoCameraMVPair::setGamma(float g)
{
  qzg::setFloat(leftNodeMap, "Gamma", g, true);
  qzg::setFloat(rightNodeMap, "Gamma", g, true);
  // The cache is updated last, so it keeps the old value when a camera refuses the new one.
  gamma = g;
}

// monochromeOnly hides the colour abilities from callers, although colorCamera and colorMode may
// still be true inside.
bool StereoCameraMVPair::isColorCamera() { return colorCamera && !monochromeOnly; }
bool StereoCameraMVPair::getColorMode() { return colorMode && !monochromeOnly; }

void StereoCameraMVPair::setColorMode(bool colour)
{
  if (!colorCamera || monochromeOnly)
    return;
  // The cameras switch one after the other, so a pair taken in between can have two formats;
  // pairFits drops it.
  qzg::setEnum(leftNodeMap, "PixelFormat", colour ? colourFormat : "Mono8", false);
  qzg::setEnum(rightNodeMap, "PixelFormat", colour ? colourFormat : "Mono8", false);
  colorMode = colour;
}

bool StereoCameraMVPair::getBalanceWhiteAuto()
{
  return colorCamera && qzg::getEnum(leftNodeMap, "BalanceWhiteAuto", true) == "Continuous";
}

void StereoCameraMVPair::setBalanceWhiteAuto(bool continuous)
{
  if (!colorCamera)
    return;
  qzg::setEnum(leftNodeMap, "BalanceWhiteAuto", continuous ? "Continuous" : "Off", true);
  qzg::setEnum(rightNodeMap, "BalanceWhiteAuto", continuous ? "Continuous" : "Off", true);
}

float StereoCameraMVPair::getBalanceRatio(bool red, float& min, float& max)
{
  if (!colorCamera)
    return 0;
  // The ratio node refers to the selected colour, so the selector has to be written before the
  // read. For a monochrome camera the method has already returned 0, with min and max untouched.
  qzg::setEnum(leftNodeMap, "BalanceRatioSelector", red ? "Red" : "Blue", true);
  return getFloatWithLimits(leftNodeMap, "BalanceRatio", min, max);
}

void StereoCameraMVPair::setBalanceRatio(bool red, float ratio)
{
  if (!colorCamera)
    return;
  // Each camera's ratio is written to the colour selected on that camera.
  for (const qzg::NodeMapPtr& nodeMap : {leftNodeMap, rightNodeMap}) {
    qzg::setEnum(nodeMap, "BalanceRatioSelector", red ? "Red" : "Blue", true);
    qzg::setFloat(nodeMap, "BalanceRatio", ratio, true);
  }
}

int StereoCameraMVPair::getLineSource(int line)
{
  std::lock_guard<std::mutex> lock(lineMutex);
  return line >= 0 && line <= 2 ? lineSources[line] : 0;
}

void StereoCameraMVPair::setLineSource(int line, int value)
{
  // This takes lineMutex and not streamMutex, so a change need not wait for a grab in progress.
  // Grabbing takes lineMutex while it holds streamMutex, so code holding lineMutex must not ask
  // for streamMutex.
  std::lock_guard<std::mutex> lock(lineMutex);
  mvpair::applyLineSource(leftNodeMap, lineSources, line, value);
}

int StereoCameraMVPair::lineSourceCode()
{
  std::lock_guard<std::mutex> lock(lineMutex);
  return mvpair::lineSourceCode(lineSources);
}

void StereoCameraMVPair::resetLineSources()
{
  std::lock_guard<std::mutex> lock(lineMutex);
  std::fill(lineSources, lineSources + 3, 0);
}

// Can be called while streaming and then acts as a restart. countersAgree does so in the middle of
// a grab with streamMutex already held, which works only because the mutex is recursive. On
// failure, streams that were already opened are closed again.
bool StereoCameraMVPair::startStreaming()
{
  try {
    // The call is virtual, so a derived driver can drop its buffer pointers before the streams go
    // away.
    stopStreaming();
    std::lock_guard<std::recursive_mutex> lock(streamMutex);
    lastCounter = 0;
    onStreamingStart();
    openStreams();
    QZ_TL_LOG(logTag, LOG_LEVEL_TRACE, "Streaming started");
    return true;
  } catch (const std::exception& e) {
    QZ_TL_LOG(logTag, LOG_LEVEL_ERROR, "Cannot start streaming: " << e.what());
    stopStreaming();
    return false;
  }
}

void StereoCameraMVPair::openStreams()
{
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  // The members are set before the streams are opened, so that stopStreaming can clean up when a
  // later step throws. A device without streams makes at(0) throw.
  leftStream = leftDevice->getStreams().at(0);
  rightStream = rightDevice->getStreams().at(0);
  leftStream->open();
  rightStream->open();
  // The chunk node maps are attached before the first image arrives, since pairing reads its
  // counters through them.
  leftStream->attachChunkNodeMap(true);
  rightStream->attachChunkNodeMap(true);
  // The right camera waits for the left camera's exposures.
  rightStream->startStreaming(-1);
  leftStream->startStreaming(-1);
}

void StereoCameraMVPair::stopStreaming()
{
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  QZ_TL_LOG(logTag, LOG_LEVEL_TRACE, "Streaming stopped");
  for (std::shared_ptr<qzg::Stream>* stream : {&leftStream, &rightStream}) {
    if (*stream) {
      std::shared_ptr<qzg::Stream> s = *stream;
      // The member is emptied before the stream is stopped; an empty pointer is what grabImagePair
      // and switchSequencer take as not streaming.
      stream->reset();
      s->stopStreaming();
      s->close();
    }
  }
}

// Changes the mode while the streams stay open and only the acquisition pauses. Buffers grabbed
// earlier must not be used afterwards, so a driver that keeps any has to drop them before calling.
void StereoCameraMVPair::switchSequencer(bool on, float seconds)
{
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  // If the mode is already the wanted one nothing happens, and seconds is not applied either.
  if ((qzg::getEnum(leftNodeMap, "SequencerMode", true) == "On") == on)
    return;
  const bool streaming = leftStream != nullptr;
  if (streaming) {
    QZ_TL_LOG(logTag, LOG_LEVEL_TRACE, "Stopping streaming");
    leftStream->stopStreaming();
    rightStream->stopStreaming();
  }
  if (on) {
    QZ_TL_LOG(logTag, LOG_LEVEL_TRACE, "Enabling sequencer");
    // The start set is chosen while the sequencer is still off, so that the sequence begins with
    // set 0.
    qzg::setInteger(leftNodeMap, "SequencerSetStart", 0, true);
    qzg::setEnum(leftNodeMap, "SequencerMode", "On", true);
  } else {
    QZ_TL_LOG(logTag, LOG_LEVEL_TRACE, "Disabling sequencer");
    qzg::setEnum(leftNodeMap, "SequencerMode", "Off", true);
    // The fixed exposure time is written after the sequencer is off, since until then the sets
    // determine the exposure.
    qzg::setFloat(leftNodeMap, "ExposureTime", seconds * 1000000.0f, false);
    qzg::setFloat(rightNodeMap, "ExposureTime", seconds * 1000000.0f, false);
  }
  if (streaming) {
    QZ_TL_LOG(logTag, LOG_LEVEL_TRACE, "Starting streaming");
    // The count begins anew, as in startStreaming, and the right camera again starts first so that
    // it misses no exposure of the left one.
    lastCounter = 0;
    rightStream->startStreaming(-1);
    leftStream->startStreaming(-1);
  }
}

std::shared_ptr<RawImagePair> StereoCameraMVPair::grabImagePair()
{
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  // Checked under the lock, so the streams cannot be closed by stopStreaming between this test and
  // the grab.
  if (!leftStream || !rightStream) {
    QZ_TL_LOG(logTag, LOG_LEVEL_ERROR, "Streaming is not running.");
    return nullptr;
  }
  try {
    // An empty result can mean a timeout, a refused pair or a logged exception; the caller cannot
    // tell them apart and simply calls again.
    return grabLocked();
  } catch (const GenICam::GenericException& e) {
    QZ_TL_LOG(logTag, LOG_LEVEL_ERROR, "Cannot grab buffers: " << e.GetDescription());
  } catch (const std::exception& e) {
    QZ_TL_LOG(logTag, LOG_LEVEL_ERROR, "Cannot grab buffers: " << e.what());
  }
  return nullptr;
}

const qzg::Buffer* StereoCameraMVPair::grabNewestLeft(int32_t timeoutMs, int64_t& counter)
{
  int32_t skipped = 0;
  const qzg::Buffer* left = pairing::grabNewestLeft(*leftStream, timeoutMs, logTag, skipped);
  // Left images passed over on purpose are added to lastCounter, which countersAgree hands on as
  // the reference for the next pair.
  lastCounter += skipped;
  // The left counter runs one behind the right one, so 11 on the left is returned as 12 to match a
  // right 12. A missing image gives -1.
  counter = left ? pairing::chunkCounter(leftNodeMap, "Counter1") + 1 : -1;
  return left;
}

bool StereoCameraMVPair::countersAgree(int64_t left, int64_t right)
{
  if (pairing::countersAgree(logTag, left, right, lastCounter))
    return true;
  // The restart closes the streams, so after a false result the caller must return without using
  // its buffers.
  startStreaming();
  return false;
}

double StereoCameraMVPair::chunkGain(const qzg::NodeMapPtr& camera)
{
  // The selector decides which gain the chunk value reports, so it is set before each read.
  qzg::setEnum(camera, "ChunkGainSelector", "GainAnalogAll", true);
  return qzg::getFloat(camera, "ChunkGain", nullptr, nullptr, true);
}

bool StereoCameraMVPair::pairFits(const qzg::Buffer& left, const qzg::Buffer& right, double& gain)
{
  const uint32_t leftParts = left.getNumberOfParts();
  const uint32_t rightParts = right.getNumberOfParts();
  if (leftParts != 1 || rightParts != 1) {
    QZ_TL_LOG(logTag, LOG_LEVEL_ERROR, "One part per buffer expected: " << leftParts << " " << rightParts);
    return false;
  }
  // Counter3 carries the line source code that was in force for this image. After setLineSource,
  // images taken under the old setting still show the old code and are dropped here.
  if (pairing::chunkCounter(leftNodeMap, "Counter3") != lineSourceCode()) {
    QZ_TL_LOG(logTag, LOG_LEVEL_DEBUG, "Image skipped due to io-reconfiguration");
    return false;
  }
  gain = chunkGain(leftNodeMap);
  // setGain writes the cameras one after the other, so a pair taken in between can differ. Gains
  // of 6.000 and 6.005 pass, 6.00 and 6.02 do not. The caller's gain is already set even if the
  // pair is refused.
  if (std::fabs(gain - chunkGain(rightNodeMap)) >= 0.01) {
    QZ_TL_LOG(logTag, LOG_LEVEL_DEBUG, "Image skipped, because gain of left and right images differs");
    return false;
  }
  if (left.getPixelFormat(0) != right.getPixelFormat(0)) {
    QZ_TL_LOG(logTag, LOG_LEVEL_DEBUG, "Image skipped, because pixel format of left and right images differs");
    return false;
  }
  return true;
}

// Expects buffers that pairFits accepted and that are still the current ones, because exposure,
// counters and line status come from the chunk data in the node maps.
std::shared_ptr<RawImagePair> StereoCameraMVPair::makePair(const qzg::Buffer& left, const qzg::Buffer& right,
                                                           uint64_t timestamp, double gain, uint32_t lineMask,
                                                           bool monochrome, int divisor)
{
  auto pair = std::make_shared<RawImagePair>(imagePool);
  pair->timestamp = timestamp;
  pair->count = 1;
  pair->exposureTime =
    static_cast<float>(qzg::getFloat(leftNodeMap, "ChunkExposureTime", nullptr, nullptr, true) / 1000000.0);
  pair->gain = static_cast<float>(gain);
  pair->gamma = gamma;
  pair->noise = 1.0f;
  // The code is taken from the image itself, so a setLineSource call made since pairFits does not
  // alter what is reported.
  const int64_t code = pairing::chunkCounter(leftNodeMap, "Counter3");
  pair->lineSource = mvpair::lineSourceField(code);
  const int64_t status = qzg::getInteger(leftNodeMap, "ChunkLineStatusAll", nullptr, nullptr, true);
  pair->lineStatusAll = mvpair::pairLineStatus(status, lineMask, code, pairing::chunkCounter(leftNodeMap, "Counter2") == 1);

  QZ_TL_LOG(logTag, LOG_LEVEL_TRACE, "Start copying into internal buffer");
  // The pixels are copied because the stream buffers are valid only until the next grab. If either
  // side has an unsupported format, no half-filled pair is returned.
  if (!pair->setLeftFromBuffer(left, false, monochrome, divisor) ||
      !pair->setRightFromBuffer(right, false, monochrome, divisor)) {
    QZ_TL_LOG(logTag, LOG_LEVEL_ERROR,
              "Internal error: unexcepted pixel format: " << left.getPixelFormat(0) << " " << right.getPixelFormat(0));
    return nullptr;
  }
  QZ_TL_LOG(logTag, LOG_LEVEL_TRACE, "Finished copying into internal buffer");
  return pair;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
