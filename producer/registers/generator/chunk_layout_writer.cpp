#include "chunk_layout_writer.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace qzgen {
namespace {

const char* kOpen = "namespace GenTLCore {\nnamespace qz_depth_engine {\n";
const char* kClose = "} // namespace qz_depth_engine\n} // namespace GenTLCore\n";

} // namespace

std::string chunkLayoutHeader(const DeviceModel& model)
{
  std::ostringstream out;
  out << "// The chunks behind the image data of a buffer and the fields of their\n"
         "// entries. Generated from the device table; do not edit.\n"
         "#pragma once\n\n#include <cstdint>\n\n"
      << kOpen << "namespace ChunkLayout {\n\n"
      << "struct Chunk\n{\n  uint32_t id;\n  int kind;\n  uint32_t entryBytes;\n  uint32_t entries;\n};\n\n"
      << "// In layout order; each is followed by its trailer of id and length.\n"
      << "constexpr Chunk kChunks[] = {\n";
  uint32_t reserved = 8; // the trailer of the image data
  for (const ChunkPort& p : model.chunkPorts) {
    out << "    {" << p.id << "u, " << p.kind << ", " << p.entryBytes << "u, " << p.entries << "u}, // " << p.name
        << "\n";
    reserved += p.entryBytes * p.entries + 8;
  }
  out << "};\nconstexpr unsigned kChunkCount = " << model.chunkPorts.size() << ";\n\n"
      << "// Bytes that the chunks and all trailers take behind the image data.\n"
      << "constexpr uint32_t kReservedSize = " << reserved << "u;\n\n";
  for (const ChunkPort& p : model.chunkPorts)
    out << "constexpr int k" << p.name.substr(0, p.name.size() - 4) << "Kind = " << p.kind << ";\n";
  out << "\n// A field: its chunk kind, offset inside the entry and length.\n"
         "struct Field\n{\n  int kind;\n  uint32_t offset;\n  uint32_t bytes;\n};\n\n";
  for (const ChunkRegister& r : model.chunkRegisters) {
    const auto port = std::find_if(model.chunkPorts.begin(), model.chunkPorts.end(),
                                   [&](const ChunkPort& p) { return p.name == r.port; });
    out << "constexpr Field " << r.name << " = {" << port->kind << ", 0x" << std::hex << std::uppercase
        << std::setw(2) << std::setfill('0') << r.offset << std::dec << "u, " << r.bytes << "u}; // " << r.type
        << "\n";
  }
  out << "\n} // namespace ChunkLayout\n" << kClose;
  return out.str();
}

std::string documentHeader(const DeviceModel& model)
{
  int major = 0, minor = 0, subMinor = 0;
  model.version(major, minor, subMinor);
  std::ostringstream out;
  out << "// Version of the virtual device's description document. Generated from the\n"
         "// device table; do not edit.\n#pragma once\n\n"
      << kOpen << "\nconstexpr int kDeviceDocumentVersionMajor = " << major
      << ";\nconstexpr int kDeviceDocumentVersionMinor = " << minor
      << ";\nconstexpr int kDeviceDocumentVersionSubMinor = " << subMinor << ";\n\n"
      << kClose;
  return out.str();
}

} // namespace qzgen
