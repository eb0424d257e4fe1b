// One simulated camera: its register space with the feature values, its
// description document, and the behaviour bound to feature names. Cameras
// live from GCInitLib to GCCloseLib, so values survive closing the device.
#pragma once

#include "frame_layout.h"
#include "register_layout.h"
#include "simcam_config.h"

#include <gentlcore/modules/port_url.h>

#include <GenTL/GenTL.h>

#include <cstdint>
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
  double GetFloat(const std::string& name);
  std::string GetString(const std::string& name);
  bool IsAcquiring();

  // The frames the current settings give, and the chunk values of a frame in
  // the layout's chunk order.
  FrameGeometry Geometry();
  std::vector<std::vector<uint64_t>> ChunkValues(uint64_t frame, uint64_t timestamp);

  // The camera's own clock in nanoseconds: the host's monotonic clock plus
  // the camera's clockOffset. "TimestampLatch" latches it.
  uint64_t ClockNow() const;

  // Called (outside the model's lock) after a command feature was executed.
  void SetCommandListener(std::function<void(const std::string&)> listener);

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
  FrameGeometry GeometryUnlocked() const;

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
  std::function<void(const std::string&)> m_commandListener;
};

// The cameras of the current configuration, made at GCInitLib.
void ResetCameras(const ProducerSpec& spec);
std::shared_ptr<CameraModel> FindCamera(const std::string& id);
void ClearCameras();

} // namespace simcam
