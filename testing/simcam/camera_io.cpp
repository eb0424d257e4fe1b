// The I/O of a simulated camera, bound to the feature names of the MATRIX
// VISION and the Basler ace 2 GigE cameras: counters that count exposure
// starts and ends (or the edges of "ExposureActive") or edges on the wired
// input line and end at their duration, a timer started by a counter's end,
// logic gates, output lines with their sources and inverters, input lines
// (a line in "LineMode" "Output" hears no pulse), a sequencer that cycles
// its sets' exposure times, software and line triggers, the timestamp latch,
// and the chunk values of every frame.
//
// One frame runs in this order: the trigger edge (counted when the pulse
// arrives), the counter values are latched for the chunk data, the exposure
// starts, the lines are sampled during the exposure, the exposure ends. So a
// counter of exposure ends carries the exposures before the frame, one of
// trigger edges the edges including the frame's own. The pairs rely on that
// point twice: the left count of ends plus one is the right count of
// triggers, and the alternate-exposure counter of starts reads 1 on the
// exposures its timer covers.
//
// A wired pulse is high while the sending camera exposes, low until its next
// exposure; the sender's output inverter and the receiver's input inverter
// each turn it over. The receiver starts a frame at the edge its
// "TriggerActivation" selects and, exposing for the trigger width, exposes
// while the line stays at the level that edge leads to.
#include "camera_model.h"

#include "call_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace simcam {
namespace {

std::string NumberText(double v)
{
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// Sources whose level follows the exposure, so that the line pulses with it.
bool Pulses(const std::string& source)
{
  return source == "ExposureActive" || source == "Timer1Active" || source == "mvLogicGateOR1Output";
}

} // namespace

int64_t CameraModel::EntryValue(const char* selector, const std::string& entry) const
{
  const PlacedFeature* p = m_layout.Find(selector);
  if (!p || p->spec.kind != FeatureKind::Enumeration)
    return -1;
  for (const EnumEntrySpec& e : p->spec.entries)
    if (e.name == entry)
      return e.value;
  return -1;
}

int64_t CameraModel::IntAt(const char* name, int64_t slot) const
{
  const PlacedFeature* p = m_layout.Find(name);
  if (!p || p->IsChunk() || p->spec.kind == FeatureKind::String || p->spec.kind == FeatureKind::Float ||
      p->spec.kind == FeatureKind::Register)
    return 0;
  const uint64_t s = slot < 0 || static_cast<uint64_t>(slot) >= p->slots ? Slot(*p) : static_cast<uint64_t>(slot);
  return ReadInt(*p, s);
}

void CameraModel::SetIntAt(const char* name, int64_t slot, int64_t value)
{
  const PlacedFeature* p = m_layout.Find(name);
  if (!p || p->IsChunk() || p->spec.kind == FeatureKind::String || p->spec.kind == FeatureKind::Float ||
      p->spec.kind == FeatureKind::Register)
    return;
  const uint64_t s = slot < 0 || static_cast<uint64_t>(slot) >= p->slots ? Slot(*p) : static_cast<uint64_t>(slot);
  WriteInt(*p, s, value);
}

double CameraModel::FloatAt(const char* name, int64_t slot) const
{
  const PlacedFeature* p = m_layout.Find(name);
  if (!p || p->IsChunk() || p->spec.kind != FeatureKind::Float)
    return 0;
  const uint64_t s = slot < 0 || static_cast<uint64_t>(slot) >= p->slots ? Slot(*p) : static_cast<uint64_t>(slot);
  double v = 0;
  std::memcpy(&v, &m_memory[p->address + s * p->slotSize], sizeof v);
  return v;
}

std::string CameraModel::EntryAt(const char* name, int64_t slot) const
{
  const PlacedFeature* p = m_layout.Find(name);
  if (!p || p->spec.kind != FeatureKind::Enumeration)
    return std::string();
  const int64_t value = IntAt(name, slot);
  for (const EnumEntrySpec& e : p->spec.entries)
    if (e.value == value)
      return e.name;
  return std::string();
}

std::vector<int64_t> CameraModel::CounterValues() const
{
  const PlacedFeature* p = m_layout.Find("CounterValue");
  std::vector<int64_t> values;
  for (uint64_t s = 0; p && s < p->slots; ++s)
    values.push_back(ReadInt(*p, s));
  return values;
}

bool CameraModel::EdgeActivates(const std::string& activation, bool rising)
{
  if (activation.empty())
    return rising;
  return activation == "AnyEdge" || activation == (rising ? "RisingEdge" : "FallingEdge");
}

void CameraModel::CountEdge(const std::string& signal, bool rising)
{
  const PlacedFeature* selector = m_layout.Find("CounterSelector");
  if (!selector || !m_layout.Find("CounterValue"))
    return;
  std::vector<std::string> ended;
  for (const EnumEntrySpec& counter : selector->spec.entries) {
    const std::string source = EntryAt("CounterEventSource", counter.value);
    const std::string activation = EntryAt("CounterEventActivation", counter.value);
    const bool edge = EdgeActivates(activation, rising);
    const bool counts = (signal == "ExposureActive" && source == (rising ? "ExposureStart" : "ExposureEnd")) ||
                        (source == signal && edge);
    if (!counts)
      continue;
    int64_t value = IntAt("CounterValue", counter.value) + 1;
    const int64_t duration = IntAt("CounterDuration", counter.value);
    if (duration > 0 && value >= duration) {
      ended.push_back(counter.name + "End");
      if (EntryAt("CounterResetSource", counter.value) == counter.name + "End")
        value = 0;
    }
    SetIntAt("CounterValue", counter.value, value);
  }
  for (const std::string& end : ended)
    if (EntryAt("TimerTriggerSource", -1) == end && FloatAt("TimerDuration", -1) > 0)
      m_timerActive = true;
}

bool CameraModel::HearsPulses(const std::string& line) const
{
  const int64_t slot = EntryValue("LineSelector", line);
  return !m_layout.Find("LineMode") || (slot >= 0 && EntryAt("LineMode", slot) == "Input");
}

bool CameraModel::LineLevel(const std::string& source, bool timerActive) const
{
  if (source.compare(0, 10, "UserOutput") == 0)
    return IntAt("UserOutputValue", EntryValue("UserOutputSelector", source)) != 0;
  if (source == "ExposureActive")
    return true;
  if (source == "Timer1Active")
    return timerActive;
  if (source == "mvLogicGateAND1Output")
    return LineLevel(EntryAt("mvLogicGateANDSource1", -1), timerActive) &&
           LineLevel(EntryAt("mvLogicGateANDSource2", -1), timerActive);
  if (source == "mvLogicGateOR1Output") {
    const char* inputs[] = {"mvLogicGateORSource1", "mvLogicGateORSource2", "mvLogicGateORSource3",
                            "mvLogicGateORSource4"};
    for (const char* input : inputs)
      if (LineLevel(EntryAt(input, -1), timerActive))
        return true;
  }
  return false;
}

CameraModel::FrameIo CameraModel::RunFrameIo(const Trigger* trigger, double& pulseUs, bool& pulseInverted)
{
  FrameIo io;
  pulseUs = 0;
  pulseInverted = false;
  if (!m_ioModel)
    return io;
  io.known = true;

  // The sequencer starts at its start set and follows each set's next one.
  const bool sequencing = CurrentEntry("SequencerMode") == "On" && CurrentEntry("SequencerConfigurationMode") != "On";
  if (sequencing && !m_sequencerRunning)
    m_sequencerSet = CurrentInt("SequencerSetStart");
  m_sequencerRunning = sequencing;
  const SequencerSet* set = nullptr;
  if (sequencing && IntAt("SequencerFeatureEnable", EntryValue("SequencerFeatureSelector", "ExposureTime")) != 0) {
    auto it = m_sequencerSets.find(m_sequencerSet);
    if (it != m_sequencerSets.end())
      set = &it->second;
  }
  io.exposureUs = set ? set->exposureUs : FloatAt("ExposureTime", -1);
  if (trigger && trigger->pulseUs > 0 && CurrentEntry("ExposureMode") == "TriggerWidth")
    io.exposureUs = trigger->pulseUs;

  io.counters = trigger && !trigger->counters.empty() ? trigger->counters : CounterValues();
  m_timerActive = false;
  CountEdge("ExposureActive", true);

  const PlacedFeature* lines = m_layout.Find("LineSelector");
  for (size_t i = 0; lines && i < lines->spec.entries.size(); ++i) {
    const EnumEntrySpec& line = lines->spec.entries[i];
    if (line.name.compare(0, 4, "Line") != 0)
      continue;
    // The MATRIX VISION cameras' inputs are their lines from "Line4" on;
    // an ace 2 line is what its "LineMode" says.
    const std::string mode = EntryAt("LineMode", line.value);
    const bool input = mode.empty() ? std::atoi(line.name.c_str() + 4) >= 4 : mode == "Input";
    bool level = false;
    if (input) {
      level = line.name == m_wiredInput && trigger && trigger->pulseUs > 0;
    } else {
      const std::string source = EntryAt("LineSource", line.value);
      const bool active = LineLevel(source, m_timerActive);
      const bool inverted = IntAt("LineInverter", line.value) != 0;
      level = active != inverted;
      if (line.name == m_wiredOutput && active && Pulses(source)) {
        pulseUs = io.exposureUs;
        pulseInverted = inverted;
      }
    }
    // "LineStatusAll" has one bit per line in the selector's order.
    if (level && i < 32)
      io.lineStatus |= 1u << i;
  }

  CountEdge("ExposureActive", false);
  if (set && set->advancesAtExposureEnd)
    m_sequencerSet = set->next;
  return io;
}

void CameraModel::OnPulse(double widthUs, double periodUs, bool inverted)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!HearsPulses(m_wiredInput))
    return;
  // The line as the camera sees it: the pulse's first edge rises unless one
  // inverter turned it over; the level after it lasts the pulse's width,
  // the one after the second edge until the next pulse.
  const int64_t slot = EntryValue("LineSelector", m_wiredInput);
  const bool firstRises = inverted == (IntAt("LineInverter", slot) != 0);
  const double gapUs = std::max(0.0, periodUs - widthUs);
  const bool triggered =
    m_acquiring && CurrentEntry("TriggerMode") == "On" && CurrentEntry("TriggerSource") == m_wiredInput;
  const std::string activation = CurrentEntry("TriggerActivation");
  for (int edge = 0; edge < 2; ++edge) {
    const bool rising = firstRises == (edge == 0);
    CountEdge(m_wiredInput, rising);
    if (!triggered || !EdgeActivates(activation, rising))
      continue;
    Trigger t;
    t.pulseUs = edge == 0 ? widthUs : gapUs;
    t.counters = CounterValues();
    m_triggers.push_back(t);
  }
  // A camera that cannot keep up loses the oldest triggers.
  while (m_triggers.size() > 16)
    m_triggers.pop_front();
}

bool CameraModel::Triggered()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return (m_ioModel || m_spec.triggerRate > 0) && CurrentEntry("TriggerMode") == "On";
}

bool CameraModel::HasTrigger()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_triggers.empty();
}

bool CameraModel::TakeTrigger(Trigger& trigger)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_triggers.empty())
    return false;
  trigger = m_triggers.front();
  m_triggers.pop_front();
  return true;
}

std::vector<std::vector<uint64_t>> CameraModel::ExposeFrame(uint64_t frame, uint64_t timestamp,
                                                            const Trigger* trigger)
{
  double pulseUs = 0;
  bool pulseInverted = false;
  double periodUs = 0;
  std::vector<std::vector<uint64_t>> values;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    FrameIo io = RunFrameIo(trigger, pulseUs, pulseInverted);
    // A camera on an outside trigger exposes as long as its trigger says.
    if (!io.known && trigger && trigger->pulseUs > 0) {
      io.exposureKnown = true;
      io.exposureUs = trigger->pulseUs;
    }
    values = ChunkValuesUnlocked(frame, timestamp, io);
    periodUs = static_cast<double>(FramePeriodNsUnlocked()) / 1000.0;
  }
  if (pulseUs > 0)
    for (const std::shared_ptr<CameraModel>& wired : CamerasWiredTo(m_spec.id))
      wired->OnPulse(pulseUs, periodUs, pulseInverted);
  return values;
}

void CameraModel::RunIoCommand(const std::string& name)
{
  Count("command:" + name);
  // By camera too, and the order of the starts: "AcquisitionStart#<n>:<camera>"
  // for the n-th start since the counts were reset.
  Count("command:" + m_spec.id + ":" + name);
  if (name == "AcquisitionStart")
    Count("AcquisitionStart#" + std::to_string(GetCount("command:AcquisitionStart")) + ":" + m_spec.id);
  if (name == "AcquisitionStart" || name == "AcquisitionStop") {
    // The MATRIX VISION counters reset at "AcquisitionStart", the ace 2
    // counters at the selected edge of "AcquisitionActive": it rises at the
    // start and falls at the stop.
    const bool start = name == "AcquisitionStart";
    const PlacedFeature* selector = m_layout.Find("CounterSelector");
    for (size_t i = 0; selector && i < selector->spec.entries.size(); ++i) {
      const int64_t counter = selector->spec.entries[i].value;
      const std::string reset = EntryAt("CounterResetSource", counter);
      const bool falling = EntryAt("CounterResetActivation", counter) == "FallingEdge";
      if ((start && reset == "AcquisitionStart") || (reset == "AcquisitionActive" && falling != start))
        SetIntAt("CounterValue", counter, 0);
    }
    if (start)
      m_sequencerRunning = false;
  } else if (name == "CounterReset") {
    SetIntAt("CounterValue", -1, 0);
  } else if (name == "TimestampLatch") {
    if (m_spec.latchDelayMs)
      std::this_thread::sleep_for(std::chrono::milliseconds(m_spec.latchDelayMs));
    const int64_t now = static_cast<int64_t>(ClockNow());
    SetIntAt("TimestampLatchValue", 0, now);
    SetIntAt("Timestamp", 0, now);
  } else if (name == "SequencerSetSave") {
    SequencerSet set;
    set.exposureUs = FloatAt("ExposureTime", -1);
    set.next = CurrentInt("SequencerSetNext");
    set.advancesAtExposureEnd = CurrentEntry("SequencerTriggerSource") == "ExposureEnd";
    const int64_t index = CurrentInt("SequencerSetSelector");
    m_sequencerSets[index] = set;
    Count("sequencer:" + std::to_string(index) + ":" + NumberText(set.exposureUs) + ":" + std::to_string(set.next));
  } else if (name == "TriggerSoftware") {
    if (m_acquiring && CurrentEntry("TriggerMode") == "On" && CurrentEntry("TriggerSource") == "Software")
      m_triggers.push_back(Trigger());
  }
}

void CameraModel::CountWrite(const PlacedFeature& p)
{
  std::string text;
  switch (p.spec.kind) {
  case FeatureKind::Integer:
  case FeatureKind::Boolean: text = std::to_string(ReadInt(p, Slot(p))); break;
  case FeatureKind::Enumeration: text = CurrentEntry(p.spec.name.c_str()); break;
  case FeatureKind::Float: text = NumberText(FloatAt(p.spec.name.c_str(), -1)); break;
  default: return;
  }
  Count("set:" + p.spec.name + "=" + text);
}

uint32_t CameraModel::LineStatusOfSources(uint64_t frame) const
{
  // A camera without the I/O model drives its lines from their sources
  // alone: high while its exposure is active, for every second exposure,
  // constantly or by a user output.
  const PlacedFeature* lines = m_layout.Find("LineSelector");
  if (!lines || !m_layout.Find("LineSource"))
    return static_cast<uint32_t>(CurrentInt("LineStatusAll"));
  uint32_t status = 0;
  for (size_t i = 0; i < lines->spec.entries.size() && i < 32; ++i) {
    const std::string source = EntryAt("LineSource", lines->spec.entries[i].value);
    const bool level = source == "High" || source == "ExposureActive" ||
                       (source == "ExposureAlternateActive" && frame % 2 == 0) ||
                       (source.compare(0, 10, "UserOutput") == 0 && LineLevel(source, false));
    if (level)
      status |= 1u << i;
  }
  return status;
}

std::vector<std::vector<uint64_t>> CameraModel::ChunkValuesUnlocked(uint64_t frame, uint64_t timestamp,
                                                                    const FrameIo& io)
{
  std::vector<std::vector<uint64_t>> values;
  for (const auto& chunk : m_layout.Chunks()) {
    if (!ChunkSent(chunk.first))
      continue;
    std::vector<uint64_t> v(chunk.second / 8, 0);
    for (const PlacedFeature& p : m_layout.Features()) {
      if (p.spec.chunkId != chunk.first)
        continue;
      // "Chunk<X>" carries the frame's own values or the camera's feature X;
      // a selected chunk value X at the same entry of X's selector.
      const std::string& name = p.spec.name;
      const std::string source = name.compare(0, 5, "Chunk") == 0 ? name.substr(5) : name;
      const PlacedFeature* s = m_layout.Find(source);
      for (uint64_t slot = 0; slot < p.slots; ++slot) {
        const int64_t sourceSlot = p.selector ? static_cast<int64_t>(slot) : -1;
        double number = 0;
        if (source == "Timestamp") {
          number = static_cast<double>(timestamp);
        } else if (source == "FrameID") {
          number = static_cast<double>(frame);
        } else if (source == "CounterValue" && io.known) {
          number = static_cast<double>(slot < io.counters.size() ? io.counters[slot] : 0);
          if (slot == 0)
            number += static_cast<double>(m_spec.counterOffset);
        } else if (source == "LineStatusAll" && io.known) {
          number = io.lineStatus;
        } else if (source == "LineStatusAll") {
          number = LineStatusOfSources(frame);
        } else if (source == "ExposureTime" && (io.known || io.exposureKnown)) {
          number = io.exposureUs;
        } else if (s && !s->IsChunk() && s->spec.kind == FeatureKind::Float) {
          number = FloatAt(source.c_str(), sourceSlot);
        } else if (s && !s->IsChunk() && s->spec.kind != FeatureKind::String) {
          number = static_cast<double>(IntAt(source.c_str(), sourceSlot));
        }
        if (source == "Gain")
          number += m_spec.gainOffset;
        uint64_t value = 0;
        if (p.spec.kind == FeatureKind::Float) {
          std::memcpy(&value, &number, sizeof value);
        } else if (source == "Timestamp") {
          value = timestamp;
        } else {
          value = static_cast<uint64_t>(static_cast<int64_t>(number));
        }
        v[(p.address + slot * p.slotSize) / 8] = value;
      }
      // Without the I/O model the counters follow the frame number.
      if (name == "ChunkCounterValue" && !io.known)
        CounterChunk(p, frame, v);
    }
    values.push_back(v);
  }
  return values;
}

} // namespace simcam
