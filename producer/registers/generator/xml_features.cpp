// Categories, features and formulas of the description document.
#include "xml_nodes.h"

namespace qzgen {
namespace {

// Gathers what addCommon writes for a feature; fields left empty produce no element.
CommonElements commonOf(const DeviceModel& model, const Feature& f)
{
  CommonElements c;
  auto texts = model.texts.find(f.name);
  if (texts != model.texts.end()) {
    c.toolTip = texts->second.toolTip;
    c.displayName = texts->second.displayName;
  }
  // Invisible features get no derived display name, though one given in the texts is kept.
  if (c.displayName.empty() && f.visibility != "I")
    c.displayName = spacedName(f.name);
  c.visibility = f.visibility;
  c.implemented = f.implemented;
  c.available = f.available;
  c.locked = f.locked;
  // A register feature states its access in its own AccessMode element, so none is imposed on it.
  if (f.value.kind != FeatureValue::Register)
    c.imposedAccess = f.access;
  return c;
}

// Value, pValue or the indexed form, in the schema's order.
void addValue(pugi::xml_node node, const Feature& f)
{
  const FeatureValue& v = f.value;
  switch (v.kind) {
  case FeatureValue::Node: addText(node, "pValue", v.node); break;
  case FeatureValue::Fixed:
  case FeatureValue::NodeValue:
    // A Boolean is written as a number: "false" and "0" become 0, "true" becomes 1.
    if (f.type == "Boolean")
      addText(node, "Value", v.constant == "0" || v.constant == "false" ? "0" : "1");
    else
      addText(node, "Value", v.constant);
    break;
  case FeatureValue::Indexed:
    addText(node, "pIndex", v.selector);
    for (const auto& i : v.indexed) {
      // A constant such as "5" goes into ValueIndexed, a node name into pValueIndexed. The element
      // is built by hand because addText returns nothing to which the Index attribute could be
      // attached.
      pugi::xml_node e = node.append_child(isConstant(i.second) ? "ValueIndexed" : "pValueIndexed");
      e.append_attribute("Index") = i.first.c_str();
      e.text() = i.second.c_str();
    }
    addValueOrNode(node, "ValueDefault", v.fallback);
    break;
  // Nothing to write: addRegisterFeature handles this kind and reads the value through the
  // register's address.
  case FeatureValue::Register: break;
  }
}

void addSelected(pugi::xml_node node, const Feature& f)
{
  for (const std::string& s : f.selects)
    addText(node, "pSelected", s);
}

void addEntries(pugi::xml_node node, const Feature& f)
{
  for (const EnumEntry& e : f.entries) {
    // Entries have neither tool tip nor visibility in the table model, so only the other common
    // fields are filled in.
    pugi::xml_node entry = addNode(node, "EnumEntry", e.name, e.standard);
    CommonElements c;
    c.displayName = e.displayName;
    c.implemented = e.implemented;
    c.available = e.available;
    addCommon(entry, c);
    addText(entry, "Value", e.value);
  }
}

void addRegisterFeature(pugi::xml_node parent, const DeviceModel& model, const Feature& f)
{
  // The lookup gives a pointer that may be null; checkModel refuses a register feature without its
  // register, so it has to run first.
  const DeviceRegister& r = *model.registerNamed(f.name);
  pugi::xml_node node = addNode(parent, f.type.c_str(), f.name, f.standard);
  addCommon(node, commonOf(model, f));
  addText(node, "Address", hexAddress(r.address, 4));
  addText(node, "Length", std::to_string(r.bytes));
  // Taken from the register, not from f.access; checkModel makes sure that the two are equal.
  addText(node, "AccessMode", r.documentAccess());
  addText(node, "pPort", "Device");
  if (r.has("nocache"))
    addText(node, "Cachable", "NoCache");
}

void addFeature(pugi::xml_node parent, const DeviceModel& model, const Feature& f)
{
  // Features that are registers themselves need address and port instead of a value, so they leave
  // before the common path.
  if (f.value.kind == FeatureValue::Register) {
    addRegisterFeature(parent, model, f);
    return;
  }
  pugi::xml_node node = addNode(parent, f.type.c_str(), f.name, f.standard);
  addCommon(node, commonOf(model, f));
  // The branches differ in the order of elements as well as in their choice, so shared calls
  // cannot simply be moved out: an enumeration has its entries before its value, a Boolean its on
  // and off values after it.
  if (f.type == "Enumeration") {
    addEntries(node, f);
    addValue(node, f);
    addSelected(node, f);
  } else if (f.type == "Command") {
    addValue(node, f);
    addText(node, "CommandValue", f.commandValue);
  } else if (f.type == "Boolean") {
    addValue(node, f);
    addText(node, "OnValue", f.onValue);
    addText(node, "OffValue", f.offValue);
    addSelected(node, f);
  } else { // Integer, Float
    addValue(node, f);
    // A limit may be fixed or come from a node: "0" gives Min, a node name gives pMin. An empty
    // one is left out.
    addValueOrNode(node, "Min", f.min);
    addValueOrNode(node, "Max", f.max);
    addValueOrNode(node, "Inc", f.inc);
    addText(node, "Unit", f.unit);
    addText(node, "Representation", f.representation);
    // A Float ends up in this branch too but can select nothing, which checkModel has enforced.
    if (f.type == "Integer")
      addSelected(node, f);
  }
}

} // namespace

// Writes one group with all categories, then one group of features per category, and finally the
// features that belong to none.
void addCategoriesAndFeatures(pugi::xml_node root, const DeviceModel& model)
{
  pugi::xml_node group = root.append_child("Group");
  group.append_attribute("Comment") = "Categories";
  for (const Category& c : model.categories) {
    pugi::xml_node node = addNode(group, "Category", c.name, c.standard);
    CommonElements common;
    auto texts = model.texts.find(c.name);
    if (texts != model.texts.end()) {
      common.toolTip = texts->second.toolTip;
      common.displayName = texts->second.displayName;
    }
    common.visibility = c.visibility;
    common.imposedAccess = c.access;
    addCommon(node, common);
    // The order of the pFeature elements follows the order of the members.
    for (const std::string& m : c.members)
      addText(node, "pFeature", m);
  }
  for (const Category& c : model.categories) {
    pugi::xml_node features;
    // Going through all features for each category keeps the table's order within a group. A
    // feature with an unknown category would match nowhere and vanish, which is why checkModel
    // refuses it.
    for (const Feature& f : model.features) {
      if (f.category != c.name)
        continue;
      // An empty handle tests false, so the group is created at the first match and a category
      // without features leaves no empty group.
      if (!features) {
        features = root.append_child("Group");
        // pugixml copies the text, so the temporary string need not outlive the assignment.
        features.append_attribute("Comment") = (c.name + " features").c_str();
      }
      addFeature(features, model, f);
    }
  }
  pugi::xml_node helpers;
  for (const Feature& f : model.features) {
    // Here "-" marks a feature outside the category tree; other nodes can still refer to it by
    // name.
    if (f.category != "-")
      continue;
    if (!helpers) {
      helpers = root.append_child("Group");
      helpers.append_attribute("Comment") = "Values chosen by selectors";
    }
    addFeature(helpers, model, f);
  }
}

void addFormulas(pugi::xml_node root, const DeviceModel& model)
{
  pugi::xml_node group = root.append_child("Group");
  group.append_attribute("Comment") = "Formulas";
  for (const Formula& f : model.formulas) {
    pugi::xml_node node = addNode(group, f.integer ? "IntSwissKnife" : "SwissKnife", f.name, false);
    CommonElements c;
    // Formulas are helpers for other nodes, so they are hidden from users at every visibility
    // level.
    c.visibility = "I";
    addCommon(node, c);
    for (const auto& v : f.variables) {
      // Name is the symbol used in the expression and the element's text is the node that supplies
      // its value.
      pugi::xml_node variable = node.append_child("pVariable");
      variable.append_attribute("Name") = v.first.c_str();
      variable.text() = v.second.c_str();
    }
    addText(node, "Formula", f.expression);
  }
}

} // namespace qzgen
