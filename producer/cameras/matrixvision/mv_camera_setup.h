// The configuration that the MATRIX VISION camera pairs (mvBlueCOUGAR and
// mvBlueFOX3) share: both are wired the same way. The left camera runs free
// and sends its exposure signal out on "Line0"; the right camera starts a
// frame on its input "Line4" and exposes for the width of the pulse. Both
// count their frames in "Counter1", which travels as chunk data with every
// image. The left camera's "Line1" to "Line3" are the pair's output lines 0
// to 2; "Counter2", "Timer1" and two logic gates make the source "every
// second exposure", and "Counter3" carries the current output configuration
// into every image. The left camera's sequencer runs the exposure series.
//
// Every access throws when the camera refuses it, unless said otherwise.
#pragma once

#include <qzg/nodes/features.h>

#include <cstdint>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {
namespace mvpair {

// An integer feature in the throwing mode; `igncache` reads it from the
// camera, not the node map's cache.
int64_t getInt(const qzg::NodeMapPtr& camera, const char* name, bool igncache = false);

// "UserSetSelector" = "Default" and "UserSetLoad".
void loadDefaultUserSet(const qzg::NodeMapPtr& camera);
// "ExposureAuto" and "GainAuto" "Off", "GainSelector" "AnalogAll".
void switchOffAutomatics(const qzg::NodeMapPtr& camera);

// The output lines "Line1" to "Line3" of the left camera constantly low
// ("UserOutput0" low, "UserOutput1" high), its "Line0" the exposure signal.
void setUpOutputs(const qzg::NodeMapPtr& left);
// The right camera starts a frame at the rising edge on "Line4" and exposes
// for the pulse's width.
void setUpTriggerReceiver(const qzg::NodeMapPtr& right);
// "Counter1": exposure ends on the left, rising edges on "Line4" on the
// right, both reset at the start of the acquisition, with the left camera's
// largest duration on both.
void setUpFrameCounters(const qzg::NodeMapPtr& left, const qzg::NodeMapPtr& right);
// "mvLogicGateOR1Output" high during every second exposure: "Counter2" ends
// at every second exposure start and starts "Timer1" for 95 % of a frame
// period at `maxFrameRate`, which the AND gate combines with the exposure.
void setUpAlternateChain(const qzg::NodeMapPtr& left, float maxFrameRate);
// "Counter3" never counts; its value is the output configuration code.
void setUpConfigurationCounter(const qzg::NodeMapPtr& left);
// User gamma 0.5.
void setUpGamma(const qzg::NodeMapPtr& camera);
// Only the exposure time varies between the sequencer's sets.
void setUpSequencer(const qzg::NodeMapPtr& left);

// The configuration code of the sources of output lines 0 to 2 (two bits
// each, line 0 lowest), and the pair's line source field of a code (one byte
// per output line).
int lineSourceCode(const int sources[3]);
uint32_t lineSourceField(int64_t code);
// The line status of a pair from the left camera's "ChunkLineStatusAll":
// the bits from "Line1" on, `mask` wide, with output i set when its code is
// 2 (exposure active) or 3 and `alternate` (the frame's "Counter2" is 1).
uint32_t pairLineStatus(int64_t lineStatusAll, uint32_t mask, int64_t code, bool alternate);

// Switches output line `line` (0 to 2) to `value` (0 low, 1 high, 2 exposure
// active, 3 every second exposure) on the left camera; "Counter3" holds 255
// during the change and the new code after it. False when nothing changed
// (line above 2, value unchanged or unknown).
bool applyLineSource(const qzg::NodeMapPtr& left, int sources[3], int line, int value);

// Programs the sequencer with `count` exposure times in seconds (below 1:
// one set of 0.005 s), each set followed by the next one at exposure end,
// cyclically. With `restoreExposure` the "ExposureTime" of before is
// written back afterwards.
void programSequencer(const qzg::NodeMapPtr& left, int count, const float times[], bool restoreExposure);

} // namespace mvpair
} // namespace qz_depth_engine
} // namespace GenTLCore
