// The device table read into typed records, checked for consistency.
#pragma once

#include "table.h"

#include <cstdint>
#include <map>
#include <string>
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

struct DeviceModel
{
  std::vector<DeviceRegister> registers; // in address order
  std::vector<StructEntry> structEntries;
};

DeviceModel buildModel(const Table& table);

} // namespace qzgen
