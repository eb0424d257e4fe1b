// Register nodes of the device port and of the chunk ports.
#include "xml_nodes.h"

namespace qzgen {
namespace {

// Address (or address formula), length, access, port, caching and invalidators.
void addRegisterElements(pugi::xml_node node, const DeviceRegister& r)
{
  // The formula takes the place of the fixed address; a device register never gets both elements.
  const std::string formula = r.option("paddress");
  if (formula.empty())
    addText(node, "Address", hexAddress(r.address, 4));
  else
    addText(node, "pAddress", formula);
  addText(node, "Length", std::to_string(r.bytes));
  addText(node, "AccessMode", r.documentAccess());
  addText(node, "pPort", "Device");
  if (r.has("nocache"))
    addText(node, "Cachable", "NoCache");
  // split gives no parts for a missing option, so no pInvalidator is written then.
  for (const std::string& i : split(r.option("invalidators"), ','))
    addText(node, "pInvalidator", i);
}

void addBits(pugi::xml_node node, const std::string& bit, const std::string& lsb, const std::string& msb)
{
  // A single bit takes precedence over a range; lsb and msb are ignored when bit is set.
  if (!bit.empty()) {
    addText(node, "Bit", bit);
  } else {
    addText(node, "LSB", lsb);
    addText(node, "MSB", msb);
  }
}

CommonElements registerCommon(const DeviceRegister& r)
{
  CommonElements c;
  const std::string vis = r.option("vis");
  // Registers are hidden unless their row asks for another visibility.
  c.visibility = vis.empty() ? "I" : vis;
  return c;
}

void addDeviceRegister(pugi::xml_node group, const DeviceModel& model, const DeviceRegister& r)
{
  // The structure gets a Comment instead of a Name, and its entries become the named nodes. That
  // is why this branch does not use addNode and returns early.
  if (r.node == "StructReg") {
    pugi::xml_node node = group.append_child("StructReg");
    node.append_attribute("Comment") = r.nodeName().c_str();
    addCommon(node, registerCommon(r));
    addRegisterElements(node, r);
    addText(node, "Endianess", "BigEndian");
    for (const StructEntry& e : model.structEntries) {
      if (e.structName != r.nodeName())
        continue;
      pugi::xml_node entry = addNode(node, "StructEntry", e.name, false);
      // A writable entry takes over the access of its register, so it is not offered more than the
      // register allows; the others are fixed to RO.
      addText(entry, "AccessMode", e.writable ? r.documentAccess() : "RO");
      // Equal bounds are one bit: 7 and 7 give Bit 7, whereas lsb 15 and msb 8 give the two range
      // elements.
      if (e.lsb == e.msb)
        addBits(entry, std::to_string(e.lsb), "", "");
      else
        addBits(entry, "", std::to_string(e.lsb), std::to_string(e.msb));
    }
    return;
  }
  pugi::xml_node node = addNode(group, r.node.c_str(), r.nodeName(), false);
  addCommon(node, registerCommon(r));
  addRegisterElements(node, r);
  if (r.node == "MaskedIntReg")
    addBits(node, r.option("bit"), r.option("lsb"), r.option("msb"));
  // Sign applies to integer nodes only, while the byte order below is needed for floats as well.
  if (r.node == "IntReg" || r.node == "MaskedIntReg")
    addText(node, "Sign", r.has("signed") ? "Signed" : "Unsigned");
  if (r.node == "IntReg" || r.node == "MaskedIntReg" || r.node == "FloatReg")
    addText(node, "Endianess", "BigEndian");
}

} // namespace

void addDeviceRegisters(pugi::xml_node root, const DeviceModel& model)
{
  // The pPort elements of all device registers refer to this name, and checkModel reserves it, so
  // a change has to be made in all of these places.
  pugi::xml_node port = addNode(root, "Port", "Device", true);
  // The initialiser is positional: the third field is the visibility, so reordering CommonElements
  // would put the "I" into another element.
  addCommon(port, CommonElements{"Port of the virtual device's registers.", "", "I", "", "", "", ""});
  pugi::xml_node group = root.append_child("Group");
  group.append_attribute("Comment") = "Registers of the device port";
  for (const DeviceRegister& r : model.registers) {
    // The lookup gives null for a register that is no feature, hence the test of f before its use.
    // Writing a register feature here too would put its node into the document twice.
    const Feature* f = model.featureNamed(r.nodeName());
    if (r.node == "-" || (f && f->value.kind == FeatureValue::Register))
      continue; // reached through another node's address, or written as a feature
    addDeviceRegister(group, model, r);
  }
}

// Each chunk gets a port of its own, and its registers refer to that port rather than to Device.
void addChunkPorts(pugi::xml_node root, const DeviceModel& model)
{
  for (const ChunkPort& p : model.chunkPorts) {
    pugi::xml_node group = root.append_child("Group");
    group.append_attribute("Comment") = ("Chunk " + p.chunkId).c_str();
    pugi::xml_node port = addNode(group, "Port", p.name, false);
    addCommon(port, CommonElements{"Port of the chunk with identifier " + p.chunkId + ".", "", "I", "", "", "", ""});
    addText(port, "ChunkID", p.chunkId);
    for (const ChunkRegister& r : model.chunkRegisters) {
      if (r.port != p.name)
        continue;
      // Every type other than "float" becomes an integer node, and below only "int" is signed.
      pugi::xml_node node = addNode(group, r.type == "float" ? "FloatReg" : "IntReg", r.name, false);
      addCommon(node, CommonElements{"", "", "I", "", "", "", ""});
      addText(node, "Address", hexAddress(r.offset, 2));
      // Written in addition to Address: GenApi adds the two up, so the offset counts from the
      // address that the formula yields.
      addText(node, "pAddress", p.addressFormula);
      addText(node, "Length", std::to_string(r.bytes));
      addText(node, "AccessMode", "RO");
      addText(node, "pPort", p.name);
      if (r.type != "float")
        addText(node, "Sign", r.type == "int" ? "Signed" : "Unsigned");
      // Chunk data is described as little-endian, unlike the registers of the device port.
      addText(node, "Endianess", "LittleEndian");
    }
  }
}

} // namespace qzgen
