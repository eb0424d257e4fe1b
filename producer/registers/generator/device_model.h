// The device table read into typed records, checked for consistency.
#pragma once

#include "table.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qzgen {

enum class RegisterKind
{
  String,
  Block,
  Bool,
  Int32,
  UInt32,
  UInt64,
  Float32,
};

struct DeviceRegister
{
  uint32_t address = 0;
  std::string name;
  RegisterKind kind = RegisterKind::UInt32;
  uint32_t bytes = 0;
  bool readable = false;
  bool writable = false;
  // Default: text (strings), integer (bool, integers), real (float), or the document's URL.
  bool isUrl = false;
  std::string text;
  uint64_t integer = 0;
  double real = 0;
  std::string defaultCell; // as written, for the generated code's comments
  std::string node;        // document node kind, "-" for none
  std::map<std::string, std::string> xml;
  int line = 0;

  uint64_t end() const { return uint64_t{address} + bytes; }
  // The name of its node in the document.
  std::string nodeName() const;
  // The access the document declares: "RO", "WO" or "RW".
  std::string documentAccess() const;
  std::string option(const std::string& key) const;
  bool has(const std::string& key) const { return xml.count(key) != 0; }
};

struct StructEntry
{
  std::string structName; // the StructReg node
  std::string name;
  int lsb = 0;
  int msb = 0;
  bool writable = false;
  int line = 0;
};

struct Category
{
  std::string name;
  std::string parent; // "-" for the root
  bool standard = true;
  std::string visibility; // B, E, G, I or -
  std::string access;     // ImposedAccessMode or empty
  std::vector<std::string> members; // features, then sub-categories
  int line = 0;
};

// Where a feature takes its value from.
struct FeatureValue
{
  enum Kind
  {
    Node,      // pValue
    Fixed,     // a read-only constant of the document
    NodeValue, // a value held by the node map
    Register,  // the feature is the device register node of its name
    Indexed,   // chosen by a selector
  };
  Kind kind = Node;
  std::string node;     // Node
  std::string constant; // Fixed, NodeValue
  std::string selector; // Indexed
  std::vector<std::pair<std::string, std::string>> indexed; // index, node or constant
  std::string fallback; // Indexed: default node or constant
};

struct EnumEntry
{
  std::string name;
  std::string value;
  bool standard = true;
  std::string implemented; // pIsImplemented
  std::string available;   // pIsAvailable
  std::string displayName;
  int line = 0;
};

struct Feature
{
  std::string name;
  std::string category; // "-" for helper nodes outside the categories
  std::string type;     // Integer, Float, Boolean, Command, Enumeration, StringReg, Register
  bool standard = true;
  std::string visibility;
  std::string access;
  FeatureValue value;
  std::string min, max, inc;
  std::string unit;
  std::string implemented, available, locked, representation;
  std::string onValue, offValue, commandValue;
  std::vector<std::string> selects;
  std::vector<EnumEntry> entries;
  int line = 0;
};

struct Formula
{
  std::string name;
  bool integer = true; // IntSwissKnife, else SwissKnife
  std::string expression;
  std::vector<std::pair<std::string, std::string>> variables; // name, node
  int line = 0;
};

struct ChunkPort
{
  std::string name;
  std::string chunkId; // hexadecimal digits as in the document
  uint32_t id = 0;
  int kind = 0;
  uint32_t entryBytes = 0;
  uint32_t entries = 0;
  std::string addressFormula;
  int line = 0;
};

struct ChunkRegister
{
  std::string port;
  uint32_t offset = 0;
  uint32_t bytes = 0;
  std::string type; // uint, int, float
  std::string name;
  int line = 0;
};

struct Texts
{
  std::string displayName;
  std::string toolTip;
};

struct DeviceModel
{
  std::map<std::string, std::string> document;
  std::vector<DeviceRegister> registers; // in address order
  std::vector<StructEntry> structEntries;
  std::vector<Category> categories; // in table order
  std::vector<Feature> features;    // in table order
  std::vector<Formula> formulas;
  std::vector<ChunkPort> chunkPorts; // in layout order
  std::vector<ChunkRegister> chunkRegisters;
  std::map<std::string, Texts> texts;

  const DeviceRegister* registerNamed(const std::string& name) const;
  const Feature* featureNamed(const std::string& name) const;
  // Version of the document from "Version" (major, minor, sub-minor).
  void version(int& major, int& minor, int& subMinor) const;
};

DeviceModel buildModel(const Table& table);

// Parts of buildModel, one per group of sections.
void readRegisterSections(const Table& table, DeviceModel& model);
void readFeatureSections(const Table& table, DeviceModel& model);
void readChunkSections(const Table& table, DeviceModel& model);
// Every name unique, every reference resolved, every feature placed and described.
void checkModel(const Table& table, const DeviceModel& model);

// Cell helpers shared by the readers.
uint64_t parseUnsigned(const Row& row, const std::string& text, const char* what);
bool parseStandard(const Row& row, const std::string& text);

} // namespace qzgen
