// The description document of a simulated camera, generated from its layout.
#include "register_layout.h"

#include <cctype>
#include <sstream>

namespace simcam {
namespace {

// GenICam names allow letters, digits and "_", beginning with a letter.
std::string CName(const std::string& text)
{
  // Each byte that is no letter or digit becomes one "_", so "cam-2 b" gives "cam_2_b". The cast
  // matters because isalnum is undefined for a negative char.
  std::string name;
  for (char c : text)
    name += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  // This runs on the replaced text: "2cam" becomes "N2cam", "-cam" becomes "N_cam" and an empty
  // text becomes "N".
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
    name = "N" + name;
  return name;
}

// Replaces in a single pass over the input, so the "&" of an entity just added is not escaped
// again. An apostrophe stays as it is, which is enough for text and for attributes in double
// quotes.
std::string Escape(const std::string& text)
{
  std::string out;
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
  }
  return out;
}

// Formats in a stream of its own, so the hex mode does not stick to the document's stream, which
// writes lengths and entry values in decimal.
std::string Hex(uint64_t v)
{
  std::ostringstream s;
  s << "0x" << std::hex << v;
  return s.str();
}

// A name shorter than three characters is compared as far as it goes, without an exception, and
// counts as "Standard".
const char* NameSpace(const std::string& name) { return name.compare(0, 3, "Sim") == 0 ? "Custom" : "Standard"; }

// An empty value writes no element at all, so a limit or unit that the feature does not give is
// absent from the document instead of empty.
void Element(std::ostream& out, const char* tag, const std::string& value)
{
  if (!value.empty())
    out << "    <" << tag << ">" << Escape(value) << "</" << tag << ">\n";
}

// The register behind a feature: address (indexed by the selector's register),
// length, access and port.
std::string ChunkPortName(uint32_t id)
{
  // RegisterBody and MakeDeviceXml both take the name from here, because a pPort finds its Port by
  // the exact text. ID 0x4e0001 gives "SimChunkPort4e0001".
  std::ostringstream s;
  s << "SimChunkPort" << std::hex << id;
  return s.str();
}

void RegisterBody(std::ostream& out, const PlacedFeature& p)
{
  out << "    <Visibility>Invisible</Visibility>\n";
  out << "    <Address>" << Hex(p.address) << "</Address>\n";
  // The index is the value of the selector's register, multiplied by the offset: with slots of 8
  // bytes, entry value 3 leads to the address plus 24. This relies on the layout reserving a slot
  // for each value up to the highest entry.
  if (p.selector)
    out << "    <pIndex Offset=\"" << p.slotSize << "\">" << p.selector->RegisterName() << "</pIndex>\n";
  out << "    <Length>" << p.slotSize << "</Length>\n";
  out << "    <AccessMode>" << p.spec.access << "</AccessMode>\n";
  // A chunk's registers go to the port of their own chunk, as their addresses count from the start
  // of that chunk's data and not from the camera's register space.
  out << "    <pPort>" << (p.IsChunk() ? ChunkPortName(p.spec.chunkId) : std::string("Device")) << "</pPort>\n";
  // These registers change without a write by the client, so a cached value would go stale; chunk
  // values, for one, differ from frame to frame.
  if ((p.spec.isVolatile || p.spec.kind == FeatureKind::Command || p.IsChunk()))
    out << "    <Cachable>NoCache</Cachable>\n";
}

// Registers in the camera's space are little-endian; chunk values follow the
// transport layer.
const char* Endianess(const PlacedFeature& p, bool bigEndianChunks)
{
  return p.IsChunk() && bigEndianChunks ? "BigEndian" : "LittleEndian";
}

// Integers, booleans, enumerations and commands all rest on this one register form; only the node
// in front of it differs.
void IntRegister(std::ostream& out, const PlacedFeature& p, bool bigEndianChunks)
{
  out << "  <IntReg Name=\"" << p.RegisterName() << "\">\n";
  RegisterBody(out, p);
  out << "    <Sign>Signed</Sign>\n    <Endianess>" << Endianess(p, bigEndianChunks) << "</Endianess>\n  </IntReg>\n";
}

// Most kinds give two nodes, the feature itself and the register its pValue names. String and
// Register features are registers already and give a single node under the feature's own name.
void Feature(std::ostream& out, const PlacedFeature& p, const RegisterLayout& layout, bool big)
{
  const FeatureSpec& f = p.spec;
  const std::string open = " Name=\"" + f.name + "\" NameSpace=\"" + NameSpace(f.name) + "\">\n";
  std::vector<std::string> selected;
  for (const PlacedFeature& other : layout.Features())
    if (other.selector == &p)
      selected.push_back(other.spec.name);

  switch (f.kind) {
  case FeatureKind::Integer:
    out << "  <Integer" << open << "    <pValue>" << p.RegisterName() << "</pValue>\n";
    Element(out, "Min", f.min);
    Element(out, "Max", f.max);
    Element(out, "Inc", f.inc);
    Element(out, "Unit", f.unit);
    Element(out, "Representation", f.representation);
    for (const std::string& s : selected)
      Element(out, "pSelected", s);
    out << "  </Integer>\n";
    IntRegister(out, p, big);
    break;
  case FeatureKind::Float:
    out << "  <Float" << open << "    <pValue>" << p.RegisterName() << "</pValue>\n";
    Element(out, "Min", f.min);
    Element(out, "Max", f.max);
    Element(out, "Unit", f.unit);
    out << "  </Float>\n";
    out << "  <FloatReg Name=\"" << p.RegisterName() << "\">\n";
    RegisterBody(out, p);
    out << "    <Endianess>" << Endianess(p, big) << "</Endianess>\n  </FloatReg>\n";
    break;
  case FeatureKind::Boolean:
    out << "  <Boolean" << open << "    <pValue>" << p.RegisterName() << "</pValue>\n";
    out << "    <OnValue>1</OnValue>\n    <OffValue>0</OffValue>\n";
    for (const std::string& s : selected)
      Element(out, "pSelected", s);
    out << "  </Boolean>\n";
    IntRegister(out, p, big);
    break;
  case FeatureKind::Enumeration:
    out << "  <Enumeration" << open;
    // Node names must be unique in the whole document, so an entry carries its feature's name in
    // front: "Off" of two enumerations gives two different nodes. Symbolic keeps the plain name
    // that clients set and read.
    for (const EnumEntrySpec& e : f.entries)
      out << "    <EnumEntry Name=\"" << f.name << "_" << e.name << "\" NameSpace=\"" << NameSpace(f.name)
          << "\">\n      <Value>" << e.value << "</Value>\n      <Symbolic>" << e.name << "</Symbolic>\n"
          << "    </EnumEntry>\n";
    out << "    <pValue>" << p.RegisterName() << "</pValue>\n";
    for (const std::string& s : selected)
      Element(out, "pSelected", s);
    out << "  </Enumeration>\n";
    IntRegister(out, p, big);
    break;
  case FeatureKind::Command:
    out << "  <Command" << open << "    <pValue>" << p.RegisterName() << "</pValue>\n";
    // Executing the command writes this value to the register below, which is how the camera sees
    // it.
    out << "    <CommandValue>1</CommandValue>\n  </Command>\n";
    IntRegister(out, p, big);
    break;
  case FeatureKind::Register:
    out << "  <Register" << open;
    out << "    <Address>" << Hex(p.address) << "</Address>\n";
    // The length declared for the feature, not its slot rounded up to 8 bytes: 10 stays 10 here,
    // while a string of length 10 shows its slot of 16.
    out << "    <Length>" << f.length << "</Length>\n";
    out << "    <AccessMode>" << f.access << "</AccessMode>\n    <pPort>Device</pPort>\n";
    out << "    <Cachable>NoCache</Cachable>\n";
    out << "  </Register>\n";
    break;
  case FeatureKind::String:
    out << "  <StringReg" << open;
    out << "    <Address>" << Hex(p.address) << "</Address>\n";
    // A string writes its own address block instead of calling RegisterBody, so a change to the
    // indexing there has to be made here too.
    if (p.selector)
      out << "    <pIndex Offset=\"" << p.slotSize << "\">" << p.selector->RegisterName() << "</pIndex>\n";
    out << "    <Length>" << p.slotSize << "</Length>\n";
    out << "    <AccessMode>" << f.access << "</AccessMode>\n    <pPort>Device</pPort>\n";
    if (f.isVolatile)
      out << "    <Cachable>NoCache</Cachable>\n";
    out << "  </StringReg>\n";
    break;
  }
}

} // namespace

// Builds the whole document in memory: the root category, the nodes of each feature, then the
// ports. Nodes refer to each other by name, so the category and the registers can name nodes that
// are written later. `bigEndianChunks` has to match the order WriteFrame uses, or clients read
// chunk values with their bytes reversed.
std::string MakeDeviceXml(const RegisterLayout& layout, const std::string& vendor, const std::string& model,
                          bool bigEndianChunks)
{
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      << "<RegisterDescription ModelName=\"" << CName(model) << "\" VendorName=\"" << CName(vendor)
      << "\" StandardNameSpace=\"None\" SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" "
         "SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" MinorVersion=\"0\" SubMinorVersion=\"0\" "
         "ProductGuid=\"5a1c0000-0000-4000-8000-000000000001\" VersionGuid=\"5a1c0000-0000-4000-8000-000000000002\" "
         "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n";
  out << "  <Category Name=\"Root\" NameSpace=\"Standard\">\n";
  // Features are listed flat and in layout order, those of the chunks included.
  for (const PlacedFeature& p : layout.Features())
    out << "    <pFeature>" << p.spec.name << "</pFeature>\n";
  out << "  </Category>\n";
  for (const PlacedFeature& p : layout.Features())
    Feature(out, p, layout, bigEndianChunks);
  // The ID is written as bare hex digits, 0x4e0001 as "4e0001", and equals the ID that WriteFrame
  // puts in the chunk's trailer; this is how a client attaches the data to the port.
  for (const auto& chunk : layout.Chunks())
    out << "  <Port Name=\"" << ChunkPortName(chunk.first) << "\" NameSpace=\"Custom\">\n    <ChunkID>" << std::hex
        << chunk.first << std::dec << "</ChunkID>\n  </Port>\n";
  // The port that all registers outside the chunks name in their pPort.
  out << "  <Port Name=\"Device\" NameSpace=\"Standard\"/>\n</RegisterDescription>\n";
  return out.str();
}

} // namespace simcam
