/*
 * Turns feature descriptions, one line of text each, into the FeatureSpec lists that make up a
 * simulated camera. FeatureSet picks a table by name and passes its lines through ParseFeature,
 * which splits a line into words, hands the kind and the enumeration entries to helpers and then
 * checks the finished spec as a whole. Built-in tables go through the same checks as any other
 * line given to ParseFeature. Errors are thrown as std::runtime_error with the offending line or
 * name in the message.
 */
#include "camera_features.h"

#include "camera_features_basler.h"
#include "camera_features_qz_marlet.h"

#include "simcam_config.h"

#include <map>
#include <sstream>
#include <stdexcept>

namespace simcam {
namespace {

// The standard features of every simulated camera (SFNC names), and a few of
// the simulator's own for the kinds and representations that SFNC cameras
// seldom show.
const char* const kStandard[] = {
  "DeviceVendorName string RO value={vendor} length=32",
  "DeviceModelName string RO value={model} length=32",
  "DeviceVersion string RO value={version} length=32",
  "DeviceSerialNumber string RO value={serial} length=32",
  "DeviceUserID string RW value={userName} length=32",
  "Width integer RW value=640 min=16 max=4096 inc=4",
  "Height integer RW value=480 min=16 max=4096 inc=2",
  "OffsetX integer RW value=0 min=0 max=4080",
  "OffsetY integer RW value=0 min=0 max=4080",
  "PixelFormat enum RW value=Mono8 "
  "entries=Mono8:0x01080001,RGB8:0x02180014,BayerRG8:0x01080009,YCbCr411_8:0x020C005A,YCbCr422_8:0x0210003B",
  "PayloadSize integer RO volatile=1",
  "TLParamsLocked integer RW value=0 min=0 max=1",
  "AcquisitionMode enum RW value=Continuous entries=SingleFrame:0,MultiFrame:1,Continuous:2",
  "AcquisitionStart command WO",
  "AcquisitionStop command WO",
  "ExposureTime float RW value=10000 min=10 max=1000000 unit=us",
  "GainSelector enum RW value=All entries=All,Red,Green,Blue",
  "Gain float RW value=0 min=0 max=24 unit=dB selector=GainSelector",
  "ReverseX boolean RW value=0",
  "DeviceTemperature float RO value=42.5 unit=C",
  "GevCurrentIPAddress integer RW repr=IPV4Address value=0xC0A8000A min=0 max=0xFFFFFFFF",
  "GevMACAddress integer RO repr=MACAddress value=0x0102030A0B0C min=0 max=0xFFFFFFFFFFFF",
  "SimRegisterValue integer RW repr=HexNumber value=0xff min=0 max=0xFFFFFFFF",
  "SimSecret integer WO value=0 min=0 max=1000000",
  "DeviceReset command WO",
};

// GenICam file access to the camera's files, kept in its memory.
const char* const kFiles[] = {
  "FileSelector enum RW value=UserFile entries=UserFile,UserData",
  "FileOperationSelector enum RW value=Open entries=Open,Close,Read,Write,Delete",
  "FileOpenMode enum RW value=Read entries=Read,Write,ReadWrite",
  "FileAccessOffset integer RW value=0 min=0 max=0x7fffffff",
  "FileAccessLength integer RW value=0 min=0 max=512",
  "FileAccessBuffer register RW length=512 volatile=1",
  "FileOperationExecute command RW",
  "FileOperationStatus enum RO value=Success entries=Success,Failure volatile=1",
  "FileOperationResult integer RO volatile=1",
  "FileSize integer RO volatile=1",
};

// Chunk data: the values of a frame carried in its buffer (chunk payloads).
const char* const kChunks[] = {
  "ChunkModeActive boolean RW value=0",
  "ChunkSelector enum RW value=Timestamp entries=Timestamp,Width,Height,OffsetX,OffsetY,PixelFormat,FrameID,"
  "ExposureTime,Gain",
  "ChunkEnable boolean RW value=1 selector=ChunkSelector",
  "ChunkTimestamp integer RO chunk=4e0001",
  "ChunkWidth integer RO chunk=4e0001",
  "ChunkHeight integer RO chunk=4e0001",
  "ChunkOffsetX integer RO chunk=4e0001",
  "ChunkOffsetY integer RO chunk=4e0001",
  "ChunkPixelFormat integer RO chunk=4e0001",
  "ChunkFrameID integer RO chunk=4e0001",
  "ChunkExposureTime float RO chunk=4e0001",
  "ChunkGain float RO chunk=4e0001",
};

// MATRIX VISION cameras (mvBlueCOUGAR and mvBlueFOX3): user sets, the I/O
// lines with user outputs, counters, a timer and logic gates, the sequencer
// and the chunk values of their frames. What these features do is in
// camera_io.cpp.
const char* const kMatrixVision[] = {
  "UserSetSelector enum RW value=Default entries=Default,UserSet1",
  "UserSetLoad command WO",
  "ExposureAuto enum RW value=Off entries=Off,Continuous",
  "GainAuto enum RW value=Off entries=Off,Continuous",
  "GainSelector enum RW value=AnalogAll entries=AnalogAll,DigitalAll",
  "Gain float RW value=0 min=0 max=24 unit=dB selector=GainSelector",
  "ExposureTime float RW value=10000 min=10 max=1000000 unit=us",
  "ExposureMode enum RW value=Timed entries=Timed,TriggerWidth",
  "AcquisitionFrameRate float RW value=10 min=0.5 max=30 unit=Hz",
  "DeviceTLVersionMajor integer RO value=1",
  "DeviceTLVersionMinor integer RO value=2",
  "DeviceLinkSpeed integer RO value=125000000",
  "WidthMax integer RO value=640",
  "HeightMax integer RO value=480",
  "DecimationHorizontal integer RW value=1 min=1 max=4",
  "DecimationVertical integer RW value=1 min=1 max=4",
  "TimestampLatch command WO",
  "Timestamp integer RO volatile=1",
  "TriggerSelector enum RW value=FrameStart entries=FrameStart",
  "TriggerMode enum RW value=Off entries=Off,On",
  "TriggerSource enum RW value=Software entries=Software,Line4,Line5",
  "TriggerActivation enum RW value=RisingEdge entries=RisingEdge,FallingEdge,AnyEdge",
  "TriggerDelay float RW value=0 min=0 max=2000000 unit=us",
  "TriggerSoftware command WO",
  "UserOutputSelector enum RW value=UserOutput0 entries=UserOutput0,UserOutput1",
  "UserOutputValue boolean RW value=0 selector=UserOutputSelector",
  "LineSelector enum RW value=Line0 entries=Line0,Line1,Line2,Line3,Line4,Line5",
  "LineInverter boolean RW value=0 selector=LineSelector",
  "LineSource enum RW value=Off selector=LineSelector "
  "entries=Off,UserOutput0,UserOutput1,ExposureActive,Timer1Active,mvLogicGateOR1Output",
  "CounterSelector enum RW value=Counter1 entries=Counter1,Counter2,Counter3",
  "CounterEventSource enum RW value=Off selector=CounterSelector entries=Off,ExposureStart,ExposureEnd,Line4",
  "CounterEventActivation enum RW value=RisingEdge selector=CounterSelector entries=RisingEdge,FallingEdge,AnyEdge",
  "CounterResetSource enum RW value=Off selector=CounterSelector entries=Off,AcquisitionStart,Counter2End",
  "CounterTriggerSource enum RW value=Off selector=CounterSelector entries=Off,AcquisitionStart,Counter2End",
  "CounterDuration integer RW value=0 min=0 max=4294967295 selector=CounterSelector",
  "CounterValue integer RW value=0 min=0 max=4294967295 selector=CounterSelector volatile=1",
  "TimerSelector enum RW value=Timer1 entries=Timer1",
  "TimerTriggerSource enum RW value=Off entries=Off,Counter2End",
  "TimerDelay float RW value=0 min=0 max=10000000 unit=us",
  "TimerDuration float RW value=0 min=0 max=10000000 unit=us",
  "TimerValue float RW value=0 min=0 max=10000000 unit=us",
  "mvLogicGateANDSelector enum RW value=mvLogicGateAND1 entries=mvLogicGateAND1",
  "mvLogicGateANDSource1 enum RW value=Off entries=Off,ExposureActive,Timer1Active",
  "mvLogicGateANDSource2 enum RW value=Off entries=Off,ExposureActive,Timer1Active",
  "mvLogicGateORSelector enum RW value=mvLogicGateOR1 entries=mvLogicGateOR1",
  "mvLogicGateORSource1 enum RW value=Off entries=Off,mvLogicGateAND1Output",
  "mvLogicGateORSource2 enum RW value=Off entries=Off,mvLogicGateAND1Output",
  "mvLogicGateORSource3 enum RW value=Off entries=Off,mvLogicGateAND1Output",
  "mvLogicGateORSource4 enum RW value=Off entries=Off,mvLogicGateAND1Output",
  "mvGammaEnable boolean RW value=0",
  "mvGammaSelector enum RW value=mvSRGB entries=mvSRGB,mvUser",
  "Gamma float RW value=1 min=0.1 max=4",
  "BalanceWhiteAuto enum RW value=Off entries=Off,Continuous",
  "BalanceRatioSelector enum RW value=Red entries=Red,Blue",
  "BalanceRatio float RW value=1 min=0.1 max=8 selector=BalanceRatioSelector",
  "SequencerConfigurationMode enum RW value=Off entries=Off,On",
  "SequencerFeatureSelector enum RW value=ExposureTime entries=CounterDuration,mvImagePositionAndSize,ExposureTime,Gain",
  "SequencerFeatureEnable boolean RW value=0 selector=SequencerFeatureSelector",
  "SequencerPathSelector integer RW value=0 min=0 max=1",
  "SequencerMode enum RW value=Off entries=Off,On",
  "SequencerSetSelector integer RW value=0 min=0 max=31",
  "SequencerSetNext integer RW value=0 min=0 max=31",
  "SequencerTriggerSource enum RW value=Off entries=Off,ExposureEnd",
  "SequencerSetSave command WO",
  "SequencerSetStart integer RW value=0 min=0 max=31",
  "ChunkModeActive boolean RW value=0",
  "ChunkCounterSelector enum RW value=Counter1 entries=Counter1,Counter2,Counter3",
  "ChunkCounterValue integer RO chunk=4e0002 selector=ChunkCounterSelector",
  "ChunkGainSelector enum RW value=GainAnalogAll entries=GainAnalogAll,GainDigitalAll",
  "ChunkGain float RO chunk=4e0002 selector=ChunkGainSelector",
  "ChunkExposureTime float RO chunk=4e0002",
  "ChunkLineStatusAll integer RO chunk=4e0002",
  "ChunkTimestamp integer RO chunk=4e0002",
};

// mvBlueCOUGAR (GigE Vision): four inputs from Line4 on, decimation modes,
// PTP, link throughput limit and the network settings of its one interface.
const char* const kMVBlueCougar[] = {
  "LineSelector enum RW value=Line0 entries=Line0,Line1,Line2,Line3,Line4,Line5,Line6,Line7",
  "TriggerSource enum RW value=Software entries=Software,Line4,Line5,Line6,Line7",
  "DecimationHorizontalMode enum RW value=Discard entries=Discard,Average",
  "DecimationVerticalMode enum RW value=Discard entries=Discard,Average",
  "TimestampLatchValue integer RO volatile=1",
  "PtpEnable boolean RW value=0",
  "PtpStatus enum RO value=Disabled volatile=1 "
  "entries=Initializing,Faulty,Disabled,Listening,PreMaster,Master,Passive,Uncalibrated,Slave",
  "PtpDataSetLatch command WO",
  "PtpOffsetFromMaster integer RO value=0 min=-1000000000 max=1000000000 volatile=1",
  "DeviceLinkThroughputLimitMode enum RW value=Off entries=Off,On",
  "DeviceLinkThroughputLimit integer RW value=125000000 min=1000000 max=125000000",
  "GevSCPSPacketSize integer RW value=1500 min=576 max=9000",
  "GevSCPD integer RW value=0 min=0 max=100000",
  "GevCurrentIPConfigurationDHCP boolean RW value=1",
  "GevCurrentIPConfigurationPersistentIP boolean RW value=0",
  "GevCurrentIPConfigurationLLA boolean RO value=1",
  "GevCurrentSubnetMask integer RO repr=IPV4Address value=0xFFFFFF00 min=0 max=0xFFFFFFFF",
  "GevCurrentDefaultGateway integer RO repr=IPV4Address value=0xC0A80001 min=0 max=0xFFFFFFFF",
  "GevPersistentIPAddress integer RW repr=IPV4Address value=0 min=0 max=0xFFFFFFFF",
  "GevPersistentSubnetMask integer RW repr=IPV4Address value=0 min=0 max=0xFFFFFFFF",
  "GevPersistentDefaultGateway integer RW repr=IPV4Address value=0 min=0 max=0xFFFFFFFF",
};

// Taking the table by reference keeps its length N, so a line can be added to a table without a
// count to update. The order of the lines is kept. The tables are parsed anew on each call, so a
// mistake in one shows as an exception when its set is first asked for, not when the program is
// built.
template <size_t N>
std::vector<FeatureSpec> Parse(const char* const (&lines)[N])
{
  std::vector<FeatureSpec> set;
  for (const char* line : lines)
    set.push_back(ParseFeature(line));
  return set;
}

// The spelling must match exactly, lowercase included. The whole line is passed along just for the
// error message.
FeatureKind ParseKind(const std::string& text, const std::string& line)
{
  // Built once, on the first call, and only read afterwards.
  static const std::map<std::string, FeatureKind> kinds = {
    {"integer", FeatureKind::Integer}, {"float", FeatureKind::Float},       {"string", FeatureKind::String},
    {"boolean", FeatureKind::Boolean}, {"enum", FeatureKind::Enumeration}, {"command", FeatureKind::Command},
    {"register", FeatureKind::Register}};
  auto it = kinds.find(text);
  if (it == kinds.end())
    throw std::runtime_error("simcam: unknown feature kind in: " + line);
  return it->second;
}

// Reads \"Name\" or \"Name:number\" items separated by commas. An item without a number gets the
// one after its predecessor's, starting from 0: \"All,Red,Green,Blue\" gives 0, 1, 2, 3, and
// \"A:5,B\" gives 5 and 6.
std::vector<EnumEntrySpec> ParseEntries(const std::string& text, const std::string& line)
{
  std::vector<EnumEntrySpec> entries;
  std::stringstream in(text);
  std::string item;
  int64_t next = 0;
  while (std::getline(in, item, ',')) {
    EnumEntrySpec e;
    const size_t colon = item.find(':');
    // Without a colon the position is npos, and substr then takes the whole item as the name.
    e.name = item.substr(0, colon);
    try {
      // Base 0 lets the prefix choose the number system: \"0x01080001\" is read as hexadecimal and
      // \"2\" as decimal. A leading zero means octal, so \"010\" would be 8.
      e.value = colon == std::string::npos ? next : std::stoll(item.substr(colon + 1), nullptr, 0);
    } catch (const std::exception&) {
      // std::stoll throws for text that is no number and for one beyond 64 bits. Both are replaced
      // by an error that shows the line, which the original exception would not.
      throw std::runtime_error("simcam: bad enumeration entry in: " + line);
    }
    // Counting goes on from an explicit number as well, not just from the item's position.
    next = e.value + 1;
    entries.push_back(e);
  }
  // An empty text yields no items at all, so \"entries=\" ends here. A line without the key never
  // gets this far and is caught at the end of ParseFeature.
  if (entries.empty())
    throw std::runtime_error("simcam: an enumeration needs entries: " + line);
  return entries;
}

} // namespace

// The first three words are found by position, the rest by key. For \"Width integer RW value=640
// min=16 max=4096 inc=4\", words 0 to 2 give the name, the kind and the access, and the loop from
// word 3 on fills value, min, max and inc.
FeatureSpec ParseFeature(const std::string& line)
{
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() < 3)
    throw std::runtime_error("simcam: a feature needs a name, a kind and an access: " + line);
  // Fields whose key is absent from the line keep the defaults of FeatureSpec.
  FeatureSpec f;
  f.name = words[0];
  f.kind = ParseKind(words[1], line);
  f.access = words[2];
  // The access is kept as text and compared as text, here and in the chunk check below, so no
  // other spelling may get through.
  if (f.access != "RO" && f.access != "WO" && f.access != "RW")
    throw std::runtime_error("simcam: access must be RO, WO or RW: " + line);
  // The keys may come in any order. If one is given twice, the later one wins.
  for (size_t i = 3; i < words.size(); ++i) {
    // The word is split at its first equals sign, so a value may contain further ones.
    const size_t eq = words[i].find('=');
    if (eq == std::string::npos)
      throw std::runtime_error("simcam: key=value expected in: " + line);
    const std::string key = words[i].substr(0, eq);
    // The value may be empty. A placeholder such as \"{vendor}\" is ordinary text here and is
    // stored with its braces.
    const std::string value = words[i].substr(eq + 1);
    // The value, its limits and the increment are stored as text, whatever the kind, and are not
    // checked against each other. Numbers are converted for two keys: length is decimal, so
    // \"length=32\" is 32, while chunk is hexadecimal without a prefix, so \"chunk=4e0001\" is
    // 0x4e0001 or 5111809. The volatile flag is set by \"1\" and cleared by other text. An unknown
    // key is an error, so that a misspelled one does not go unnoticed.
    if (key == "value")
      f.value = value;
    else if (key == "min")
      f.min = value;
    else if (key == "max")
      f.max = value;
    else if (key == "inc")
      f.inc = value;
    else if (key == "unit")
      f.unit = value;
    else if (key == "repr")
      f.representation = value;
    else if (key == "length")
      f.length = static_cast<uint32_t>(std::stoul(value));
    else if (key == "entries")
      f.entries = ParseEntries(value, line);
    else if (key == "selector")
      f.selector = value;
    else if (key == "volatile")
      f.isVolatile = value == "1";
    else if (key == "chunk")
      f.chunkId = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
    else
      throw std::runtime_error("simcam: unknown feature key '" + key + "' in: " + line);
  }
  // The checks that involve several fields have to wait until the loop is done, because the keys
  // they depend on can stand anywhere in the line.
  if (f.kind == FeatureKind::Enumeration && f.entries.empty())
    throw std::runtime_error("simcam: an enumeration needs entries: " + line);
  // A length of 0 is refused for these two kinds. For the other kinds a length is accepted and not
  // looked at here.
  if ((f.kind == FeatureKind::String || f.kind == FeatureKind::Register) && f.length == 0)
    throw std::runtime_error("simcam: a string or register needs a length: " + line);
  // An ID of 0 marks a feature that does not come from a chunk, so \"chunk=0\" skips this check.
  // What passes with another ID is a read-only integer, float, boolean or enumeration. A selector
  // is allowed along with it, as ChunkGain has in the MATRIX VISION table.
  if (f.chunkId != 0 && (f.access != "RO" || f.kind == FeatureKind::String || f.kind == FeatureKind::Register ||
                         f.kind == FeatureKind::Command))
    throw std::runtime_error("simcam: a chunk feature is a read-only number, boolean or enumeration: " + line);
  return f;
}

// Gives a new list on each call, so the caller may change it without touching later ones. Names
// are compared exactly, and the built-in ones are tried before the Basler families, so a family of
// the same name would not be reached.
std::vector<FeatureSpec> FeatureSet(const std::string& name)
{
  if (name == "standard")
    return Parse(kStandard);
  if (name == "chunks")
    return Parse(kChunks);
  if (name == "files")
    return Parse(kFiles);
  if (name == "qz_marlet")
    return QzMarletFeatureSet();
  if (name == "matrixvision")
    return Parse(kMatrixVision);
  // Starts from the common MATRIX VISION features and lays the model's own over them by name.
  // LineSelector is in both tables: its entry stays at its old place in the list but now offers
  // Line0 to Line7 instead of Line0 to Line5. PtpEnable is only in the second table and is added
  // at the end.
  if (name == "mvbluecougar") {
    std::vector<FeatureSpec> set = Parse(kMatrixVision);
    for (const FeatureSpec& f : Parse(kMVBlueCougar)) {
      bool replaced = false;
      for (FeatureSpec& existing : set)
        if (existing.name == f.name) {
          // The whole spec is replaced and nothing is merged, so an overriding line must repeat
          // every key it wants to keep. TriggerSource, for instance, states its value again along
          // with the longer list of entries.
          existing = f;
          replaced = true;
        }
      // Appending has to wait until the search over the set is finished, because push_back may
      // move the elements and would invalidate the loop's iterators.
      if (!replaced)
        set.push_back(f);
    }
    return set;
  }
  // An empty set is a valid choice and has its own name, so that a mistyped name still ends in the
  // exception below and not in a camera without features.
  if (name == "none")
    return {};
  // BaslerFeatureSet reports through its result whether it knows the name, and the list is used
  // only in that case. It comes last because it is asked about any name that is left.
  std::vector<FeatureSpec> family;
  if (BaslerFeatureSet(name, family))
    return family;
  throw std::runtime_error("simcam: unknown feature set: " + name);
}

} // namespace simcam
