#include "register_layout_writer.h"

#include <algorithm>
#include <iomanip>
#include <limits>
#include <sstream>

namespace qzgen {
namespace {

const char* kindName(const DeviceRegister& r)
{
  if (r.isUrl)
    return "Url";
  switch (r.kind) {
  case RegisterKind::String: return "String";
  case RegisterKind::Block: return "Block";
  case RegisterKind::Bool: return "Bool";
  case RegisterKind::Int32: return "Int32";
  case RegisterKind::UInt32: return "UInt32";
  case RegisterKind::UInt64: return "UInt64";
  case RegisterKind::Float32: return "Float32";
  }
  return "Block";
}

std::string cString(const std::string& text)
{
  std::ostringstream out;
  out << '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\')
      out << '\\' << c;
    else if (c < 0x20 || c >= 0x7F)
      out << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int(c) << "\"\"" << std::dec;
    else
      out << c;
  }
  out << '"';
  return out.str();
}

std::string hex(uint32_t value)
{
  std::ostringstream out;
  out << "0x" << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << value << "u";
  return out.str();
}

} // namespace

std::string registerRows(const DeviceModel& model)
{
  std::ostringstream out;
  out << "// Generated from the device table; do not edit.\n";
  out << std::setprecision(std::numeric_limits<double>::max_digits10);
  for (const DeviceRegister& r : model.registers) {
    out << "{StereoRegisterRow::" << kindName(r) << ", " << hex(r.address) << ", " << r.bytes << "u, "
        << (r.readable ? "true" : "false") << ", " << (r.writable ? "true" : "false") << ", "
        << cString(r.text) << ", " << r.integer << "ull, " << r.real << "}, // " << r.name << "\n";
  }
  return out.str();
}

std::string registerAddressHeader(const DeviceModel& model)
{
  std::ostringstream out;
  out << "// Addresses of the virtual device's registers, named after their\n"
         "// description-document nodes. Generated from the device table; do not edit.\n"
         "#pragma once\n\n"
         "namespace GenTLCore {\nnamespace qz_depth_engine {\nnamespace StereoRegister {\n\n";
  uint64_t end = 0;
  for (const DeviceRegister& r : model.registers) {
    out << "constexpr unsigned " << r.name << " = " << hex(r.address) << "; // " << r.bytes << " bytes\n";
    end = std::max(end, r.end());
  }
  out << "\n// One past the last register.\nconstexpr unsigned RegistersEnd = " << hex(static_cast<uint32_t>(end))
      << ";\n\n} // namespace StereoRegister\n} // namespace qz_depth_engine\n} // namespace GenTLCore\n";
  return out.str();
}

} // namespace qzgen
