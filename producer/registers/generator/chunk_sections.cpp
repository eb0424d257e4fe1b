// The sections "Chunk ports" and "Chunk registers".
#include "device_model.h"

#include <algorithm>

namespace qzgen {

void readChunkSections(const Table& table, DeviceModel& model)
{
  for (const Row& row : table.section("Chunk ports").rows) {
    ChunkPort p;
    p.line = row.line;
    p.name = row.at("port");
    p.chunkId = row.at("chunk id");
    const uint64_t id = parseUnsigned(row, "0x" + p.chunkId, "chunk id");
    if (p.chunkId.size() != 8 || id > UINT32_MAX)
      row.fail("a chunk id is eight hexadecimal digits");
    p.id = static_cast<uint32_t>(id);
    p.kind = static_cast<int>(parseUnsigned(row, row.at("kind"), "chunk kind"));
    p.entryBytes = static_cast<uint32_t>(parseUnsigned(row, row.at("entry bytes"), "entry size"));
    p.entries = static_cast<uint32_t>(parseUnsigned(row, row.at("entries"), "entry count"));
    if (p.entryBytes == 0 || p.entryBytes % 4 != 0 || p.entries == 0)
      row.fail("entries are a multiple of 4 bytes long, and there is at least one");
    p.addressFormula = row.at("address formula");
    for (const ChunkPort& other : model.chunkPorts)
      if (other.id == p.id || other.kind == p.kind)
        row.fail("chunk id and kind must be unique");
    model.chunkPorts.push_back(p);
  }
  for (const Row& row : table.section("Chunk registers").rows) {
    ChunkRegister r;
    r.line = row.line;
    r.port = row.at("port");
    r.offset = static_cast<uint32_t>(parseUnsigned(row, row.at("offset"), "offset"));
    r.bytes = static_cast<uint32_t>(parseUnsigned(row, row.at("bytes"), "length"));
    r.type = row.at("type");
    r.name = row.at("register");
    if (r.type != "uint" && r.type != "int" && r.type != "float")
      row.fail("a chunk register is uint, int or float");
    if ((r.bytes != 4 && r.bytes != 8) || (r.type == "float" && r.bytes != 4))
      row.fail("chunk registers have 4 or 8 bytes, floats 4");
    auto port = std::find_if(model.chunkPorts.begin(), model.chunkPorts.end(),
                             [&](const ChunkPort& p) { return p.name == r.port; });
    if (port == model.chunkPorts.end())
      row.fail("no chunk port \"" + r.port + "\"");
    if (uint64_t{r.offset} + r.bytes > port->entryBytes)
      row.fail("the field does not fit into an entry of " + std::to_string(port->entryBytes) + " bytes");
    for (const ChunkRegister& other : model.chunkRegisters)
      if (other.port == r.port && r.offset < other.offset + other.bytes && other.offset < r.offset + r.bytes)
        row.fail("the field overlaps " + other.name);
    model.chunkRegisters.push_back(r);
  }
}

} // namespace qzgen
