// One simulated camera: its register space with the feature values, its
// description document, and the behaviour bound to feature names. Cameras
// live from GCInitLib to GCCloseLib, so values survive closing the device.
#pragma once

#include "frame_layout.h"
#include "register_layout.h"
#include "simcam_config.h"

#include <gentlcore/modules/port_url.h>

#include <GenTL/GenTL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace simcam {

class CameraModel
{
public:
  // std::runtime_error for a malformed feature description.
  explicit CameraModel(const CameraSpec& spec);
  CameraModel(const CameraModel&) = delete;
  CameraModel& operator=(const CameraModel&) = delete;

  const CameraSpec& Spec() const { return m_spec; }

  // The port of the remote device: features from address 0, the description
  // document at kDocumentAddress. Failures are recorded as the last error.
  GenTL::GC_ERROR Read(uint64_t address, void* buffer, size_t* size);
  GenTL::GC_ERROR Write(uint64_t address, const void* buffer, size_t* size);
  std::vector<GenTLCore::PortURLEntry> Manifest() const;
  const std::string& Document() const { return m_document; }
  const std::string& DeviceXml() const { return m_xml; }

  // Typed access for the producer's own code (no port checks); the slot is
  // the selector's current one. False (or 0) for an unknown feature.
  bool Has(const std::string& name) const;
  int64_t GetInt(const std::string& name);
  bool SetInt(const std::string& name, int64_t value);
  std::string GetString(const std::string& name);
  bool IsAcquiring();

  // The frames the current settings give.
  FrameGeometry Geometry();

  // Nanoseconds from one frame of the free-running camera to the next: its
  // frameInterval, and for a camera with "AcquisitionFrameRate" no less than
  // the period of that rate (while "AcquisitionFrameRateEnable", where the
  // camera has it, is on), of its exposure time and of its payload at its
  // link throughput limit (while "DeviceLinkThroughputLimitMode" is "On").
  // "ResultingFrameRate" reports the rate of this period.
  uint64_t FramePeriodNs();

  // A frame start that a camera in trigger mode waits for: a software
  // trigger, or a pulse on its input line from a wired camera, whose width
  // is the exposure time when the camera exposes for the trigger width.
  struct Trigger
  {
    double pulseUs = 0; // 0: a software trigger
    std::vector<int64_t> counters; // the counter values latched at the edge
  };
  // TriggerMode is On (cameras with the I/O model only): frames start at
  // triggers instead of running free.
  bool Triggered();
  bool HasTrigger();
  bool TakeTrigger(Trigger& trigger);
  // Exposes frame `frame` (of `trigger`, or free-running when null): counts
  // the frame's counter events, runs the sequencer, sends the pulses of its
  // wired output line ("Line0" of a MATRIX VISION camera, "Line2" of an ace
  // 2 GigE camera) to the cameras wired to it (triggeredBy), and gives the
  // chunk values of the frame in the layout's chunk order: the values of the
  // chunks it sends (see Geometry).
  std::vector<std::vector<uint64_t>> ExposeFrame(uint64_t frame, uint64_t timestamp, const Trigger* trigger);

  // A camera whose "Line1" is wired to an outside trigger source
  // (camera_trigger_line.cpp) and that waits for it: TriggerMode "On" with
  // TriggerSource "Line1".
  bool HearsOutsideTrigger();
  struct OutsideStart
  {
    uint64_t startNs = 0; // on the host's monotonic clock
    double exposureUs = 0;
    uint64_t minPeriodNs = 0; // from an enabled "AcquisitionFrameRate"
    uint64_t readoutNs = 0; // busy after the exposure
  };
  // The first edge of the source at or after `fromNs` (host monotonic), and
  // the frame the camera starts at edge `edge`: false when its activation
  // ignores that edge.
  uint64_t FirstOutsideEdge(uint64_t fromNs) const;
  bool OutsideFrame(uint64_t edge, OutsideStart& out);

  // The camera's own clock in nanoseconds: the host's monotonic clock plus
  // the camera's clockOffset. "TimestampLatch" latches it. A camera of the
  // wired pairs with "PtpEnable" on is a PTP slave of the host's master:
  // its clock is the shared one (no offset) and "PtpStatus" reads "Slave".
  uint64_t ClockNow() const;
  // The camera's clock at that time of the host's monotonic clock.
  uint64_t ClockAt(uint64_t hostNs) const;

private:
  uint64_t Slot(const PlacedFeature& p) const;
  int64_t ReadInt(const PlacedFeature& p, uint64_t slot) const;
  void WriteInt(const PlacedFeature& p, uint64_t slot, int64_t value);
  void WriteFloat(const PlacedFeature& p, uint64_t slot, double value);
  void WriteText(const PlacedFeature& p, uint64_t slot, const std::string& value);
  void SetStartValue(const PlacedFeature& p, const std::string& text);
  void Reset();
  void Refresh(const PlacedFeature& p);
  std::string Expand(const std::string& text) const;
  int64_t CurrentInt(const char* name) const;
  // The value that sets the frames sent: CurrentInt, or that of the combined
  // image component on a camera with components.
  int64_t SentInt(const char* name) const;
  // The symbolic name of an enumeration's current entry, and setting one.
  std::string CurrentEntry(const char* name) const;
  void SetEntry(const char* name, const std::string& entry);
  // Carries out the operation the file access features select.
  void RunFileOperation();
  void CounterChunk(const PlacedFeature& p, uint64_t frame, std::vector<uint64_t>& values) const;

  // The camera's I/O (camera_io.cpp): counters, timer, logic gates, lines,
  // sequencer and the commands that act on them.
  struct FrameIo
  {
    bool known = false;
    bool exposureKnown = false; // exposureUs holds without the I/O model
    double exposureUs = 0;
    uint32_t lineStatus = 0;
    std::vector<int64_t> counters; // latched, by counter slot
  };
  void RunIoCommand(const std::string& name);
  FrameIo RunFrameIo(const Trigger* trigger, double& pulseUs, bool& pulseInverted);
  // Counts an edge of "ExposureActive" or of an input line.
  void CountEdge(const std::string& signal, bool rising);
  // Whether an edge (rising or falling) passes the entry of an activation
  // feature (TriggerActivation, CounterEventActivation). A camera without
  // the feature answers "" and acts on the rising edge, the standard
  // feature's default.
  static bool EdgeActivates(const std::string& activation, bool rising);
  bool HearsPulses(const std::string& line) const;
  std::vector<int64_t> CounterValues() const;
  bool LineLevel(const std::string& source, bool timerActive) const;
  // A pulse of the wired camera: high for widthUs of each periodUs, turned
  // over by the sender's inverter when `inverted`.
  void OnPulse(double widthUs, double periodUs, bool inverted);
  int64_t EntryValue(const char* selector, const std::string& entry) const;
  int64_t IntAt(const char* name, int64_t slot) const;
  void SetIntAt(const char* name, int64_t slot, int64_t value);
  double FloatAt(const char* name, int64_t slot) const;
  std::string EntryAt(const char* name, int64_t slot) const;
  std::vector<std::vector<uint64_t>> ChunkValuesUnlocked(uint64_t frame, uint64_t timestamp, const FrameIo& io);
  void CountWrite(const PlacedFeature& p);
  FrameGeometry GeometryUnlocked() const;
  uint64_t FramePeriodNsUnlocked() const;
  // A chunk is sent unless each of its features is an entry of
  // "ChunkSelector" whose "ChunkEnable" is off.
  bool ChunkSent(uint32_t id) const;
  uint32_t LineStatusOfSources(uint64_t frame) const;
  uint64_t OutsideEdgeNs(uint64_t edge) const;

  CameraSpec m_spec;
  RegisterLayout m_layout;
  std::string m_xml;
  std::string m_document; // the XML, or the zip archive holding it
  std::string m_documentName;
  std::mutex m_mutex;
  std::vector<uint8_t> m_memory;
  bool m_acquiring = false;
  std::map<std::string, std::string> m_files; // by FileSelector entry
  std::map<std::string, std::string> m_openModes;
  uint64_t m_readsSinceOpen = 0;
  uint64_t m_writtenSinceOpen = 0;

  struct SequencerSet
  {
    double exposureUs = 0;
    int64_t next = 0;
    bool advancesAtExposureEnd = false;
  };
  std::deque<Trigger> m_triggers;
  std::map<int64_t, SequencerSet> m_sequencerSets;
  bool m_sequencerRunning = false;
  bool m_timerActive = false;
  // The cameras of the MATRIX VISION and ace 2 GigE feature sets run the I/O
  // model; the line a wired camera's pulse leaves and the one it arrives on.
  bool m_ioModel = false;
  std::atomic<bool> m_ptpSlave{false};
  void UpdatePtp();
  std::string m_wiredOutput;
  std::string m_wiredInput;
  int64_t m_sequencerSet = 0;
};

// The cameras of the current configuration, made at GCInitLib.
void ResetCameras(const ProducerSpec& spec);
std::shared_ptr<CameraModel> FindCamera(const std::string& id);
// The cameras whose input line is wired to camera `id` (triggeredBy).
std::vector<std::shared_ptr<CameraModel>> CamerasWiredTo(const std::string& id);
void ClearCameras();

} // namespace simcam
