// Consistency of the whole table: names, references, placement and texts.
#include "device_model.h"

#include <cctype>
#include <set>

namespace qzgen {
namespace {

// Only the first character counts, so "0x10", "-5" and a lone "-" are constants while an empty
// text is not. The function of the same name in xml_nodes.cpp decides by the same test whether a
// value or a node reference is written, so the two have to agree.
bool isConstant(const std::string& text)
{
  return !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
}

[[noreturn]] void fail(const Table& table, int line, const std::string& text)
{
  throw TableError(table.file + ":" + std::to_string(line) + ": " + text);
}

} // namespace

// Stops at the first violation by throwing a TableError. All node names are collected before any
// reference is looked up, so a row may refer to a node further down the table.
void checkModel(const Table& table, const DeviceModel& model)
{
  // Every node of the document, once.
  std::set<std::string> nodes;
  auto add = [&](const std::string& name, int line) {
    if (!nodes.insert(name).second)
      fail(table, line, "the node name \"" + name + "\" is used twice");
  };
  // A StructReg is written without a Name, so its entries are the nodes that others can refer to,
  // not the register itself.
  for (const DeviceRegister& r : model.registers)
    if (r.node != "-" && r.node != "StructReg")
      add(r.nodeName(), r.line);
  for (const StructEntry& e : model.structEntries)
    add(e.name, e.line);
  // A feature of kind Register has the name of its register, which was added above; adding it
  // again would report a false duplicate.
  for (const Feature& f : model.features)
    if (f.value.kind != FeatureValue::Register)
      add(f.name, f.line);
  for (const Category& c : model.categories)
    add(c.name, c.line);
  for (const Formula& f : model.formulas)
    add(f.name, f.line);
  for (const ChunkPort& p : model.chunkPorts)
    add(p.name, p.line);
  for (const ChunkRegister& r : model.chunkRegisters)
    add(r.name, r.line);
  add("Device", 0);

  // An empty name stands for a reference that is not set and passes, as does a constant.
  auto ref = [&](const std::string& name, int line, const char* what) {
    if (!name.empty() && !isConstant(name) && !nodes.count(name))
      fail(table, line, std::string(what) + " \"" + name + "\" names no node");
  };
  for (const DeviceRegister& r : model.registers) {
    ref(r.option("paddress"), r.line, "pAddress");
    // Being a node is not enough here, the name has to belong to a register, hence no call of ref.
    if (r.has("via") && !model.registerNamed(r.option("via")))
      fail(table, r.line, "no register node \"" + r.option("via") + "\"");
    for (const std::string& i : split(r.option("invalidators"), ','))
      ref(i, r.line, "invalidator");
  }
  std::set<std::string> categories;
  int roots = 0;
  // The names are gathered in a pass of their own, so that a category may stand before its parent.
  for (const Category& c : model.categories) {
    categories.insert(c.name);
    roots += c.parent == "-";
  }
  if (roots != 1)
    throw TableError(table.file + ": there must be exactly one root category");
  for (const Category& c : model.categories) {
    if (c.parent != "-" && !categories.count(c.parent))
      fail(table, c.line, "no parent category \"" + c.parent + "\"");
    // The count test comes first because at() would throw std::out_of_range, which carries no
    // table line.
    if (!model.texts.count(c.name) || model.texts.at(c.name).toolTip.empty())
      fail(table, c.line, "category " + c.name + " has no tool tip");
  }
  for (const Feature& f : model.features) {
    if (f.category != "-" && !categories.count(f.category))
      fail(table, f.line, "no category \"" + f.category + "\"");
    if (!model.texts.count(f.name) || model.texts.at(f.name).toolTip.empty())
      fail(table, f.line, "feature " + f.name + " has no tool tip");
    ref(f.value.node, f.line, "the value");
    ref(f.value.selector, f.line, "the selector");
    for (const auto& i : f.value.indexed)
      ref(i.second, f.line, "the indexed value");
    ref(f.value.fallback, f.line, "the default value");
    ref(f.min, f.line, "the minimum");
    ref(f.max, f.line, "the maximum");
    ref(f.inc, f.line, "the increment");
    ref(f.implemented, f.line, "pIsImplemented");
    ref(f.available, f.line, "pIsAvailable");
    ref(f.locked, f.line, "pIsLocked");
    for (const std::string& s : f.selects)
      ref(s, f.line, "the selected feature");
    for (const EnumEntry& e : f.entries) {
      ref(e.implemented, e.line, "pIsImplemented");
      ref(e.available, e.line, "pIsAvailable");
    }
    if (f.type == "Enumeration" && f.entries.empty())
      fail(table, f.line, "enumeration " + f.name + " has no entries");
    // addFeature writes pSelected for these three types only; on another type the selection would
    // be dropped silently.
    if (!f.selects.empty() && f.type != "Integer" && f.type != "Enumeration" && f.type != "Boolean")
      fail(table, f.line, "only integers, enumerations and booleans select features");
    if (f.value.kind == FeatureValue::Register) {
      // addRegisterFeature dereferences the same lookup without a test and writes f.type as the
      // node kind, so both conditions must hold before the XML is written.
      const DeviceRegister* r = model.registerNamed(f.name);
      if (!r || r->node != f.type)
        fail(table, f.line, f.name + " is no " + f.type + " of the device registers");
      // The document takes the access of such a feature from the register, so a different one in
      // the feature's row would have no effect.
      if (f.access != r->documentAccess())
        fail(table, f.line, "the access of " + f.name + " differs from its register's");
    }
  }
  for (const Formula& f : model.formulas)
    for (const auto& v : f.variables)
      ref(v.second, f.line, "the variable");
  for (const ChunkPort& p : model.chunkPorts)
    ref(p.addressFormula, p.line, "the address formula");
}

} // namespace qzgen
