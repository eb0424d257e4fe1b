// The sections "Device registers" and "Register structures".
#include "device_model.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace qzgen {
namespace {

RegisterKind parseKind(const Row& row, const std::string& text)
{
  static const std::map<std::string, RegisterKind> kinds = {
      {"string", RegisterKind::String}, {"block", RegisterKind::Block},     {"bool", RegisterKind::Bool},
      {"int32", RegisterKind::Int32},   {"uint32", RegisterKind::UInt32},   {"uint64", RegisterKind::UInt64},
      {"float32", RegisterKind::Float32},
  };
  auto it = kinds.find(text);
  if (it == kinds.end())
    row.fail("unknown register kind \"" + text + "\"");
  return it->second;
}

// The length a kind prescribes; 0 means that the row chooses it, as for strings and blocks.
uint32_t fixedBytes(RegisterKind kind)
{
  switch (kind) {
  case RegisterKind::Bool:
  case RegisterKind::Int32:
  case RegisterKind::UInt32:
  case RegisterKind::Float32: return 4;
  case RegisterKind::UInt64: return 8;
  default: return 0;
  }
}

// Needs r.kind, r.bytes and r.defaultCell to be set already: the kind selects the syntax and the
// length limits a string.
void parseDefault(const Row& row, DeviceRegister& r)
{
  const std::string& d = r.defaultCell;
  switch (r.kind) {
  case RegisterKind::String:
    // The bare word url is a marker, not a text; the quoted "url" would be an ordinary default of
    // three characters.
    if (d == "url") {
      r.isUrl = true;
    } else if (d.size() >= 2 && d.front() == '"' && d.back() == '"') {
      r.text = d.substr(1, d.size() - 2);
      // One byte stays free for the zero: with 4 bytes "abc" fits and "abcd" is refused.
      if (r.text.size() >= r.bytes)
        row.fail("default text does not fit with its terminating zero");
    } else {
      row.fail("a string default is a quoted text or url");
    }
    break;
  case RegisterKind::Block:
    if (d != "-")
      row.fail("a block has no default; write -");
    break;
  case RegisterKind::Bool:
    if (d != "true" && d != "false")
      row.fail("a bool default is true or false");
    r.integer = d == "true";
    break;
  case RegisterKind::Int32: {
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise be taken
    // for a bad default.
    errno = 0;
    const long long v = std::strtoll(d.c_str(), &end, 0);
    // An empty text needs its own test, since strtoll would stop at its end and look successful.
    // Base 0 also admits hexadecimal such as 0x10, which gives 16.
    if (d.empty() || errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
      row.fail("bad int32 default \"" + d + "\"");
    // A negative value is sign-extended to 64 bits: -1 is kept as 0xFFFFFFFFFFFFFFFF, whose low 32
    // bits are the int32 pattern.
    r.integer = static_cast<uint64_t>(v);
    break;
  }
  case RegisterKind::UInt32:
    r.integer = parseUnsigned(row, d, "uint32 default");
    if (r.integer > UINT32_MAX)
      row.fail("uint32 default out of range");
    break;
  case RegisterKind::UInt64: r.integer = parseUnsigned(row, d, "uint64 default"); break;
  case RegisterKind::Float32: {
    char* end = nullptr;
    r.real = std::strtod(d.c_str(), &end);
    if (d.empty() || *end != '\0')
      row.fail("bad float default \"" + d + "\"");
    break;
  }
  }
}

// Each row is checked by itself first; overlaps are looked for only when all registers are present
// and sorted.
void readRegisters(const Table& table, DeviceModel& model)
{
  std::set<std::string> names;
  for (const Row& row : table.section("Device registers").rows) {
    DeviceRegister r;
    r.line = row.line;
    const uint64_t address = parseUnsigned(row, row.at("address"), "address");
    if (address > UINT32_MAX)
      row.fail("address beyond 32 bits");
    r.address = static_cast<uint32_t>(address);
    r.name = row.at("name");
    // insert reports a repeated name through its second result. Names have to be unique because
    // registerAddressHeader makes a constant of each.
    if (r.name.empty() || !names.insert(r.name).second)
      row.fail("register name missing or used twice: \"" + r.name + "\"");
    r.kind = parseKind(row, row.at("kind"));
    const uint64_t bytes = parseUnsigned(row, row.at("bytes"), "length");
    if (fixedBytes(r.kind) != 0 && bytes != fixedBytes(r.kind))
      row.fail("length " + std::to_string(bytes) + " does not fit the kind");
    // Matters for strings and blocks, because the other kinds have passed the exact test above.
    if (bytes < 4 || bytes > UINT32_MAX)
      row.fail("a register has at least 4 bytes");
    r.bytes = static_cast<uint32_t>(bytes);
    const std::string& access = row.at("access");
    if (access != "R" && access != "W" && access != "RW")
      row.fail("access is R, W or RW");
    r.readable = access.find('R') != std::string::npos;
    r.writable = access.find('W') != std::string::npos;
    r.defaultCell = row.at("default");
    // Has to come after kind, length and default cell are stored, which it reads from r.
    parseDefault(row, r);
    r.node = row.at("node");
    r.xml = parseOptions(row.at("xml"));
    model.registers.push_back(std::move(r));
  }
  // The rows of the table may stand in any order. The sort lets the loop below compare neighbours
  // only, and registerRows takes over the resulting order.
  std::stable_sort(model.registers.begin(), model.registers.end(),
                   [](const DeviceRegister& a, const DeviceRegister& b) { return a.address < b.address; });
  for (size_t i = 1; i < model.registers.size(); ++i) {
    const DeviceRegister& previous = model.registers[i - 1];
    const DeviceRegister& next = model.registers[i];
    // Touching is allowed: after a register that ends at 0x104, the next may start at 0x104 but
    // not at 0x102.
    if (next.address < previous.end())
      throw TableError(table.file + ":" + std::to_string(next.line) + ": register " + next.name +
                       " overlaps with " + previous.name);
  }
}

void readStructEntries(const Table& table, DeviceModel& model)
{
  // Only registers whose node is StructReg can own entries, so their names are collected before
  // the rows are read.
  std::set<std::string> structs;
  for (const DeviceRegister& r : model.registers)
    if (r.node == "StructReg")
      structs.insert(r.nodeName());
  for (const Row& row : table.section("Register structures").rows) {
    StructEntry e;
    e.line = row.line;
    e.structName = row.at("register");
    e.name = row.at("entry");
    if (!structs.count(e.structName))
      row.fail("\"" + e.structName + "\" is no StructReg of the device registers");
    e.lsb = static_cast<int>(parseUnsigned(row, row.at("lsb"), "lsb"));
    e.msb = static_cast<int>(parseUnsigned(row, row.at("msb"), "msb"));
    // Counting from the most significant bit makes lsb the larger number: lsb 15 with msb 8 is a
    // field of eight bits.
    if (e.lsb > 31 || e.msb > e.lsb)
      row.fail("bits are numbered 0 (most significant) to 31 with msb <= lsb");
    const std::string& access = row.at("access");
    if (access != "RO" && access != "RW")
      row.fail("entry access is RO or RW");
    e.writable = access == "RW";
    model.structEntries.push_back(e);
  }
}

} // namespace

void readRegisterSections(const Table& table, DeviceModel& model)
{
  // The registers have to be read first, because the entries are checked against the StructReg
  // nodes among them.
  readRegisters(table, model);
  readStructEntries(table, model);
}

} // namespace qzgen
