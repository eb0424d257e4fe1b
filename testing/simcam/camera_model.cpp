/*
 * Simulates a camera as a block of register memory laid out from a feature list, with a
 * description document readable at a high address range. Read recomputes derived registers before
 * it copies, while Write stores the bytes first and then runs the commands they trigger, such as
 * start, reset or a file operation. The public accessors take m_mutex, and the helpers beneath
 * them, including those ending in Unlocked, expect it to be held already. Frame geometry, frame
 * period and clock are worked out from the current register values, so a write takes effect on the
 * next query. A registry at the end, under its own mutex, hands out cameras by id as shared
 * pointers.
 */
#include "camera_model.h"

#include "call_log.h"
#include "zip_archive.h"

#include <gentlcore/os/tls_control.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

namespace simcam {
namespace {

using GenTL::GC_ERROR;

int64_t ParseInteger(const FeatureSpec& f, const std::string& text)
{
  // Empty text means zero. Other text that is no number makes std::stoll throw, which
  // SetStartValue turns into a runtime_error naming the feature.
  if (text.empty())
    return 0;
  if (f.representation == "IPV4Address" && std::count(text.begin(), text.end(), '.') == 3) {
    int64_t v = 0;
    size_t begin = 0;
    for (int i = 0; i < 4; ++i) {
      const size_t end = text.find('.', begin);
      v = (v << 8) | (std::stoll(text.substr(begin, end - begin)) & 0xff);
      begin = end + 1;
    }
    return v;
  }
  // Base 0 lets the prefix choose the base, so "0x10" reads as 16 and "010" as octal 8.
  return std::stoll(text, nullptr, 0);
}

std::string Replace(std::string text, const std::string& key, const std::string& value)
{
  // The search goes on after the inserted value, so a value that contains its own key does not
  // make the loop run forever.
  for (size_t pos = text.find(key); pos != std::string::npos; pos = text.find(key, pos + value.size()))
    text.replace(pos, key.size(), value);
  return text;
}

std::string HexText(uint64_t v)
{
  // A 64-bit value needs at most 16 hex digits plus the terminator, so 20 bytes are enough.
  char buffer[20];
  std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(v));
  return buffer;
}

} // namespace

CameraModel::CameraModel(const CameraSpec& spec)
  : m_spec(spec), m_layout(CollectFeatures(spec.featureSets, spec.features, spec.without)), m_files(spec.files)
{
  m_xml = MakeDeviceXml(m_layout, m_spec.vendor, m_spec.model, m_spec.tlType == "GEV");
  // Part names are checked here because GeometryUnlocked looks them up again for each geometry and
  // has no way to report an unknown one. Text after a colon is the size and is cut off before the
  // lookup.
  for (const std::string& part : m_spec.parts)
    if (FormatByName(part.substr(0, part.find(':'))) == 0)
      throw std::runtime_error("simcam: unknown part format: " + part);
  m_documentName = !m_spec.xmlName.empty() ? m_spec.xmlName : (m_spec.zipped ? "SimCam.zip" : "SimCam.xml");
  // Inside the archive the entry is named SimCam.xml even when the spec gives the document another
  // name.
  m_document = m_spec.zipped ? ZipOne("SimCam.xml", m_xml) : m_xml;
  // The memory must have its full size before Reset below writes the start values into it.
  m_memory.assign(m_layout.Size(), 0);
  // If several of these sets are listed, the last one decides which lines are wired.
  for (const std::string& set : m_spec.featureSets) {
    if (set == "mvbluecougar" || set == "matrixvision") {
      m_ioModel = true;
      m_wiredOutput = "Line0";
      m_wiredInput = "Line4";
    } else if (set == "ace2gige") {
      m_ioModel = true;
      m_wiredOutput = "Line2";
      m_wiredInput = "Line2";
    }
  }
  // A misspelt feature name in the spec would otherwise go unnoticed, since Reset looks values up
  // by feature and would just not find it.
  for (const auto& kv : m_spec.values)
    if (!m_layout.Find(kv.first))
      throw std::runtime_error("simcam: a value for an unknown feature: " + kv.first);
  Reset();
}

// Takes no lock: the constructor calls it before the object is shared, and Write calls it for
// DeviceReset with m_mutex held, which a std::mutex cannot take twice. Stored files and their open
// modes are left as they are.
void CameraModel::Reset()
{
  for (const PlacedFeature& p : m_layout.Features()) {
    auto v = m_spec.values.find(p.spec.name);
    SetStartValue(p, v != m_spec.values.end() ? v->second : p.spec.value);
  }
  m_acquiring = false;
  // Must follow the loop, because it reads PtpEnable back from the registers just written.
  UpdatePtp();
}

// Caches the PTP state that ClockAt and Refresh use. It has to run again after each change of
// PtpEnable, as Reset and Write do. Without the I/O model the camera does not become a slave,
// whatever PtpEnable holds.
void CameraModel::UpdatePtp()
{
  const PlacedFeature* enable = m_layout.Find("PtpEnable");
  m_ptpSlave = m_ioModel && enable && ReadInt(*enable, 0) != 0;
}

// The placeholders are replaced one after another, so a vendor text containing "{model}" is
// expanded by the next step, while a model text containing "{vendor}" stays as it is.
std::string CameraModel::Expand(const std::string& text) const
{
  std::string s = Replace(text, "{vendor}", m_spec.vendor);
  s = Replace(s, "{model}", m_spec.model);
  s = Replace(s, "{serial}", m_spec.serial);
  s = Replace(s, "{version}", m_spec.version);
  s = Replace(s, "{userName}", m_spec.userName);
  return Replace(s, "{id}", m_spec.id);
}

void CameraModel::SetStartValue(const PlacedFeature& p, const std::string& all)
{
  const FeatureSpec& f = p.spec;
  // Chunk features get no start value here; their values travel with the frames.
  if (p.IsChunk())
    return;
  for (uint64_t slot = 0; slot < p.slots; ++slot) {
    // A selected feature may give each entry its own start value.
    std::string text = all;
    if (p.selector && all.find('|') != std::string::npos) {
      size_t begin = 0;
      // Skips one bar per slot. With "10|20", slot 1 starts at index 3 and yields "20"; slot 2
      // finds no further bar, so begin becomes npos and its text is empty. Without any bar, all
      // slots share the whole text.
      for (uint64_t s = 0; s < slot && begin != std::string::npos; ++s) {
        const size_t bar = all.find('|', begin);
        begin = bar == std::string::npos ? std::string::npos : bar + 1;
      }
      text = begin == std::string::npos ? std::string() : all.substr(begin, all.find('|', begin) - begin);
    }
    try {
      switch (f.kind) {
      case FeatureKind::Integer: WriteInt(p, slot, ParseInteger(f, text)); break;
      case FeatureKind::Float: WriteFloat(p, slot, text.empty() ? 0.0 : std::stod(text)); break;
      case FeatureKind::Boolean: WriteInt(p, slot, text == "1" || text == "true" ? 1 : 0); break;
      case FeatureKind::Command: WriteInt(p, slot, 0); break;
      case FeatureKind::String: WriteText(p, slot, Expand(text)); break;
      case FeatureKind::Register: WriteText(p, slot, std::string()); break;
      case FeatureKind::Enumeration: {
        // The first entry is the fallback for an empty or unknown name, so an enumeration needs at
        // least one entry and a wrong name raises no error.
        int64_t value = f.entries.front().value;
        for (const EnumEntrySpec& e : f.entries)
          if (e.name == text)
            value = e.value;
        WriteInt(p, slot, value);
        break;
      }
      }
    } catch (const std::logic_error&) {
      // std::stoll and std::stod report both malformed and out-of-range text with exceptions
      // derived from std::logic_error, so this handler covers both.
      throw std::runtime_error("simcam: bad value for " + f.name + ": " + text);
    }
  }
}

// Slots of a feature lie slotSize bytes apart from its address. The eight bytes are copied in host
// byte order, and memcpy avoids any need for alignment. The slot is not checked, so callers pass
// one from Slot or one below p.slots.
int64_t CameraModel::ReadInt(const PlacedFeature& p, uint64_t slot) const
{
  int64_t v = 0;
  std::memcpy(&v, &m_memory[p.address + slot * p.slotSize], sizeof v);
  return v;
}

void CameraModel::WriteInt(const PlacedFeature& p, uint64_t slot, int64_t value)
{
  std::memcpy(&m_memory[p.address + slot * p.slotSize], &value, sizeof value);
}

void CameraModel::WriteFloat(const PlacedFeature& p, uint64_t slot, double value)
{
  std::memcpy(&m_memory[p.address + slot * p.slotSize], &value, sizeof value);
}

void CameraModel::WriteText(const PlacedFeature& p, uint64_t slot, const std::string& value)
{
  uint8_t* at = &m_memory[p.address + slot * p.slotSize];
  // Clearing the slot first removes the tail of a longer earlier text. A text that fills the slot
  // is stored without a terminator, which is why GetString bounds its length.
  std::memset(at, 0, p.slotSize);
  std::memcpy(at, value.data(), std::min<size_t>(value.size(), p.slotSize));
}

// The selector's value itself is the slot index. It is clamped to the existing slots: with 4
// slots, a selector at 9 gives slot 3 and one at -1 gives slot 0.
uint64_t CameraModel::Slot(const PlacedFeature& p) const
{
  if (!p.selector)
    return 0;
  const int64_t s = ReadInt(*p.selector, 0);
  return s < 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(s), p.slots - 1);
}

// Absent, chunk, string and float features read as 0, so callers that must tell absent from zero
// check m_layout.Find first.
int64_t CameraModel::CurrentInt(const char* name) const
{
  const PlacedFeature* p = m_layout.Find(name);
  return p && !p->IsChunk() && p->spec.kind != FeatureKind::String && p->spec.kind != FeatureKind::Float
           ? ReadInt(*p, Slot(*p))
           : 0;
}

int64_t CameraModel::SentInt(const char* name) const
{
  // A camera with image components (qz_marlet) sends the combined image of
  // its left and right image, whichever component its selector stands on.
  const PlacedFeature* p = m_layout.Find(name);
  if (p && p->selector && p->selector->spec.name == "ComponentSelector" && !p->IsChunk() &&
      p->spec.kind != FeatureKind::Float && p->spec.kind != FeatureKind::String)
    for (const EnumEntrySpec& e : p->selector->spec.entries)
      if (e.name == "IntensityCombined")
        return ReadInt(*p, static_cast<uint64_t>(e.value));
  return CurrentInt(name);
}

// Needs m_mutex held by the caller. Refresh and FramePeriodNsUnlocked call it under their callers'
// lock, which is why it does not lock for itself.
FrameGeometry CameraModel::GeometryUnlocked() const
{
  FrameGeometry g;
  g.payload = m_spec.payload;
  // A camera switched to chunk mode sends its images with chunk data.
  if (g.payload == "image" && m_layout.Find("ChunkModeActive") && CurrentInt("ChunkModeActive") != 0)
    g.payload = "chunk";
  // Negative register values are raised to 0 before the cast, which would otherwise turn them into
  // huge sizes.
  g.image.width = static_cast<size_t>(std::max<int64_t>(0, SentInt("Width")));
  g.image.height = static_cast<size_t>(std::max<int64_t>(0, SentInt("Height")));
  g.image.format = m_layout.Find("PixelFormat") ? static_cast<uint64_t>(SentInt("PixelFormat")) : 0x01080001;
  g.offsetX = static_cast<size_t>(std::max<int64_t>(0, CurrentInt("OffsetX")));
  g.offsetY = static_cast<size_t>(std::max<int64_t>(0, CurrentInt("OffsetY")));
  for (const std::string& part : m_spec.parts) {
    PartGeometry pg;
    const size_t colon = part.find(':');
    pg.format = FormatByName(part.substr(0, colon));
    // A part written as a name followed by ":640x480" sets width 640 and height 480. Without a
    // colon the PartGeometry defaults stay.
    if (colon != std::string::npos)
      std::sscanf(part.c_str() + colon + 1, "%zux%zu", &pg.width, &pg.height);
    g.parts.push_back(pg);
  }
  for (const auto& c : m_layout.Chunks())
    if (ChunkSent(c.first))
      g.chunks.emplace_back(c.first, c.second);
  g.bigEndianChunks = m_spec.tlType == "GEV";
  return g;
}

FrameGeometry CameraModel::Geometry()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return GeometryUnlocked();
}

// Tells whether a chunk id is switched on. Cameras lacking ChunkSelector or ChunkEnable send all
// their chunks. Otherwise one enabled feature with this id is enough, since several features may
// share a chunk.
bool CameraModel::ChunkSent(uint32_t id) const
{
  const PlacedFeature* selector = m_layout.Find("ChunkSelector");
  if (!selector || !m_layout.Find("ChunkEnable"))
    return true;
  for (const PlacedFeature& p : m_layout.Features()) {
    if (p.spec.chunkId != id)
      continue;
    // Selector entries lack the Chunk prefix of the feature names: ChunkWidth is looked up as the
    // entry Width.
    const std::string entry = p.spec.name.compare(0, 5, "Chunk") == 0 ? p.spec.name.substr(5) : p.spec.name;
    const int64_t slot = EntryValue("ChunkSelector", entry);
    // A negative slot means there is no switch to consult, so the chunk counts as sent.
    if (slot < 0 || IntAt("ChunkEnable", slot) != 0)
      return true;
  }
  return false;
}

// The slowest limit wins. An interval of 10 ms, a rate of 50 per second (20 ms) and an exposure of
// 30000 (30 ms) give 30000000 ns. Rate, exposure and link limit apply only to cameras that have
// AcquisitionFrameRate; others keep the configured interval.
uint64_t CameraModel::FramePeriodNsUnlocked() const
{
  double period = m_spec.frameIntervalMs * 1e6;
  if (m_layout.Find("AcquisitionFrameRate")) {
    const double rate = FloatAt("AcquisitionFrameRate", -1);
    if ((!m_layout.Find("AcquisitionFrameRateEnable") || CurrentInt("AcquisitionFrameRateEnable") != 0) && rate > 0)
      period = std::max(period, 1e9 / rate);
    period = std::max(period, FloatAt("ExposureTime", -1) * 1e3);
    const int64_t limit = CurrentInt("DeviceLinkThroughputLimit");
    // Frame size divided by the limit gives seconds, scaled to ns: 1000000 bytes at a limit of
    // 100000000 take 10000000 ns.
    if (CurrentEntry("DeviceLinkThroughputLimitMode") == "On" && limit > 0)
      period = std::max(period, static_cast<double>(MakeFrameLayout(GeometryUnlocked()).total) * 1e9 /
                                  static_cast<double>(limit));
  }
  // Periods beyond a day are a camera that has stopped for the test's life.
  return static_cast<uint64_t>(std::min(period, 86400e9));
}

uint64_t CameraModel::FramePeriodNs()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return FramePeriodNsUnlocked();
}

void CameraModel::CounterChunk(const PlacedFeature& p, uint64_t frame, std::vector<uint64_t>& values) const
{
  // Counter 1 counts the frames (shifted by the camera's counterOffset, as a
  // camera that counts exposures ended before this one or triggers including
  // it); counter n + 1 counts modulo n + 1, so counter 2 alternates 0 and 1.
  const int64_t count = static_cast<int64_t>(frame) + m_spec.counterOffset;
  for (uint64_t slot = 0; slot < p.slots; ++slot)
    values[p.address / 8 + slot] = static_cast<uint64_t>(slot == 0 ? count : count % static_cast<int64_t>(slot + 1));
}

uint64_t CameraModel::ClockNow() const
{
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return ClockAt(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

uint64_t CameraModel::ClockAt(uint64_t hostNs) const
{
  // A PTP slave drops its own offset, so slaves agree with the host clock. The unsigned addition
  // wraps, which makes a negative offset subtract.
  return hostNs + static_cast<uint64_t>(m_ptpSlave ? 0 : m_spec.clockOffset);
}

// Brings a derived register up to date just before it is read, so writes need not track which
// registers depend on them. Other features pass through unchanged.
void CameraModel::Refresh(const PlacedFeature& p)
{
  if (p.spec.name == "PayloadSize")
    WriteInt(p, 0, static_cast<int64_t>(MakeFrameLayout(GeometryUnlocked()).total));
  if (p.spec.name == "PtpStatus" && m_ioModel)
    SetEntry("PtpStatus", m_ptpSlave ? "Slave" : "Disabled");
  // The lower bound of 1 ns keeps a zero period from dividing by zero.
  if (p.spec.name == "ResultingFrameRate")
    WriteFloat(p, 0, 1e9 / static_cast<double>(std::max<uint64_t>(1, FramePeriodNsUnlocked())));
  if (p.spec.name == "FileSize") {
    // The lieSize fault replaces the real size of whichever file is selected; an unknown file has
    // size 0.
    auto lie = m_spec.fileFaults.find("lieSize");
    auto file = m_files.find(CurrentEntry("FileSelector"));
    WriteInt(p, 0, lie != m_spec.fileFaults.end() ? static_cast<int64_t>(lie->second)
                   : file != m_files.end()          ? static_cast<int64_t>(file->second.size())
                                                    : 0);
  }
}

std::string CameraModel::CurrentEntry(const char* name) const
{
  const PlacedFeature* p = m_layout.Find(name);
  if (!p || p->spec.kind != FeatureKind::Enumeration)
    return std::string();
  const int64_t value = ReadInt(*p, Slot(*p));
  for (const EnumEntrySpec& e : p->spec.entries)
    if (e.value == value)
      return e.name;
  return std::string();
}

// An entry name the feature lacks leaves the register as it was.
void CameraModel::SetEntry(const char* name, const std::string& entry)
{
  const PlacedFeature* p = m_layout.Find(name);
  if (p && p->spec.kind == FeatureKind::Enumeration)
    for (const EnumEntrySpec& e : p->spec.entries)
      if (e.name == entry)
        WriteInt(*p, Slot(*p), e.value);
}

// Runs the operation chosen by the selectors and leaves its outcome in FileOperationResult (bytes
// moved) and FileOperationStatus. Write calls it with m_mutex held.
void CameraModel::RunFileOperation()
{
  const PlacedFeature* buffer = m_layout.Find("FileAccessBuffer");
  const PlacedFeature* result = m_layout.Find("FileOperationResult");
  if (!buffer || !result)
    return;
  const std::map<std::string, uint64_t>& faults = m_spec.fileFaults;
  const std::string name = CurrentEntry("FileSelector");
  const std::string operation = CurrentEntry("FileOperationSelector");
  const uint64_t offset = static_cast<uint64_t>(std::max<int64_t>(0, CurrentInt("FileAccessOffset")));
  // Capping the length at the buffer's slot keeps the copies below inside the register memory.
  const uint64_t length = std::min<uint64_t>(static_cast<uint64_t>(std::max<int64_t>(0, CurrentInt("FileAccessLength"))),
                                             buffer->slotSize);
  Count("fileop:" + operation +
        (operation == "Read" || operation == "Write" ? ":" + std::to_string(length) : std::string()));
  // Indexing creates a missing file as empty, so opening an unknown name succeeds and reads from
  // it move 0 bytes.
  std::string& file = m_files[name];
  auto open = m_openModes.find(name);
  bool ok = true;
  int64_t moved = 0;
  if (operation == "Open") {
    const std::string mode = CurrentEntry("FileOpenMode");
    // A file can be open once at a time; a second Open fails and keeps the first mode.
    ok = open == m_openModes.end();
    if (ok) {
      m_openModes[name] = mode;
      if (mode == "Write")
        file.clear();
      m_readsSinceOpen = 0;
      m_writtenSinceOpen = 0;
    }
  } else if (operation == "Close") {
    ok = open != m_openModes.end();
    if (ok)
      m_openModes.erase(open);
  } else if (operation == "Read") {
    ok = open != m_openModes.end() && open->second != "Write";
    // Refused reads count too. The counter is shared by all files and restarts at each successful
    // Open, so failRead = 3 fails the third read after it.
    ++m_readsSinceOpen;
    auto failRead = faults.find("failRead");
    uint8_t* out = &m_memory[buffer->address];
    if (ok && failRead != faults.end() && failRead->second == m_readsSinceOpen) {
      // A device that fails and still claims to have read more than it could.
      ok = false;
      moved = 100000;
    } else if (ok && faults.count("endless")) {
      // The buffer is filled whatever the offset, so a client that reads until it gets fewer bytes
      // finds no end.
      std::memset(out, 0xAB, length);
      moved = static_cast<int64_t>(length);
    } else if (ok) {
      // For a file of 1000 bytes, offset 896 and length 256 move 104 bytes. At or past the end, 0
      // bytes move and the status is still Success, which marks the end of the file.
      const uint64_t n = offset < file.size() ? std::min<uint64_t>(length, file.size() - offset) : 0;
      std::memcpy(out, file.data() + offset, n);
      moved = static_cast<int64_t>(n);
    }
  } else if (operation == "Write") {
    ok = open != m_openModes.end() && open->second != "Read";
    auto limit = faults.find("writeLimit");
    uint64_t n = length;
    if (limit != faults.end())
      n = m_writtenSinceOpen < limit->second ? std::min(n, limit->second - m_writtenSinceOpen) : 0;
    if (ok && n > 0) {
      // A write beyond the end grows the file, and resize fills any gap with zero bytes.
      if (file.size() < offset + n)
        file.resize(offset + n);
      std::memcpy(&file[offset], &m_memory[buffer->address], n);
      m_writtenSinceOpen += n;
    }
    ok = ok && n > 0;
    moved = static_cast<int64_t>(n);
  } else if (operation == "Delete") {
    ok = open == m_openModes.end();
    if (ok)
      m_files.erase(name);
  } else {
    ok = false;
  }
  WriteInt(*result, 0, moved);
  SetEntry("FileOperationStatus", ok ? "Success" : "Failure");
}

GC_ERROR CameraModel::Read(uint64_t address, void* buffer, size_t* size)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  size_t n = *size;
  if (address >= kDocumentAddress) {
    const uint64_t offset = address - kDocumentAddress;
    // Subtracting from the size, after the offset is known to fit, avoids the overflow that adding
    // offset and length could cause.
    if (offset > m_document.size() || n > m_document.size() - offset)
      return GenTLCore::RecordError(GenTL::GC_ERR_INVALID_ADDRESS, "simcam: read beyond the description document");
    std::memcpy(buffer, m_document.data() + offset, n);
    return GenTL::GC_ERR_SUCCESS;
  }
  if (address > m_memory.size() || n > m_memory.size() - address)
    return GenTLCore::RecordError(GenTL::GC_ERR_INVALID_ADDRESS, "simcam: read of an invalid address");
  // Walks each feature the range touches, since one read may span several. A single write-only
  // feature refuses the whole read before anything is copied.
  for (uint64_t a = address; a < address + n;) {
    const PlacedFeature* p = m_layout.At(a);
    if (!p->spec.Readable())
      return GenTLCore::RecordError(GenTL::GC_ERR_ACCESS_DENIED, "simcam: " + p->spec.name + " is write-only");
    Refresh(*p);
    auto shortRead = m_spec.shortReads.find(p->spec.name);
    // A short read applies only to the feature at the start of the range. Shrinking n also ends
    // the loop earlier, and the caller learns the reduced count through *size.
    if (a == address && shortRead != m_spec.shortReads.end() && shortRead->second < n)
      n = static_cast<size_t>(shortRead->second);
    a = p->End();
  }
  std::memcpy(buffer, &m_memory[address], n);
  *size = n;
  return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR CameraModel::Write(uint64_t address, const void* buffer, size_t* size)
{
  // Collected under the lock but used after the inner block releases it, so a delayed answer does
  // not hold up other threads.
  uint32_t delayMs = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t n = *size;
    if (address >= kDocumentAddress)
      return GenTLCore::RecordError(GenTL::GC_ERR_ACCESS_DENIED, "simcam: the description document is read-only");
    if (address > m_memory.size() || n > m_memory.size() - address)
      return GenTLCore::RecordError(GenTL::GC_ERR_INVALID_ADDRESS, "simcam: write to an invalid address");
    std::vector<const PlacedFeature*> touched;
    for (uint64_t a = address; a < address + n; a = touched.back()->End())
      touched.push_back(m_layout.At(a));
    // All touched features are checked before the copy, so a refused write changes no register at
    // all.
    for (const PlacedFeature* p : touched) {
      const std::vector<std::string>& refused = m_spec.refusedWrites;
      if (!p->spec.Writable())
        return GenTLCore::RecordError(GenTL::GC_ERR_ACCESS_DENIED, "simcam: " + p->spec.name + " is read-only");
      if (std::find(refused.begin(), refused.end(), p->spec.name) != refused.end())
        return GenTLCore::RecordError(GenTL::GC_ERR_ACCESS_DENIED, "simcam: writing " + p->spec.name + " refused");
    }
    std::memcpy(&m_memory[address], buffer, n);
    for (const PlacedFeature* p : touched) {
      // A command runs only when its register now holds 1; any other value is just stored.
      if (p->spec.kind != FeatureKind::Command || ReadInt(*p, 0) != 1)
        continue;
      // Cleared before the command runs, so a later read of the register shows 0, meaning done.
      WriteInt(*p, 0, 0);
      if (p->spec.name == "AcquisitionStart") {
        m_acquiring = true;
        // Triggers queued before the start must not release frames in the new acquisition.
        m_triggers.clear();
      }
      else if (p->spec.name == "AcquisitionStop")
        m_acquiring = false;
      else if (p->spec.name == "DeviceReset")
        Reset();
      else if (p->spec.name == "FileOperationExecute")
        RunFileOperation();
      else if (p->spec.name == "TimestampLatch" && m_layout.Find("TimestampLatchValue"))
        WriteInt(*m_layout.Find("TimestampLatchValue"), 0, static_cast<int64_t>(ClockNow()));
      // Called for each executed command, including those handled above.
      RunIoCommand(p->spec.name);
    }
    // A second pass, so the commands have finished before the writes are counted. When several
    // features have delays, the longest one applies, not their sum.
    for (const PlacedFeature* p : touched) {
      if (p->spec.name == "PtpEnable")
        UpdatePtp();
      CountWrite(*p);
      auto delay = m_spec.writeDelaysMs.find(p->spec.name);
      if (delay != m_spec.writeDelaysMs.end())
        delayMs = std::max(delayMs, delay->second);
    }
  }
  // The camera acts on the write at once and answers late; it goes on
  // exposing meanwhile.
  if (delayMs)
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  return GenTL::GC_ERR_SUCCESS;
}

std::vector<GenTLCore::PortURLEntry> CameraModel::Manifest() const
{
  if (m_spec.url == "none")
    return {};
  GenTLCore::PortURLEntry e = GenTLCore::MakeModuleXmlUrl(m_documentName, m_document, {}, kDocumentAddress);
  // A custom URL replaces only the url and scheme of the default entry. The address and length are
  // inserted as hex digits without a 0x prefix.
  if (!m_spec.url.empty()) {
    std::string url = Replace(m_spec.url, "{name}", m_documentName);
    url = Replace(url, "{address}", HexText(kDocumentAddress));
    e.url = Replace(url, "{length}", HexText(m_document.size()));
    std::string scheme = e.url.substr(0, 6);
    // Lower-casing makes the scheme comparison ignore case. Anything other than local: or file: is
    // reported as a custom scheme.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), ::tolower);
    e.scheme = scheme == "local:" ? GenTL::URL_SCHEME_LOCAL
               : scheme.compare(0, 5, "file:") == 0 ? GenTL::URL_SCHEME_FILE
                                                   : GenTL::URL_SCHEME_CUSTOM_ID;
  }
  return {e};
}

bool CameraModel::Has(const std::string& name) const { return m_layout.Find(name) != nullptr; }

int64_t CameraModel::GetInt(const std::string& name)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  const PlacedFeature* p = m_layout.Find(name);
  if (!p || p->IsChunk() || p->spec.kind == FeatureKind::String || p->spec.kind == FeatureKind::Float)
    return 0;
  // Derived features such as PayloadSize are recomputed first, so this agrees with what Read would
  // return.
  Refresh(*p);
  return ReadInt(*p, Slot(*p));
}

// Stores the value directly, without the access checks, command execution, write counting and
// delays of Write. Returns false for features that hold no integer.
bool CameraModel::SetInt(const std::string& name, int64_t value)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  const PlacedFeature* p = m_layout.Find(name);
  if (!p || p->IsChunk() || p->spec.kind == FeatureKind::String || p->spec.kind == FeatureKind::Float)
    return false;
  WriteInt(*p, Slot(*p), value);
  return true;
}

std::string CameraModel::GetString(const std::string& name)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  const PlacedFeature* p = m_layout.Find(name);
  if (!p || p->spec.kind != FeatureKind::String)
    return std::string();
  const char* at = reinterpret_cast<const char*>(&m_memory[p->address + Slot(*p) * p->slotSize]);
  return std::string(at, strnlen(at, p->slotSize));
}

bool CameraModel::IsAcquiring()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_acquiring;
}

namespace {
std::mutex g_camerasMutex;
// Guarded by g_camerasMutex.
std::map<std::string, std::shared_ptr<CameraModel>> g_cameras;
} // namespace

void ResetCameras(const ProducerSpec& spec)
{
  // The new cameras are built before the lock is taken, so a spec that makes a constructor throw
  // leaves the current registry in place. After the swap this map holds the old cameras and, being
  // declared before the lock, is destroyed after its release. For a repeated id the last camera
  // wins.
  std::map<std::string, std::shared_ptr<CameraModel>> cameras;
  for (const CameraSpec& c : spec.cameras)
    cameras[c.id] = std::make_shared<CameraModel>(c);
  std::lock_guard<std::mutex> lock(g_camerasMutex);
  g_cameras.swap(cameras);
}

// The shared pointer keeps a camera alive for its holder even after the registry has been reset or
// cleared.
std::shared_ptr<CameraModel> FindCamera(const std::string& id)
{
  std::lock_guard<std::mutex> lock(g_camerasMutex);
  auto it = g_cameras.find(id);
  return it == g_cameras.end() ? nullptr : it->second;
}

// Returns copies of the pointers in id order, so callers can work on the cameras without holding
// the registry lock.
std::vector<std::shared_ptr<CameraModel>> CamerasWiredTo(const std::string& id)
{
  std::vector<std::shared_ptr<CameraModel>> wired;
  std::lock_guard<std::mutex> lock(g_camerasMutex);
  for (const auto& kv : g_cameras)
    if (kv.second->Spec().triggeredBy == id)
      wired.push_back(kv.second);
  return wired;
}

void ClearCameras()
{
  std::lock_guard<std::mutex> lock(g_camerasMutex);
  g_cameras.clear();
}

} // namespace simcam
