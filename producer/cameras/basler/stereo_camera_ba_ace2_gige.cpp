/*
 * Runs a pair of GigE cameras as one stereo device: the left camera sets the pace and all trigger
 * and rate settings go to it, while the right one follows a hardware line. The constructor hands
 * configure() to the base class, which opens the cameras first and closes them again if it throws.
 * In a grab, grabLocked() has pairBuffers() match buffers by frame counter and then convertPair()
 * reject or copy them. The pending buffers and lastCounter belong to the stream lock, the output
 * line state to lineSourceMutex. Where both locks are needed, the stream lock is taken first.
 */
#include <cameras/basler/stereo_camera_ba_ace2_gige.h>

#include <cameras/basler/ace2_pair_access.h>
#include <cameras/genicam/counter_pairing.h>
#include <cameras/genicam/pair_ptp.h>
#include <cameras/genicam/pair_trigger.h>

#include <gentlcore/os/log.h>
#include <gutil/exception.h>
#include <records/raw_image_pair.h>
#include <qzg/modules/buffer.h>
#include <qzg/modules/device.h>
#include <qzg/modules/interface.h>
#include <qzg/modules/stream.h>
#include <qzg/nodes/file_access.h>

#include <GenApi/Filestream.h>
#include <GenApi/NodeMapRef.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace GenTLCore {
namespace qz_depth_engine {

using namespace basler;

namespace {

const char* const kTag = "BAAce2GigE";
// The external trigger input of the left camera.
const char* const kTriggerInput = "Line1";

// The left camera's rate limit as a frame rate: whole frames per second, and
// at least 1, since a camera may report 0 (or nothing sensible) and the rate
// divides the grab timeout.
float wholeFrameRate(double resulting)
{
  // A resulting rate of 24.9 gives 24 and 0.7 gives 1. NaN and infinity survive floor() but fail
  // isfinite(), so they give 1 as well.
  const double whole = std::floor(resulting);
  return std::isfinite(whole) && whole >= 1.0 ? static_cast<float>(whole) : 1.0f;
}

} // namespace

StereoCameraBAAce2GigE::StereoCameraBAAce2GigE(const DeviceTagBAAce2GigE& tag,
                                               const std::shared_ptr<qzg::Device>& left,
                                               const std::shared_ptr<qzg::Device>& right, bool monochromeOnly)
  : StereoCameraBAAce2Pair(kTag, new DeviceTagBAAce2GigE(tag), left, right, monochromeOnly)
{
  // Called here and not in the base constructor, because configure() writes members of this class,
  // which exist only once the base is built.
  setUpCameras([this] { configure(); });
}

StereoCameraBAAce2GigE::~StereoCameraBAAce2GigE()
{
  // The buffer pointers do not own anything, so they are dropped before the base destructor
  // releases the streams.
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  pendingLeft = pendingRight = nullptr;
}

void StereoCameraBAAce2GigE::configure()
{
  const CameraPairMaps both{leftNodeMap, rightNodeMap};
  for (const qzg::NodeMapPtr& nm : {leftNodeMap, rightNodeMap}) {
    // The automatic functions go off first, so that exposure time and gain stay at the values
    // written by the setters.
    setE(nm, "ExposureAuto", "Off");
    setE(nm, "GainAuto", "Off");
    setE(nm, "GainSelector", "All");
  }
  lastCounter = 0;

  // A missing or unreadable calibration does not stop the set-up: the error is logged and the
  // driver runs without calibration.
  try {
    const std::string text = qzg::loadFile(leftNodeMap, "UserData", true);
    if (text.empty()) {
      QZ_TL_LOG(kTag, LOG_LEVEL_INFO, "No calibration data available");
    } else {
      std::istringstream in(text);
      calibration.load(in);
      QZ_TL_LOG(kTag, LOG_LEVEL_INFO, "Calibration data loaded");
    }
  } catch (const std::exception& e) {
    QZ_TL_LOG(kTag, LOG_LEVEL_ERROR, e.what());
    // load() may have filled in part of the properties before it threw, so nothing of them is
    // kept.
    calibration.clear();
  }

  // The two user outputs serve as constant levels, UserOutput1 low and UserOutput2 high, which
  // setLineSource() offers as values 0 and 1.
  for (const qzg::NodeMapPtr& nm : {leftNodeMap, rightNodeMap}) {
    setE(nm, "UserOutputSelector", "UserOutput1");
    setB(nm, "UserOutputValue", false);
    setE(nm, "UserOutputSelector", "UserOutput2");
    setB(nm, "UserOutputValue", true);
    setE(nm, "LineSelector", "Line1");
    setB(nm, "LineInverter", false);
    setE(nm, "LineSelector", "Line3");
    setE(nm, "LineMode", "Output");
    setB(nm, "LineInverter", false);
    // This has to agree with the initial lineSources of 0, since setLineSource() returns early
    // when the value is unchanged.
    setE(nm, "LineSource", "UserOutput1");
  }

  // The right camera exposes while the left camera's line 2 is high.
  setE(rightNodeMap, "LineSelector", "Line2");
  setB(rightNodeMap, "LineInverter", false);
  setE(rightNodeMap, "LineMode", "Input");
  setE(rightNodeMap, "TriggerSelector", "FrameStart");
  setE(rightNodeMap, "TriggerSource", "Line2");
  setE(rightNodeMap, "TriggerActivation", "RisingEdge");
  setF(rightNodeMap, "TriggerDelay", 0.0);
  setE(rightNodeMap, "TriggerMode", "On");
  setE(leftNodeMap, "LineSelector", "Line2");
  setB(leftNodeMap, "LineInverter", false);
  setE(leftNodeMap, "LineMode", "Output");
  setE(leftNodeMap, "LineSource", "ExposureActive");
  // With TriggerWidth the length of the left camera's pulse is the right camera's exposure, so
  // both sensors expose over the same time.
  setE(rightNodeMap, "ExposureMode", "TriggerWidth");

  // Frame counters: the left one counts ended exposures, the right one
  // triggers; both restart with the acquisition.
  auto frameCounter = [](const qzg::NodeMapPtr& nm, const char* source, const char* activation) {
    setE(nm, "CounterSelector", "Counter1");
    setE(nm, "CounterEventSource", source);
    setE(nm, "CounterEventActivation", activation);
    setE(nm, "CounterResetSource", "AcquisitionActive");
    setE(nm, "CounterResetActivation", "RisingEdge");
    setE(nm, "CounterTriggerSource", "AcquisitionActive");
    setE(nm, "CounterTriggerActivation", "RisingEdge");
  };
  // The left counter steps when an exposure ends and the right one when it begins, so for the same
  // frame the left image carries a count one lower. pairBuffers() adds the 1 back, so the edges
  // here and that offset must be changed together.
  frameCounter(leftNodeMap, "ExposureActive", "FallingEdge");
  frameCounter(rightNodeMap, "Line2", "RisingEdge");
  setE(leftNodeMap, "CounterSelector", "Counter1");
  int64_t durationMin = 0;
  int64_t durationMax = 0;
  // Both counters get the longest duration the left camera offers, which puts off their end as far
  // as possible and keeps their ranges equal. The right camera still has Counter1 selected from
  // frameCounter().
  getI(leftNodeMap, "CounterDuration", &durationMin, &durationMax);
  setI(leftNodeMap, "CounterDuration", durationMax);
  setI(rightNodeMap, "CounterDuration", durationMax);

  // Every second exposure starts a 20 ms pulse of Timer1.
  for (const qzg::NodeMapPtr& nm : {leftNodeMap, rightNodeMap}) {
    setE(nm, "CounterSelector", "Counter2");
    setE(nm, "CounterEventSource", "ExposureActive");
    setE(nm, "CounterEventActivation", "RisingEdge");
    // Counter2 restarts itself at its own end: with a duration of 2 it ends at exposures 2, 4, 6
    // and so on, and each end fires the timer. convertPair() later reads this counter to tell the
    // state of a line driven by Timer1.
    setE(nm, "CounterResetSource", "Counter2End");
    setE(nm, "CounterTriggerSource", "Off");
    setI(nm, "CounterDuration", 2);
    command(nm, "CounterReset");
    setE(nm, "TimerSelector", "Timer1");
    setE(nm, "TimerTriggerSource", "Counter2End");
    setF(nm, "TimerDelay", 0.0);
    // The duration is in microseconds.
    setF(nm, "TimerDuration", 20000.0);
    setF(nm, "TimerTriggerArmDelay", 0.0);
  }
  // pairBuffers() depends on the counter chunk, and convertPair() on the exposure time, gain and
  // line status of the very frame, which the live nodes could not give once a setting has changed.
  both.enableChunks({"CounterValue", "ExposureTime", "Gain", "LineStatusAll", "Timestamp"});

  colorCamera = false;
  colorMode = false;
  // Colour needs both cameras. If the left one accepts BayerRG8 and the right one does not, the
  // else branch puts both on Mono8, so the formats never stay mixed.
  if (!monochromeOnly && qzg::setEnum(leftNodeMap, "PixelFormat", "BayerRG8", false) &&
      qzg::setEnum(rightNodeMap, "PixelFormat", "BayerRG8", false)) {
    setE(leftNodeMap, "BalanceWhiteAuto", "Continuous");
    setE(rightNodeMap, "BalanceWhiteAuto", "Continuous");
    colorCamera = true;
    colorMode = true;
  } else {
    setE(leftNodeMap, "PixelFormat", "Mono8");
    setE(rightNodeMap, "PixelFormat", "Mono8");
  }
  setF(leftNodeMap, "Gamma", 0.5);
  setF(rightNodeMap, "Gamma", 0.5);
  // The cached value goes into each image pair, so it has to follow what was written to the
  // cameras.
  gamma = 0.5f;

  ptpEnable = alignPtpEnable(leftNodeMap, rightNodeMap);

  setE(leftNodeMap, "DeviceLinkThroughputLimitMode", "On");
  setE(rightNodeMap, "DeviceLinkThroughputLimitMode", "On");
  const uint64_t host = getLinkSpeedFromSystem(leftDevice->getParent()->getID(), rightDevice->getParent()->getID());
  int64_t limitMin = 0;
  int64_t limitMax = 0;
  getI(leftNodeMap, "DeviceLinkThroughputLimit", &limitMin, &limitMax);
  // Both cameras share the host's link, so they are throttled when their maxima together exceed
  // it. With a host speed of 125000000 and a camera maximum of 125000000, each is limited to
  // 62500000; with a host speed of 250000000 or more the limits stay as they are.
  if (limitMax > 0 && host < 2 * static_cast<uint64_t>(limitMax)) {
    setI(leftNodeMap, "DeviceLinkThroughputLimit", static_cast<int64_t>(host / 2));
    setI(rightNodeMap, "DeviceLinkThroughputLimit", static_cast<int64_t>(host / 2));
  }

  // Comes last, because the pixel format and the throughput limit set above both bound the
  // resulting frame rate.
  resetFrameRate(true);
}

void StereoCameraBAAce2GigE::resetFrameRate(bool enableRate)
{
  // Read before the camera's own rate setting takes effect and limits it.
  maxFrameRate = wholeFrameRate(getF(leftNodeMap, "ResultingFrameRate"));
  if (enableRate)
    setB(leftNodeMap, "AcquisitionFrameRateEnable", true);
  setF(leftNodeMap, "AcquisitionFrameRate", maxFrameRate);
  // Read back, since the camera may round the value, and the grab timeout is derived from the rate
  // really in force.
  frameRate = static_cast<float>(getF(leftNodeMap, "AcquisitionFrameRate"));
}

int StereoCameraBAAce2GigE::getTLType() { return 0; }

uint64_t StereoCameraBAAce2GigE::getLinkSpeed()
{
  const uint64_t host = getLinkSpeedFromSystem(leftDevice->getParent()->getID(), rightDevice->getParent()->getID());
  const uint64_t cameras = static_cast<uint64_t>(getI(leftNodeMap, "DeviceLinkSpeed") +
                                                 getI(rightNodeMap, "DeviceLinkSpeed")) / 8;
  // The slower side decides: the host's link or what both cameras can send together.
  return std::min(host, cameras);
}

bool StereoCameraBAAce2GigE::isLinkThroughputLimitSupported() { return true; }
bool StereoCameraBAAce2GigE::getLinkThroughputLimitMode() { return true; }

uint32_t StereoCameraBAAce2GigE::getLinkThroughputLimit(uint32_t& min, uint32_t& max)
{
  // Callers see the limit of the pair, the node holds that of one camera: 62500000 on the left
  // reads as 125000000. Asking the left camera is enough, because both get the same value whenever
  // it is written.
  int64_t lo = 0;
  int64_t hi = 0;
  const int64_t v = getI(leftNodeMap, "DeviceLinkThroughputLimit", &lo, &hi);
  min = static_cast<uint32_t>(lo * 2);
  max = static_cast<uint32_t>(hi * 2);
  return static_cast<uint32_t>(v * 2);
}

void StereoCameraBAAce2GigE::setLinkThroughputLimit(uint32_t bytesPerSecond)
{
  // Each camera gets half of the total. An odd total loses one byte, so 100000001 gives 50000000
  // each.
  setI(leftNodeMap, "DeviceLinkThroughputLimit", bytesPerSecond >> 1);
  setI(rightNodeMap, "DeviceLinkThroughputLimit", bytesPerSecond >> 1);
  resetFrameRate();
}

bool StereoCameraBAAce2GigE::isCalibrationChangeable() { return true; }

void StereoCameraBAAce2GigE::storeCalibration(const gutil::Properties& p)
{
  // A file that cannot be opened or written is an error of the store: the
  // calibration stays as it was and the caller learns of it.
  GenApi::ODevFileStream out(leftNodeMap->_Ptr(), "UserData");
  // Saving is skipped when the camera file did not open; the failed state then remains and is
  // caught by the test after close().
  if (out.good())
    p.save(out);
  // Closing writes out what is still buffered, so a failed write may show only now and the state
  // is tested afterwards.
  out.close();
  if (!out.good())
    throw gutil::IOException("Cannot write calibration into camera file UserData");
  // The copy in memory changes only after the file is complete, and the model text is rebuilt
  // because it is derived from the calibration.
  calibration = p;
  updateSensorTypeName();
}

bool StereoCameraBAAce2GigE::isPtpSupported() { return true; }
bool StereoCameraBAAce2GigE::getPtpEnable() { return ptpEnable; }

void StereoCameraBAAce2GigE::setPtpEnable(bool enable)
{
  // The flag is changed after the cameras, so it keeps its old value if this throws.
  setPairPtpEnable(leftNodeMap, rightNodeMap, enable);
  ptpEnable = enable;
}

int StereoCameraBAAce2GigE::getPtpStatus()
{
  // The status node shows the data set of the last latch, so one is taken before each read.
  qzg::callCommand(leftNodeMap, "PtpDataSetLatch", false);
  return ptpStatusValue(getE(leftNodeMap, "PtpStatus"));
}

int64_t StereoCameraBAAce2GigE::getPtpOffsetFromMaster() { return pairPtpOffsetFromMaster(leftNodeMap, rightNodeMap); }

float StereoCameraBAAce2GigE::getFrameRate(float& min, float& max) { return frameRateUpTo(maxFrameRate, min, max); }

void StereoCameraBAAce2GigE::setFrameRate(float hz)
{
  // Only the left camera has a rate to set, as the right one exposes on the left one's pulse.
  setF(leftNodeMap, "AcquisitionFrameRate", hz);
  frameRate = static_cast<float>(getF(leftNodeMap, "AcquisitionFrameRate"));
}

bool StereoCameraBAAce2GigE::isTriggerSupported() { return true; }
int StereoCameraBAAce2GigE::getTriggerSource() { return trigger::source(leftNodeMap, kTriggerInput); }
int StereoCameraBAAce2GigE::getTriggerActivation() { return trigger::activation(leftNodeMap); }
float StereoCameraBAAce2GigE::getTriggerDelay(float& max) { return trigger::delay(leftNodeMap, max); }
int StereoCameraBAAce2GigE::getTriggerMode() { return trigger::mode(leftNodeMap); }
void StereoCameraBAAce2GigE::setTriggerSource(int v) { trigger::setSource(leftNodeMap, kTriggerInput, v); }
void StereoCameraBAAce2GigE::setTriggerActivation(int v) { trigger::setActivation(leftNodeMap, v); }
void StereoCameraBAAce2GigE::setTriggerDelay(float us) { setF(leftNodeMap, "TriggerDelay", us); }
void StereoCameraBAAce2GigE::setTriggerMode(int v) { trigger::setMode(leftNodeMap, v); }
void StereoCameraBAAce2GigE::triggerSoftware() { command(leftNodeMap, "TriggerSoftware"); }

float StereoCameraBAAce2GigE::getGamma(float& min, float& max)
{
  double lo = 0;
  double hi = 0;
  // Reading also refreshes the cached gamma that is stored with the following image pairs.
  const float v = static_cast<float>(getF(leftNodeMap, "Gamma", &lo, &hi));
  min = static_cast<float>(lo);
  max = static_cast<float>(hi);
  gamma = v;
  return v;
}

void StereoCameraBAAce2GigE::setGamma(float g)
{
  setF(leftNodeMap, "Gamma", g);
  setF(rightNodeMap, "Gamma", g);
  gamma = g;
}

void StereoCameraBAAce2GigE::setColorMode(bool colour)
{
  // Only the conversion changes: the cameras go on sending BayerRG8, so the mode can be switched
  // while streaming. On a monochrome pair the request is ignored.
  if (colorCamera && !monochromeOnly)
    colorMode = colour;
}

bool StereoCameraBAAce2GigE::getBalanceWhiteAuto()
{
  // A monochrome pair answers false without touching the white balance nodes.
  return colorCamera && StereoCameraBAAce2Pair::getBalanceWhiteAuto();
}

void StereoCameraBAAce2GigE::setBalanceWhiteAuto(bool continuous)
{
  if (colorCamera)
    StereoCameraBAAce2Pair::setBalanceWhiteAuto(continuous);
}

float StereoCameraBAAce2GigE::getBalanceRatio(bool red, float& min, float& max)
{
  return colorCamera ? StereoCameraBAAce2Pair::getBalanceRatio(red, min, max) : 0.0f;
}

void StereoCameraBAAce2GigE::setBalanceRatio(bool red, float ratio)
{
  if (colorCamera)
    StereoCameraBAAce2Pair::setBalanceRatio(red, ratio);
}

int StereoCameraBAAce2GigE::getLineInCount() { return 2; }
int StereoCameraBAAce2GigE::getLineOutCount() { return 2; }

int StereoCameraBAAce2GigE::getLineSource(int line)
{
  std::lock_guard<std::recursive_mutex> lock(lineSourceMutex);
  // An unknown line reads as source 0.
  return line == 0 || line == 1 ? lineSources[line] : 0;
}

void StereoCameraBAAce2GigE::setLineSource(int line, int value)
{
  // Held over the whole switch, so that convertPair() sees either the old state or the finished
  // new one with both counter limits.
  std::lock_guard<std::recursive_mutex> lock(lineSourceMutex);
  if ((line != 0 && line != 1) || value == lineSources[line])
    return;
  // configure() leaves Counter2 selected, so Counter1 is chosen before its value is read here and
  // again at the end.
  setE(leftNodeMap, "CounterSelector", "Counter1");
  // Frames exposed around the switch cannot be assigned to a source. If the counter reads 41
  // before and 43 after it, the limits are 42 and 44: frames below 42 have the previous sources,
  // 42 and 43 are skipped, and from 44 on the new ones hold. The 1 is added because convertPair()
  // gets the left counter plus 1.
  switchStartCounter = static_cast<int32_t>(getI(leftNodeMap, "CounterValue") + 1);
  previousLineSources[0] = lineSources[0];
  previousLineSources[1] = lineSources[1];
  // The index is the source value, and convertPair() tests for 2 and 3, so the order is fixed.
  static const char* const kSources[] = {"UserOutput1", "UserOutput2", "ExposureActive", "Timer1Active"};
  if (value >= 0 && value <= 3) {
    const qzg::NodeMapPtr& nm = line == 0 ? leftNodeMap : rightNodeMap;
    setE(nm, "LineSelector", "Line3");
    setE(nm, "LineSource", kSources[value]);
    lineSources[line] = value;
  }
  switchEndCounter = static_cast<int32_t>(getI(leftNodeMap, "CounterValue") + 1);
}

void StereoCameraBAAce2GigE::onStreamingStart()
{
  for (const qzg::NodeMapPtr& nm : {leftNodeMap, rightNodeMap}) {
    setE(nm, "ChunkCounterSelector", "Counter1");
    command(nm, "CounterReset");
    setE(nm, "ChunkCounterSelector", "Counter2");
    command(nm, "CounterReset");
  }
  // Frame numbers start again with each acquisition, so the last one seen must not carry over.
  lastCounter = 0;
  {
    std::lock_guard<std::recursive_mutex> lines(lineSourceMutex);
    // Limits left from an earlier run, say 500 and 502, would give frame 1 of the new run the
    // previous sources. With both at 0 the current sources hold from the first frame.
    switchStartCounter = switchEndCounter = 0;
  }
  pendingLeft = pendingRight = nullptr;
}

void StereoCameraBAAce2GigE::onStreamsOpened()
{
  // Streaming goes on without this setting, so a failure is only noted in the log.
  try {
    setI(leftStream->getNodeMap(), "MaxResendsPerPacket", 0);
    setI(rightStream->getNodeMap(), "MaxResendsPerPacket", 0);
    QZ_TL_LOG(kTag, LOG_LEVEL_DEBUG, "Resends disabled");
  } catch (const std::exception&) {
    QZ_TL_LOG(kTag, LOG_LEVEL_DEBUG, "Cannot disable resends");
  }
}

void StereoCameraBAAce2GigE::stopStreaming()
{
  std::lock_guard<std::recursive_mutex> lock(streamMutex);
  // The pending buffers come from the streams, so they are forgotten before the base class stops
  // these.
  pendingLeft = pendingRight = nullptr;
  StereoCameraBAAce2Pair::stopStreaming();
}

bool StereoCameraBAAce2GigE::pairBuffers(int64_t& d, int64_t& f)
{
  // The wait is given in frame periods, so it grows as the frame rate falls.
  const int32_t timeout = framePeriodsMs(frameRate, 3.0f);
  int32_t waiting = 0;
  // The left buffer is fetched anew in each grab, whereas a right buffer kept from an earlier grab
  // may still find its partner.
  pendingLeft = pairing::grabNewestLeft(*leftStream, timeout, kTag, waiting);
  lastCounter += waiting;
  // For the third frame the left chunk reads 2 and the right one 3, so the 1 makes them equal. A
  // counter of -1 stands for a missing buffer.
  d = pendingLeft ? pairing::chunkCounter(leftNodeMap, "Counter1") + 1 : -1;
  f = pendingRight ? pairing::chunkCounter(rightNodeMap, "Counter1") : -1;
  pendingRight = pairing::catchUpRight(*rightStream, rightNodeMap, pendingRight, timeout, d, f, kTag);
  return pairing::bothGrabbed(kTag, pendingLeft, pendingRight);
}

std::shared_ptr<RawImagePair> StereoCameraBAAce2GigE::convertPair(const qzg::Buffer& left, const qzg::Buffer& right,
                                                                  int64_t counter)
{
  if (!onePartEach(kTag, left, right))
    return nullptr;
  int32_t sources[2];
  {
    // The sources are copied under the lock, which is released before the slower work on the
    // images.
    std::lock_guard<std::recursive_mutex> lines(lineSourceMutex);
    if (counter < switchStartCounter) {
      sources[0] = previousLineSources[0];
      sources[1] = previousLineSources[1];
    } else if (counter < switchEndCounter) {
      QZ_TL_LOG(kTag, LOG_LEVEL_DEBUG, "Image skipped, due to output mode switch");
      return nullptr;
    } else {
      sources[0] = lineSources[0];
      sources[1] = lineSources[1];
    }
  }
  setE(leftNodeMap, "ChunkGainSelector", "All");
  const double gainLeft = getF(leftNodeMap, "ChunkGain");
  setE(rightNodeMap, "ChunkGainSelector", "All");
  const double gainRight = getF(rightNodeMap, "ChunkGain");
  // setGain() writes to two cameras, so a change can fall between the images of a pair. Gains of
  // 6.00 and 6.02 are rejected, while differences below 0.01 count as equal.
  if (std::fabs(gainLeft - gainRight) >= 0.01) {
    QZ_TL_LOG(kTag, LOG_LEVEL_DEBUG, "Image skipped, because gain of left and right images differs");
    return nullptr;
  }
  if (!samePixelFormat(kTag, left, right))
    return nullptr;
  const uint64_t timestamp = left.getTimestamp();
  // The timestamps are comparable only while PTP keeps the clocks aligned, and a gap is reported
  // without rejecting the pair.
  if (ptpEnable)
    warnTimestampGap(kTag, timestamp, right.getTimestamp());
  // The exposure chunk is in microseconds and the pair holds seconds: 5000 becomes 0.005.
  auto pair = newPair(timestamp, getF(leftNodeMap, "ChunkExposureTime") / 1000000.0, gainLeft, gamma);
  pair->lineSource = static_cast<uint32_t>(sources[1]) * 256u + static_cast<uint32_t>(sources[0]);
  const uint64_t statusLeft = static_cast<uint64_t>(getI(leftNodeMap, "ChunkLineStatusAll"));
  const uint64_t statusRight = static_cast<uint64_t>(getI(rightNodeMap, "ChunkLineStatusAll"));
  uint32_t status = static_cast<uint32_t>(((statusLeft >> 2) & 1u) | (((statusRight >> 2) & 1u) << 1) |
                                          ((statusLeft & 1u) << 2) | ((statusRight & 1u) << 3));
  const qzg::NodeMapPtr* maps[2] = {&leftNodeMap, &rightNodeMap};
  for (int line = 0; line < 2; ++line) {
    // An output that follows the exposure is reported as high for every image, whatever level the
    // status chunk sampled. For Timer1 the Counter2 chunk of the line's own camera decides. Both
    // cases can only set the bit, not clear it.
    if (sources[line] == 2) {
      status |= 1u << line;
    } else if (sources[line] == 3) {
      setE(*maps[line], "ChunkCounterSelector", "Counter2");
      if (getI(*maps[line], "ChunkCounterValue") == 1)
        status |= 1u << line;
    }
  }
  pair->lineStatusAll = status;

  if (!copyImages(kTag, *pair, left, right, colorMode ? monochromeOnly : true))
    return nullptr;
  return pair;
}

std::shared_ptr<RawImagePair> StereoCameraBAAce2GigE::grabLocked()
{
  int64_t d = -1, f = -1;
  if (!pairBuffers(d, f))
    return nullptr;
  if (!pairing::countersAgree(kTag, d, f, lastCounter)) {
    // A restart resets the counters and drops the pending buffers, which brings both cameras back
    // into step. The stream lock is already held here and is taken again inside, so it has to be
    // recursive.
    startStreaming();
    return nullptr;
  }

  // From here on the pair is used up, whatever the result; an exception
  // keeps both buffers pending.
  const qzg::Buffer* left = pendingLeft;
  const qzg::Buffer* right = pendingRight;
  pendingLeft = pendingRight = nullptr;
  // Puts the buffers back when convertPair() throws. A normal return, even with an empty result,
  // clears `keep` and leaves them used up.
  struct Restore
  {
    const qzg::Buffer*& l;
    const qzg::Buffer*& r;
    const qzg::Buffer* lv;
    const qzg::Buffer* rv;
    bool keep = true;
    ~Restore()
    {
      if (keep) {
        l = lv;
        r = rv;
      }
    }
  } restore{pendingLeft, pendingRight, left, right};
  std::shared_ptr<RawImagePair> pair = convertPair(*left, *right, d);
  restore.keep = false;
  return pair;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
