// The features of a simulated camera, described as data: one line per
// feature, "<Name> <kind> <access> [key=value ...]" with
//   kind    integer, float, string, boolean, enum, command or register (bytes)
//   access  RO, WO or RW
//   keys    value (start value; strings may hold {vendor}, {model}, {serial},
//           {version}, {userName} and {id}), min, max, inc, unit,
//           repr (Linear, HexNumber, IPV4Address, MACAddress; integers),
//           length (bytes of a string or register, default 64),
//           entries (enum: Name:value,Name:value,...; values default to 0, 1, ...),
//           selector (an enum feature whose current entry selects one of
//           several values of this feature; value may then list one start
//           value per entry value, separated by "|"), volatile (1: never
//           cached, for values the camera changes itself), chunk (the hex ID
//           of the chunk that carries the value in grabbed buffers: such a
//           feature has no register; the stream writes "ChunkTimestamp",
//           "ChunkFrameID" and "ChunkCounterValue" from the frame and any other
//           "Chunk<X>" from the camera's feature X; a selected chunk feature
//           takes one value per selector entry, "ChunkCounterValue" counter
//           n + 1 at entry n).
// Values in double quotes may hold blanks. Feature sets are named lists of
// such lines (FeatureSet); a camera family adds its own set to the table in
// camera_features.cpp. Behaviour beyond storing values (commands, computed
// values) is bound to feature names in camera_model.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simcam {

enum class FeatureKind { Integer, Float, String, Boolean, Enumeration, Command, Register };

struct EnumEntrySpec
{
  std::string name;
  int64_t value = 0;
};

struct FeatureSpec
{
  std::string name;
  FeatureKind kind = FeatureKind::Integer;
  std::string access = "RW";
  std::string value;
  std::string min;
  std::string max;
  std::string inc;
  std::string unit;
  std::string representation;
  uint32_t length = 64;
  std::vector<EnumEntrySpec> entries;
  std::string selector;
  bool isVolatile = false;
  uint32_t chunkId = 0; // not 0: a chunk feature

  bool Readable() const { return access != "WO"; }
  bool Writable() const { return access != "RO"; }
};

// std::runtime_error for a malformed line.
FeatureSpec ParseFeature(const std::string& line);
// The lines of a named set; std::runtime_error for an unknown name.
std::vector<FeatureSpec> FeatureSet(const std::string& name);

} // namespace simcam
