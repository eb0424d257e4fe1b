// The features of the simulated Basler ace 2 cameras (GigE "ace2gige", USB
// "ace2usb"), on top of the sets "standard", "chunks" and "files".
#include "camera_features_basler.h"

namespace simcam {
namespace {

// What both ace 2 families share.
const char* const kAce2Common[] = {
  "UserSetSelector enum RW value=Default entries=Default,UserSet1",
  "UserSetLoad command WO",
  "ExposureAuto enum RW value=Continuous entries=Off,Once,Continuous",
  "ExposureMode enum RW value=Timed entries=Timed,TriggerWidth",
  "GainAuto enum RW value=Continuous entries=Off,Once,Continuous",
  "Gamma float RW value=1 min=0 max=4",
  "BalanceWhiteAuto enum RW value=Off entries=Off,Once,Continuous",
  "BalanceRatioSelector enum RW value=Red entries=Red,Green,Blue",
  "BalanceRatio float RW value=1|1|1 min=0 max=15.98 selector=BalanceRatioSelector",
  "DeviceTLVersionMajor integer RO value=1",
  "DeviceTLVersionMinor integer RO value=2",
  "WidthMax integer RO value=2448",
  "HeightMax integer RO value=2048",
  "TimestampLatch command WO",
  "TimestampLatchValue integer RO volatile=1",
  "AcquisitionFrameRateEnable boolean RW value=0",
  "AcquisitionFrameRate float RW value=10 min=0.1 max=1000",
  "TriggerSelector enum RW value=FrameStart entries=FrameStart,FrameBurstStart",
  "TriggerMode enum RW value=Off entries=Off,On",
  "TriggerSource enum RW value=Software entries=Software,Line1,Line2,Line3",
  "TriggerActivation enum RW value=RisingEdge entries=RisingEdge,FallingEdge,AnyEdge",
  "TriggerDelay float RW value=0 min=0 max=1000000",
  "TriggerSoftware command WO",
  "LineSelector enum RW value=Line1 entries=Line1,Line2,Line3",
  "LineMode enum RW value=Input entries=Input,Output selector=LineSelector",
  "LineInverter boolean RW value=0 selector=LineSelector",
  "LineSource enum RW value=Off entries=Off,UserOutput1,UserOutput2,ExposureActive,Timer1Active "
  "selector=LineSelector",
  "LineStatusAll integer RO value=0",
  "ChunkGainSelector enum RW value=All entries=All",
  // Each chunk that "ChunkSelector" offers comes in a chunk of its own, sent
  // while its "ChunkEnable" is on.
  "ChunkTimestamp integer RO chunk=4e0015",
  "ChunkExposureTime float RO chunk=4e0012",
  "ChunkGain float RO chunk=4e0013",
  "ChunkLineStatusAll integer RO chunk=4e0014",
};

// GigE: output lines, counters and the timer of the wiring (camera_io.cpp),
// PTP, throughput; the resulting frame rate is the one the camera runs at.
const char* const kAce2GigE[] = {
  "DeviceLinkSpeed integer RO value=1000000000",
  "DeviceLinkThroughputLimitMode enum RW value=Off entries=Off,On",
  "DeviceLinkThroughputLimit integer RW value=125000000 min=1000000 max=125000000",
  "ResultingFrameRate float RO volatile=1",
  "UserOutputSelector enum RW value=UserOutput1 entries=UserOutput1,UserOutput2",
  "UserOutputValue boolean RW value=0 selector=UserOutputSelector",
  "CounterSelector enum RW value=Counter1 entries=Counter1,Counter2",
  "CounterEventSource enum RW value=Off entries=Off,ExposureActive,Line2 selector=CounterSelector",
  "CounterEventActivation enum RW value=RisingEdge entries=RisingEdge,FallingEdge selector=CounterSelector",
  "CounterResetSource enum RW value=Off entries=Off,AcquisitionActive,Counter2End selector=CounterSelector",
  "CounterResetActivation enum RW value=RisingEdge entries=RisingEdge,FallingEdge selector=CounterSelector",
  "CounterTriggerSource enum RW value=Off entries=Off,AcquisitionActive selector=CounterSelector",
  "CounterTriggerActivation enum RW value=RisingEdge entries=RisingEdge,FallingEdge selector=CounterSelector",
  "CounterDuration integer RW value=0 min=1 max=65535 selector=CounterSelector",
  "CounterReset command WO",
  "CounterValue integer RO value=0 selector=CounterSelector volatile=1",
  "TimerSelector enum RW value=Timer1 entries=Timer1",
  "TimerTriggerSource enum RW value=Off entries=Off,Counter2End",
  "TimerDelay float RW value=0 min=0 max=1000000",
  "TimerDuration float RW value=0 min=0 max=1000000",
  "TimerTriggerArmDelay float RW value=0 min=0 max=1000000",
  "PtpEnable boolean RW value=0",
  "PtpDataSetLatch command WO",
  "PtpStatus enum RO value=Disabled volatile=1 "
  "entries=Initializing,Faulty,Disabled,Listening,PreMaster,Master,Passive,Uncalibrated,Slave",
  "PtpOffsetFromMaster integer RO value=0 volatile=1",
  "ChunkModeActive boolean RW value=0",
  "ChunkSelector enum RW value=Timestamp entries=CounterValue,ExposureTime,Gain,LineStatusAll,Timestamp",
  "ChunkEnable boolean RW value=0 selector=ChunkSelector",
  "ChunkCounterSelector enum RW value=Counter1 entries=Counter1,Counter2",
  "ChunkCounterValue integer RO chunk=4e0011 selector=ChunkCounterSelector",
};

// USB: no counters or outputs; the trigger arrives on line 1 of both from
// outside, from the source a camera's triggerRate configures
// (camera_trigger_line.cpp); without one its cameras run free.
const char* const kAce2USB[] = {
  "DeviceLinkSpeed integer RO value=400000000",
  "ChunkModeActive boolean RW value=0",
  "ChunkSelector enum RW value=Timestamp entries=Timestamp,LineStatusAll,ExposureTime,Gain",
  "ChunkEnable boolean RW value=0 selector=ChunkSelector",
};

// The array is taken by reference so that N comes from its type: a line added to a table is picked
// up without a count or an end marker to maintain. An element ends at its comma, not at its
// closing quote. The "LineSource" entry is two literals that the language joins into one line, and
// the blank before the first closing quote keeps "selector=" apart from the entries. A comma left
// out between two features would join them in the same way, with no compile error.
template <size_t N>
void Append(std::vector<FeatureSpec>& set, const char* const (&lines)[N])
{
  // Lines are parsed anew on each call, so a malformed one shows up as ParseFeature's
  // std::runtime_error when its set is asked for, not at build time. Specs keep the table's order
  // and nothing here looks for a name that is already in the set. "ChunkTimestamp integer RO
  // chunk=4e0015", for example, adds an Integer spec with access "RO" and the chunk ID 0x4e0015.
  for (const char* line : lines)
    set.push_back(ParseFeature(line));
}

} // namespace

// Builds the set from the common table followed by one family table, and reports an unknown name
// by its result instead of an exception. "ExposureTime" and "Gain", whose values
// "ChunkExposureTime" and "ChunkGain" carry, are in none of these tables and have to come from a
// set below this one.
bool BaslerFeatureSet(const std::string& name, std::vector<FeatureSpec>& out)
{
  // The match is exact, including case, and comes before the clear, so a refused name leaves the
  // caller's vector as it was. A further family needs its name here and its own branch below, or
  // it would get the USB lines.
  if (name != "ace2gige" && name != "ace2usb")
    return false;
  // The result replaces what the vector held; a caller that combines sets has to pass a separate
  // vector and join them itself.
  out.clear();
  // The common table declares chunk features, but the "ChunkSelector" and "ChunkEnable" that
  // switch them are in the family tables, because the entries differ: only GigE offers
  // "CounterValue".
  Append(out, kAce2Common);
  if (name == "ace2gige")
    Append(out, kAce2GigE);
  else
    Append(out, kAce2USB);
  // Reached only when every line has parsed; an exception on the way leaves the vector holding the
  // lines before the bad one.
  return true;
}

} // namespace simcam
