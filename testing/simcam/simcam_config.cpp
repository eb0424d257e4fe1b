/*
 * Turns the simulator's line-based configuration text into a ProducerSpec and holds the one in
 * force. LoadConfig fetches the text and the name of the library copy it runs in, and ParseConfig
 * gathers each section's lines, applies them at the section's end if they count for that copy, and
 * fills in defaults that depend on other sections. The helpers above it convert single values and
 * throw std::runtime_error with the offending text, so a bad setting fails the load. Loading does
 * not install the result: SetCurrentConfig does, and CurrentConfig hands out shared snapshots of
 * it under a mutex.
 */
#include "simcam_config.h"

#include "camera_features.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace simcam {
namespace {

// Guards the pointer g_current, not the spec behind it, which is const and is replaced as a whole.
std::mutex g_mutex;
// Starts with a default spec, so CurrentConfig has an object to return before the first
// SetCurrentConfig.
std::shared_ptr<const ProducerSpec> g_current = std::make_shared<ProducerSpec>();

// Strips '\r' too, because std::getline leaves it at the end of each line of a file with CRLF
// endings. Text of blanks alone gives an empty string.
std::string Trim(const std::string& s)
{
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos)
    return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

int64_t ParseNumber(const std::string& text, const std::string& where)
{
  try {
    size_t used = 0;
    // Base 0 lets the prefix choose the base: "0x10" is 16, but "010" is octal and gives 8.
    const long long v = std::stoll(text, &used, 0);
    // The whole text must be used up, so "12ms" is refused though stoll reads 12 from it. Empty
    // and overflowing text make stoll throw and end in the same error below.
    if (used == text.size())
      return v;
  } catch (const std::exception&) {
  }
  throw std::runtime_error("simcam: not a number in '" + where + "': " + text);
}

double ParseDecimal(const std::string& text, const std::string& where)
{
  try {
    size_t used = 0;
    const double v = std::stod(text, &used);
    if (used == text.size())
      return v;
  } catch (const std::exception&) {
  }
  throw std::runtime_error("simcam: not a number in '" + where + "': " + text);
}

// Takes a word or a plain number, so flags without a word of their own can be configured too.
int32_t ParseAccessFlag(const std::string& text, const std::string& where)
{
  if (text == "readonly")
    return 2;
  if (text == "control")
    return 3;
  if (text == "exclusive")
    return 4;
  return static_cast<int32_t>(ParseNumber(text, where));
}

// Reads "function code [options]". For example, "GCReadPort -1005 after=2 once" gives the code
// -1005 with after 2 and times 1. Options apply from left to right, so "once times=3" ends with
// times 3.
FaultSpec ParseFault(const std::string& value, const std::string& where)
{
  const std::vector<std::string> words = SplitWords(value);
  if (words.size() < 2)
    throw std::runtime_error("simcam: a fault needs a function and a code: " + where);
  FaultSpec f;
  f.function = words[0];
  f.code = static_cast<int32_t>(ParseNumber(words[1], where));
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "stale")
      f.stale = true;
    else if (w == "once")
      f.times = 1;
    else if (w.compare(0, 6, "after=") == 0)
      f.after = static_cast<uint64_t>(ParseNumber(w.substr(6), where));
    else if (w.compare(0, 6, "times=") == 0)
      f.times = static_cast<uint64_t>(ParseNumber(w.substr(6), where));
    else
      throw std::runtime_error("simcam: unknown fault option: " + where);
  }
  return f;
}

// The keys of the camera pairs' wiring.
bool ParseWiringKey(CameraSpec& c, const std::string& key, const std::string& value, const std::string& where)
{
  // An unknown key returns false instead of throwing, so that SetCameraKey, which tries these keys
  // last, reports it.
  if (key == "clock") {
    if (value != "frame" && value != "host")
      throw std::runtime_error("simcam: clock is frame or host: " + where);
    c.hostClock = value == "host";
  } else if (key == "clockOffset")
    c.clockOffset = ParseNumber(value, where);
  else if (key == "timestampSkew")
    c.timestampSkew = ParseNumber(value, where);
  else if (key == "counterOffset")
    c.counterOffset = ParseNumber(value, where);
  else if (key == "triggeredBy")
    c.triggeredBy = value;
  else if (key == "dropFrames") {
    // Adds to the list, so several dropFrames lines accumulate. The stream compares these with
    // frame numbers that start at 1 for each acquisition.
    for (const std::string& w : SplitWords(value))
      c.dropFrames.push_back(static_cast<uint64_t>(ParseNumber(w, where)));
  } else if (key == "gainOffset") {
    c.gainOffset = ParseDecimal(value, where);
  } else if (key == "triggerRate") {
    c.triggerRate = ParseDecimal(value, where);
  } else if (key == "triggerWidth") {
    c.triggerWidthUs = ParseDecimal(value, where);
  } else if (key == "triggerLatency") {
    c.triggerLatencyUs = ParseDecimal(value, where);
  } else if (key == "triggerJitter") {
    c.triggerJitterUs = ParseDecimal(value, where);
  } else if (key == "readout") {
    c.readoutUs = ParseDecimal(value, where);
  } else if (key == "packetSize") {
    c.packetSize = ParseNumber(value, where);
  } else if (key == "packetSizeFrame") {
    const int64_t frame = ParseNumber(value, where);
    // The stream raises its frame counter before it compares, so its first frame is 1 and a 0 here
    // would match no frame.
    if (frame < 1)
      throw std::runtime_error("simcam: the packet size settles at frame 1 or later: " + where);
    c.packetSizeFrame = static_cast<uint64_t>(frame);
  } else if (key == "latchDelay")
    c.latchDelayMs = static_cast<uint32_t>(ParseNumber(value, where));
  else if (key == "writeDelay") {
    const std::vector<std::string> words = SplitWords(value);
    if (words.size() != 2)
      throw std::runtime_error("simcam: a feature and its delay expected: " + where);
    // Kept per feature: a second line for the same feature replaces its delay, while other
    // features keep theirs.
    c.writeDelaysMs[words[0]] = static_cast<uint32_t>(ParseNumber(words[1], where));
  } else
    return false;
  return true;
}

// Applies one line to the camera. Plain keys overwrite, so the last line wins, while keys such as
// "feature", "refuseWrite" and "without" add to what is there.
void SetCameraKey(CameraSpec& c, const std::string& key, const std::string& value, const std::string& where)
{
  if (key == "interface")
    c.interfaceId = value;
  else if (key == "vendor")
    c.vendor = value;
  else if (key == "model")
    c.model = value;
  else if (key == "serial")
    c.serial = value;
  else if (key == "version")
    c.version = value;
  else if (key == "userName")
    c.userName = value;
  else if (key == "displayName")
    c.displayName = value;
  else if (key == "manufacturerInfo")
    c.manufacturerInfo = value;
  else if (key == "status")
    c.status = value;
  else if (key == "timestampFrequency")
    c.timestampFrequency = static_cast<uint64_t>(ParseNumber(value, where));
  else if (key == "xml")
    c.zipped = value == "zip";
  else if (key == "xmlName")
    c.xmlName = value;
  else if (key == "url")
    c.url = value;
  else if (key == "features")
    c.featureSets = SplitWords(value);
  else if (key == "feature") {
    // Called for its exception alone: the result is discarded and the raw line is stored.
    ParseFeature(value); // reports a malformed line here, with its section
    c.features.push_back(value);
  }
  else if (key.compare(0, 6, "value.") == 0)
    c.values[key.substr(6)] = value;
  else if (key == "refuseAccess" || key == "shortRead") {
    const std::vector<std::string> words = SplitWords(value);
    if (words.size() != 2)
      throw std::runtime_error("simcam: two words expected: " + where);
    // Both keys share the two-word form but index differently: "refuseAccess = control -1005"
    // stores -1005 under flag 3, whereas shortRead uses its first word as the key unchanged.
    if (key == "refuseAccess")
      c.refusedAccess[ParseAccessFlag(words[0], where)] = static_cast<int32_t>(ParseNumber(words[1], where));
    else
      c.shortReads[words[0]] = static_cast<uint64_t>(ParseNumber(words[1], where));
  } else if (key == "refuseWrite")
    c.refusedWrites.push_back(value);
  else if (key == "without") {
    for (const std::string& w : SplitWords(value))
      c.without.push_back(w);
  } else if (key.compare(0, 5, "file.") == 0) {
    std::string text = value;
    // A configuration value is a single line, so a backslash followed by "n" stands for a line
    // break in the file's text. The search resumes after the inserted character.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
      text.replace(at, 2, "\n");
    c.files[key.substr(5)] = text;
  }
  else if (key.compare(0, 10, "fileBytes.") == 0) {
    std::string bytes(static_cast<size_t>(ParseNumber(value, where)), '\0');
    // A reproducible pattern: byte i is i * 7 modulo 256, so byte 37 is 259 - 256 = 3. It repeats
    // every 256 bytes.
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>(i * 7);
    c.files[key.substr(10)] = bytes;
  } else if (key == "fileFault") {
    const std::vector<std::string> words = SplitWords(value);
    // "endless" may stand alone and is then stored with 1; other faults need exactly one number.
    if (words.empty() || (words[0] != "endless" && words.size() != 2))
      throw std::runtime_error("simcam: a file fault and its number expected: " + where);
    c.fileFaults[words[0]] = words.size() > 1 ? static_cast<uint64_t>(ParseNumber(words[1], where)) : 1;
  } else if (key == "streams")
    c.streams = static_cast<int>(ParseNumber(value, where));
  else if (key == "payload") {
    if (value != "image" && value != "chunk" && value != "chunkonly" && value != "multipart")
      throw std::runtime_error("simcam: unknown payload: " + where);
    c.payload = value;
  } else if (key == "parts")
    c.parts = SplitWords(value);
  else if (key == "definesPayloadSize")
    c.definesPayloadSize = ParseNumber(value, where) != 0;
  else if (key == "bufAnnounceMin")
    c.bufAnnounceMin = static_cast<uint64_t>(ParseNumber(value, where));
  else if (key == "frameInterval") {
    c.frameIntervalMs = ParseDecimal(value, where);
    // Written as a negated comparison so that NaN, which stod accepts, is refused along with zero
    // and negative values.
    if (!(c.frameIntervalMs > 0))
      throw std::runtime_error("simcam: a frame interval is positive: " + where);
  }
  else if (key == "timestampStart")
    c.timestampStart = static_cast<uint64_t>(ParseNumber(value, where));
  else if (key == "timestampStep")
    c.timestampStep = static_cast<uint64_t>(ParseNumber(value, where));
  else if (key == "timestampNs")
    c.timestampNs = ParseNumber(value, where) != 0;
  else if (key == "incompleteEvery")
    c.incompleteEvery = static_cast<uint64_t>(ParseNumber(value, where));
  else if (ParseWiringKey(c, key, value, where))
    ;
  else
    throw std::runtime_error("simcam: unknown camera key: " + where);
}

// Names must match exactly, including the file extension. An empty list matches no copy, which
// switches the section off.
bool CountsForCopy(const std::string& only, const std::string& copyName)
{
  for (const std::string& name : SplitWords(only))
    if (name == copyName)
      return true;
  return false;
}

} // namespace

// The pointer refers into this spec's vector, so it lasts no longer than the spec: keep the
// shared_ptr from CurrentConfig while using it. With duplicate ids the first camera is found.
const CameraSpec* ProducerSpec::FindCamera(const std::string& id) const
{
  for (const CameraSpec& c : cameras)
    if (c.id == id)
      return &c;
  return nullptr;
}

std::vector<std::string> SplitWords(const std::string& line)
{
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  // Records that a word has begun even if it has no characters, so that "" yields an empty word
  // while a run of blanks yields none.
  bool any = false;
  for (char ch : line) {
    if (ch == '"') {
      // Quotes toggle anywhere in a word and are dropped: x"y z" becomes the single word xy z. A
      // quote left open runs to the end of the line.
      quoted = !quoted;
      any = true;
    } else if (!quoted && (ch == ' ' || ch == '\t')) {
      if (any)
        words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += ch;
      any = true;
    }
  }
  if (any)
    words.push_back(word);
  return words;
}

// Lines before the first section header belong to the producer. Several producer sections write to
// the same spec, so later ones override single values and add their faults.
ProducerSpec ParseConfig(const std::string& text, const std::string& copyName)
{
  ProducerSpec spec;
  // A section's lines apply once the section is known to count for this copy.
  enum class Kind { Producer, Interface, Camera } kind = Kind::Producer;
  std::vector<std::pair<std::string, std::string>> lines;
  std::string sectionName;
  bool counts = true;
  int lineNumber = 0;

  // Applies the section just ended, using kind and sectionName as they stand. In a section that
  // does not count, keys and values are discarded unchecked.
  auto flush = [&]() {
    if (counts) {
      InterfaceSpec itf;
      CameraSpec cam;
      itf.id = cam.id = sectionName;
      for (const auto& kv : lines) {
        const std::string where = kv.first + " = " + kv.second;
        if (kind == Kind::Producer) {
          if (kv.first == "tltype")
            spec.tlType = kv.second;
          else if (kv.first == "vendor")
            spec.vendor = kv.second;
          else if (kv.first == "model")
            spec.model = kv.second;
          else if (kv.first == "version")
            spec.version = kv.second;
          else if (kv.first == "displayName")
            spec.displayName = kv.second;
          else if (kv.first == "fault")
            spec.faults.push_back(ParseFault(kv.second, where));
          else
            throw std::runtime_error("simcam: unknown producer key: " + where);
        } else if (kind == Kind::Interface) {
          if (kv.first == "displayName")
            itf.displayName = kv.second;
          else if (kv.first == "tltype")
            itf.tlType = kv.second;
          else if (kv.first == "linkSpeed")
            itf.linkSpeed = static_cast<uint64_t>(ParseNumber(kv.second, where));
          else
            throw std::runtime_error("simcam: unknown interface key: " + where);
        } else {
          SetCameraKey(cam, kv.first, kv.second, where);
        }
      }
      if (kind == Kind::Interface)
        spec.interfaces.push_back(itf);
      else if (kind == Kind::Camera)
        spec.cameras.push_back(cam);
    }
    lines.clear();
    counts = true;
  };

  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    ++lineNumber;
    const std::string line = Trim(raw);
    // A '#' starts a comment only at the beginning of a line; further on it is part of the value.
    if (line.empty() || line[0] == '#')
      continue;
    if (line.front() == '[' && line.back() == ']') {
      // Must run before kind and sectionName change, or the collected lines would go to the new
      // section.
      flush();
      const std::vector<std::string> words = SplitWords(line.substr(1, line.size() - 2));
      if (words.empty() || (words[0] != "producer" && words.size() != 2))
        throw std::runtime_error("simcam: bad section in line " + std::to_string(lineNumber));
      if (words[0] == "producer")
        kind = Kind::Producer;
      else if (words[0] == "interface")
        kind = Kind::Interface;
      else if (words[0] == "camera")
        kind = Kind::Camera;
      else
        throw std::runtime_error("simcam: unknown section in line " + std::to_string(lineNumber));
      sectionName = words.size() > 1 ? words[1] : std::string();
      continue;
    }
    // Splits at the first '=', so a value may contain more of them, as in "fault = GCReadPort
    // -1005 after=2".
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
      throw std::runtime_error("simcam: no '=' in line " + std::to_string(lineNumber));
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    // May stand anywhere in its section, since the other lines are still waiting. With several,
    // the last one decides.
    if (key == "only")
      counts = CountsForCopy(value, copyName);
    else
      lines.emplace_back(key, value);
  }
  // The last section has no header after it to trigger this.
  flush();

  // Done after all sections are read, so the producer section may come last. It must precede the
  // camera loop, which copies the interfaces' types.
  for (InterfaceSpec& i : spec.interfaces)
    if (i.tlType.empty())
      i.tlType = spec.tlType;
  for (CameraSpec& c : spec.cameras) {
    if (c.interfaceId.empty() && !spec.interfaces.empty())
      c.interfaceId = spec.interfaces.front().id;
    if (c.serial.empty())
      c.serial = "SN-" + c.id;
    // Stays the producer's type if no interface has the camera's interfaceId.
    c.tlType = spec.tlType;
    for (const InterfaceSpec& i : spec.interfaces)
      if (i.id == c.interfaceId)
        c.tlType = i.tlType;
  }
  return spec;
}

ProducerSpec LoadConfig()
{
  const char* file = std::getenv("QZ_SIMCAM_CONFIG");
  // Unset and empty both select the built-in setup of one interface and one camera. An empty file
  // does not: it gives a producer with neither.
  if (!file || !*file)
    return ParseConfig("[interface simif0]\n[camera simcam0]\n", CopyName());
  std::ifstream in(file);
  if (!in)
    throw std::runtime_error(std::string("simcam: cannot read the configuration ") + file);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseConfig(text.str(), CopyName());
}

std::shared_ptr<const ProducerSpec> CurrentConfig()
{
  // Copies the pointer under the lock; the caller then reads its snapshot without one, and it
  // stays alive after a later SetCurrentConfig.
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_current;
}

void SetCurrentConfig(const ProducerSpec& spec)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  // Builds a new object rather than changing the old one, which holders of earlier snapshots may
  // still be reading.
  g_current = std::make_shared<const ProducerSpec>(spec);
}

std::string CopyName()
{
  // Looks up the loaded file that contains this very function, so copies of the library under
  // different file names can tell themselves apart. Returns the name without its directory, or an
  // empty string if the lookup fails.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&CopyName), &info) || !info.dli_fname)
    return std::string();
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace simcam
