// What the simulated camera producer offers, read from the file that the
// environment variable QZ_SIMCAM_CONFIG names (at every GCInitLib).
//
// The file holds sections of "key = value" lines; "#" starts a comment line.
//   [producer]            the producer: tltype (GEV, U3V, ...; default GEV),
//                         vendor, model, version, displayName, and injected
//                         failures of exported functions:
//                           fault = <function> <code> [after=N] [times=N] [stale]
//                         (calls after+1 .. after+times of that function since
//                         GCInitLib fail with the code; "stale" first closes the
//                         interface handle the call was given)
//   [interface <ID>]      an interface: displayName, tltype (the interface's
//                         own transport-layer type; default: the producer's),
//                         linkSpeed (bytes/s its cameras' streams share, see
//                         link_model.h)
//   [camera <ID>]         a camera: interface (default: the first one), vendor,
//                         model, serial, version, userName, displayName,
//                         manufacturerInfo, status (readwrite, busy, noaccess),
//                         timestampFrequency, xml (plain or zip), xmlName, url
//                         (a URL in place of the usual "local:" one, with
//                         {name}, {address} and {length} filled in; "none" for
//                         no URL), features (the feature sets it starts from,
//                         default "standard"), feature = <spec> (one more feature
//                         or one in place of a set's, see camera_features.h),
//                         value.<feature> = <text> (a start value),
//                         refuseAccess = <flag> <code> (IFOpenDevice with that
//                         access flag fails), shortRead = <feature> <bytes>,
//                         refuseWrite = <feature>, without = <feature> ...
//                         (features of the sets it lacks); its files (see
//                         file keys below) and its data stream (stream keys)
//   file keys of a camera: file.<name> = <text> (the start content of a file
//                         of FileSelector; "\n" in it is a line break), fileBytes.<name> = <n> (n bytes
//                         counting up), fileFault = lieSize <n> (FileSize
//                         reports n), writeLimit <n> (a file takes at most n
//                         bytes per opening), failRead <k> (the k-th read of an
//                         opening fails and reports a huge result), endless
//                         (reads deliver whole blocks for ever)
//   stream keys of a camera: streams (0 or 1, default 1), payload (image,
//                         chunk, chunkonly or multipart), parts (multipart:
//                         <format>[:<width>x<height>] ...), definesPayloadSize
//                         (0 or 1, default 1), bufAnnounceMin, frameInterval
//                         (ms between frames, default 2, fractions allowed; a
//                         camera with "AcquisitionFrameRate" runs no faster,
//                         paced by its rate, see CameraModel::FramePeriodNs),
//                         timestampStart and timestampStep (ticks; without a
//                         step the timestamps are the camera's time since its
//                         acquisition start), timestampNs (0: the buffers
//                         report no nanoseconds), incompleteEvery (every n-th
//                         frame arrives incomplete)
//   wiring keys of a camera (the camera pairs' simulation): clock (frame: the
//                         timestamps above; host: the camera clock of
//                         ClockNow, which TimestampLatch latches too),
//                         clockOffset (ns added to the host's monotonic
//                         clock), timestampSkew (ns added to the buffers'
//                         timestamps only), counterOffset (added to the frame
//                         number in ChunkCounterValue)
//                         triggeredBy = <ID> (input "Line4" of a MATRIX
//                         VISION camera is wired to output "Line0" of that
//                         camera, input "Line2" of a Basler ace 2 GigE camera
//                         to output "Line2"), dropFrames = <n> ... (those
//                         frames of its stream are exposed but never
//                         delivered), gainOffset = <dB> (added to the chunk
//                         gain), latchDelay = <ms> (TimestampLatch takes that
//                         long), writeDelay = <feature> <ms> (a write of that
//                         feature returns that long after it took effect),
//                         packetSize = <bytes> (the "GevSCPSPacketSize" the
//                         camera settles on as its stream sends its first
//                         frame, counted as "packetSizeSettled:<ID>"),
//                         packetSizeFrame = <n> (settles it as the stream
//                         sends frame n instead, n >= 1),
//                         triggerRate = <Hz> ("Line1" hears an outside
//                         trigger source pulsing at that rate, shared by all
//                         cameras of that rate, see camera_trigger_line.cpp),
//                         triggerWidth, triggerLatency, triggerJitter (us:
//                         the pulse's width, the delay of its edges at this
//                         camera and up to that much more, pulse by pulse),
//                         readout (us a frame keeps the camera busy after
//                         its exposure; triggers then are dropped and
//                         counted as "triggerDropped:<ID>")
// Any section may say "only = <file name> ..." to count only for the copies of
// the producer with those file names, so that two copies can differ.
// Without a file: one interface "simif0" with one camera "simcam0".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace simcam {

struct FaultSpec
{
  std::string function;
  int32_t code = 0;
  uint64_t after = 0;
  uint64_t times = UINT64_MAX;
  bool stale = false;
};

struct InterfaceSpec
{
  std::string id;
  std::string displayName;
  std::string tlType; // the producer's type once parsed
  uint64_t linkSpeed = 0; // bytes per second its cameras share; 0: unlimited
};

struct CameraSpec
{
  std::string id;
  std::string interfaceId;
  std::string vendor = "SimCam";
  std::string model = "SimCam Model";
  std::string serial;
  std::string version = "1.0";
  std::string userName;
  std::string displayName;
  std::string manufacturerInfo = "simulated";
  std::string status = "readwrite";
  uint64_t timestampFrequency = 1000000000ull;
  bool zipped = false;
  std::string xmlName;
  std::string url;
  std::vector<std::string> featureSets{"standard"};
  std::vector<std::string> features;
  std::map<std::string, std::string> values;
  std::map<int32_t, int32_t> refusedAccess; // access flag -> code
  std::map<std::string, uint64_t> shortReads;
  std::vector<std::string> refusedWrites;
  std::vector<std::string> without;
  std::map<std::string, std::string> files;
  std::map<std::string, uint64_t> fileFaults; // lieSize, writeLimit, failRead, endless

  std::string tlType = "GEV"; // its interface's
  int streams = 1;
  std::string payload = "image";
  std::vector<std::string> parts{"Mono8", "Confidence8"};
  bool definesPayloadSize = true;
  uint64_t bufAnnounceMin = 1;
  double frameIntervalMs = 2;
  uint64_t timestampStart = 0;
  uint64_t timestampStep = 0; // 0: the time since the acquisition start
  bool timestampNs = true;
  uint64_t incompleteEvery = 0;

  bool hostClock = false;
  int64_t clockOffset = 0;
  int64_t timestampSkew = 0;
  int64_t counterOffset = 0;
  std::string triggeredBy;
  std::vector<uint64_t> dropFrames;
  double gainOffset = 0;
  uint32_t latchDelayMs = 0;
  int64_t packetSize = 0; // 0: the packet size stays as written
  uint64_t packetSizeFrame = 1; // the frame whose sending settles packetSize
  double triggerRate = 0; // Hz of the outside trigger on "Line1"; 0: none
  double triggerWidthUs = 1000;
  double triggerLatencyUs = 0;
  double triggerJitterUs = 0;
  double readoutUs = 0;
  std::map<std::string, uint32_t> writeDelaysMs;
};

struct ProducerSpec
{
  std::string tlType = "GEV";
  std::string vendor = "SimCam";
  std::string model = "SimCam Producer";
  std::string version = "1.0";
  std::string displayName;
  std::vector<FaultSpec> faults;
  std::vector<InterfaceSpec> interfaces;
  std::vector<CameraSpec> cameras;

  const CameraSpec* FindCamera(const std::string& id) const;
};

// Parses a configuration text for the copy named `copyName` (the producer's
// file name without folder); std::runtime_error with the line for bad input.
ProducerSpec ParseConfig(const std::string& text, const std::string& copyName);
// The configuration of this copy: the file of QZ_SIMCAM_CONFIG, or the default.
ProducerSpec LoadConfig();
// The current configuration (the one read by the last GCInitLib).
std::shared_ptr<const ProducerSpec> CurrentConfig();
void SetCurrentConfig(const ProducerSpec& spec);
// This copy's file name without folder.
std::string CopyName();

// Splits a line at blanks; double quotes keep blanks inside a word.
std::vector<std::string> SplitWords(const std::string& line);

} // namespace simcam
