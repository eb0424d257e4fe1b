/*
 * Writes the feature sequences that join two cameras into one triggered pair. A selector such as
 * "LineSelector" decides which line, counter or gate the writes after it reach, so it must come
 * first and the order within a block matters. At run time, output lines change through
 * applyLineSource() and exposure series through programSequencer(). The code that
 * applyLineSource() leaves in "Counter3" is what pairLineStatus() and lineSourceField() unpack
 * again.
 */
#include <cameras/matrixvision/mv_camera_setup.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {
namespace mvpair {

int64_t getInt(const qzg::NodeMapPtr& camera, const char* name, bool igncache)
{
  return qzg::getInteger(camera, name, nullptr, nullptr, true, igncache);
}

namespace {

const char* const kOutputLines[3] = {"Line1", "Line2", "Line3"};
// The index is the two-bit source value of an output line, so the order is part of the
// configuration code and must not change.
const char* const kLineSources[4] = {"UserOutput0", "UserOutput1", "ExposureActive", "mvLogicGateOR1Output"};

void setEnum(const qzg::NodeMapPtr& camera, const char* name, const char* value)
{
  qzg::setEnum(camera, name, value, true);
}

} // namespace

void loadDefaultUserSet(const qzg::NodeMapPtr& camera)
{
  setEnum(camera, "UserSetSelector", "Default");
  qzg::callCommand(camera, "UserSetLoad", true);
}

void switchOffAutomatics(const qzg::NodeMapPtr& camera)
{
  setEnum(camera, "ExposureAuto", "Off");
  setEnum(camera, "GainAuto", "Off");
  setEnum(camera, "GainSelector", "AnalogAll");
}

void setUpOutputs(const qzg::NodeMapPtr& left)
{
  setEnum(left, "UserOutputSelector", "UserOutput0");
  qzg::setBoolean(left, "UserOutputValue", false, true);
  setEnum(left, "UserOutputSelector", "UserOutput1");
  qzg::setBoolean(left, "UserOutputValue", true, true);
  for (const char* line : kOutputLines) {
    setEnum(left, "LineSelector", line);
    qzg::setBoolean(left, "LineInverter", false, true);
    setEnum(left, "LineSource", "UserOutput0");
  }
  // "Line0" is not among the switchable outputs: it carries the exposure signal that triggers the
  // right camera.
  setEnum(left, "LineSelector", "Line0");
  qzg::setBoolean(left, "LineInverter", false, true);
  setEnum(left, "LineSource", "ExposureActive");
}

void setUpTriggerReceiver(const qzg::NodeMapPtr& right)
{
  setEnum(right, "LineSelector", "Line4");
  setEnum(right, "TriggerSelector", "FrameStart");
  setEnum(right, "TriggerSource", "Line4");
  setEnum(right, "TriggerActivation", "RisingEdge");
  qzg::setFloat(right, "TriggerDelay", 0.0, true);
  setEnum(right, "TriggerMode", "On");
  setEnum(right, "ExposureMode", "TriggerWidth");
}

void setUpFrameCounters(const qzg::NodeMapPtr& left, const qzg::NodeMapPtr& right)
{
  setEnum(left, "CounterSelector", "Counter1");
  setEnum(left, "CounterEventSource", "ExposureEnd");
  setEnum(left, "CounterResetSource", "AcquisitionStart");
  setEnum(left, "CounterTriggerSource", "AcquisitionStart");

  setEnum(right, "CounterSelector", "Counter1");
  setEnum(right, "CounterEventSource", "Line4");
  setEnum(right, "CounterEventActivation", "RisingEdge");
  setEnum(right, "CounterResetSource", "AcquisitionStart");
  setEnum(right, "CounterTriggerSource", "AcquisitionStart");

  int64_t vmin = 0;
  int64_t vmax = 0;
  // Only the maximum is wanted here. Both counters get the left camera's value, so that they wrap
  // at the same count and the frame numbers of the two cameras stay comparable.
  qzg::getInteger(left, "CounterDuration", &vmin, &vmax, true);
  qzg::setInteger(left, "CounterDuration", vmax, true);
  qzg::setInteger(right, "CounterDuration", vmax, true);
}

void setUpAlternateChain(const qzg::NodeMapPtr& left, float maxFrameRate)
{
  setEnum(left, "CounterSelector", "Counter2");
  setEnum(left, "CounterEventSource", "ExposureStart");
  setEnum(left, "CounterResetSource", "Counter2End");
  setEnum(left, "CounterTriggerSource", "Counter2End");
  qzg::setInteger(left, "CounterValue", 0, true);
  // Two exposure starts end the counter, which then resets itself, so its value alternates between
  // 0 and 1.
  qzg::setInteger(left, "CounterDuration", 2, true);

  setEnum(left, "TimerSelector", "Timer1");
  setEnum(left, "TimerTriggerSource", "Counter2End");
  qzg::setFloat(left, "TimerDelay", 0.0, true);
  // In microseconds: at 9 frames per second the period is 111111 and the timer runs about 105556.
  // It is over before the next exposure starts, so the AND gate lets only one exposure of two
  // through.
  const float duration = 1000000.0f / maxFrameRate * 0.95f;
  qzg::setFloat(left, "TimerDuration", duration, true);
  qzg::setFloat(left, "TimerValue", 0.0, true);

  setEnum(left, "mvLogicGateANDSelector", "mvLogicGateAND1");
  setEnum(left, "mvLogicGateANDSource1", "ExposureActive");
  setEnum(left, "mvLogicGateANDSource2", "Timer1Active");
  setEnum(left, "mvLogicGateORSelector", "mvLogicGateOR1");
  setEnum(left, "mvLogicGateORSource1", "mvLogicGateAND1Output");
  // The OR gate only passes the AND gate's output on; its other inputs are off so that nothing
  // else can raise it.
  setEnum(left, "mvLogicGateORSource2", "Off");
  setEnum(left, "mvLogicGateORSource3", "Off");
  setEnum(left, "mvLogicGateORSource4", "Off");
}

void setUpConfigurationCounter(const qzg::NodeMapPtr& left)
{
  setEnum(left, "CounterSelector", "Counter3");
  setEnum(left, "CounterEventSource", "Off");
  setEnum(left, "CounterResetSource", "Off");
  setEnum(left, "CounterTriggerSource", "Off");
  qzg::setInteger(left, "CounterValue", 0, true);
  // Leaves room for 255, the value that applyLineSource() writes while a line changes.
  qzg::setInteger(left, "CounterDuration", 256, true);
}

void setUpGamma(const qzg::NodeMapPtr& camera)
{
  qzg::setBoolean(camera, "mvGammaEnable", true, true);
  setEnum(camera, "mvGammaSelector", "mvUser");
  qzg::setFloat(camera, "Gamma", 0.5, true);
}

void setUpSequencer(const qzg::NodeMapPtr& left)
{
  // The sequencer's features are chosen in configuration mode, which is left again below.
  setEnum(left, "SequencerConfigurationMode", "On");
  const std::pair<const char*, bool> features[] = {
    {"CounterDuration", false}, {"mvImagePositionAndSize", false}, {"ExposureTime", true}, {"Gain", false}};
  for (const auto& f : features) {
    setEnum(left, "SequencerFeatureSelector", f.first);
    qzg::setBoolean(left, "SequencerFeatureEnable", f.second, true);
  }
  qzg::setInteger(left, "SequencerPathSelector", 0, true);
  setEnum(left, "SequencerConfigurationMode", "Off");
}

// Sources {0, 2, 3} give 3 * 16 + 2 * 4 + 0 = 56; the largest code is 63.
int lineSourceCode(const int sources[3]) { return sources[2] * 16 + sources[1] * 4 + sources[0]; }

uint32_t lineSourceField(int64_t code)
{
  const uint32_t t = static_cast<uint32_t>(code);
  // Code 56 holds 0, 2 and 3 from the lowest bits up, which gives 0 + 2 * 256 + 3 * 65536 =
  // 197120, or 0x030200.
  return (t & 3) + ((t >> 2) & 3) * 256 + ((t >> 4) & 3) * 65536;
}

uint32_t pairLineStatus(int64_t lineStatusAll, uint32_t mask, int64_t code, bool alternate)
{
  // Bit 0 belongs to "Line0", which is no output line of the pair; the shift moves "Line1" to bit
  // 0.
  uint32_t status = (static_cast<uint32_t>(lineStatusAll) >> 1) & mask;
  for (int i = 0; i < 3; ++i) {
    const int64_t c = (code >> (2 * i)) & 3;
    // With code 56 and all lines read as low, output 1 is set in every frame and output 2 only in
    // alternate ones: status 6 or 2. These bits are added after the mask and are not limited by
    // it.
    if (c == 2 || (c == 3 && alternate))
      status |= 1u << i;
  }
  return status;
}

bool applyLineSource(const qzg::NodeMapPtr& left, int sources[3], int line, int value)
{
  if (line < 0 || line > 2 || value == sources[line])
    return false;
  setEnum(left, "LineSelector", kOutputLines[line]);
  setEnum(left, "CounterSelector", "Counter3");
  // No valid code exceeds 63, so an image taken during the change can be told from one with a
  // settled configuration.
  qzg::setInteger(left, "CounterValue", 255, true);
  if (value >= 0 && value <= 3) {
    setEnum(left, "LineSource", kLineSources[value]);
    // Recorded only after the camera has accepted the source, so the code written below matches
    // the line.
    sources[line] = value;
  }
  qzg::setInteger(left, "CounterValue", lineSourceCode(sources), true);
  return true;
}

void programSequencer(const qzg::NodeMapPtr& left, int count, const float times[], bool restoreExposure)
{
  // The loop below writes each set's time into "ExposureTime" itself, so the current value has to
  // be read before it.
  double before = 0;
  if (restoreExposure)
    before = qzg::getFloat(left, "ExposureTime", nullptr, nullptr, true);
  setEnum(left, "SequencerMode", "Off");
  setEnum(left, "SequencerConfigurationMode", "On");
  const float single = 0.005f;
  if (count < 1) {
    count = 1;
    times = &single;
  }
  for (int i = 0; i < count; ++i) {
    qzg::setInteger(left, "SequencerSetSelector", i, true);
    qzg::setFloat(left, "ExposureTime", static_cast<float>(1000000.0f * times[i]), true);
    // The last set leads back to the first: three sets run 0, 1, 2, 0, and a single set follows
    // itself.
    qzg::setInteger(left, "SequencerSetNext", (i + 1) % count, true);
    setEnum(left, "SequencerTriggerSource", "ExposureEnd");
    // Stores the values written above in the selected set, so it must be the last step of each
    // round.
    qzg::callCommand(left, "SequencerSetSave", true);
  }
  // "SequencerMode" is still "Off" on return; the series does not run yet.
  setEnum(left, "SequencerConfigurationMode", "Off");
  if (restoreExposure)
    qzg::setFloat(left, "ExposureTime", before, true);
}

} // namespace mvpair
} // namespace qz_depth_engine
} // namespace GenTLCore
