// The sections "Categories", "Features", "Entries", "Formulas" and "Texts".
#include "device_model.h"

#include <cctype>
#include <set>

namespace qzgen {
namespace {

bool isName(const std::string& text)
{
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
    return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
      return false;
  return true;
}

std::string after(const std::string& text, const std::string& prefix)
{
  return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : std::string();
}

void checkVisibility(const Row& row, const std::string& v)
{
  if (v != "B" && v != "E" && v != "G" && v != "I" && v != "-")
    row.fail("visibility is B, E, G, I or -, not \"" + v + "\"");
}

void checkAccess(const Row& row, const std::string& a)
{
  if (!a.empty() && a != "RO" && a != "RW" && a != "WO")
    row.fail("access is RO, RW, WO or blank, not \"" + a + "\"");
}

// "by SEL (0: X; 1: Y; default Z)"
FeatureValue parseIndexed(const Row& row, const std::string& text)
{
  FeatureValue v;
  v.kind = FeatureValue::Indexed;
  const size_t open = text.find(" (");
  if (open == std::string::npos || text.back() != ')')
    row.fail("expected \"by Selector (index: value; ...; default value)\"");
  v.selector = text.substr(3, open - 3);
  for (const std::string& item : split(text.substr(open + 2, text.size() - open - 3), ';')) {
    const std::string fallback = after(item, "default ");
    if (!fallback.empty()) {
      v.fallback = fallback;
      continue;
    }
    const size_t colon = item.find(':');
    if (colon == std::string::npos)
      row.fail("indexed value without index: \"" + item + "\"");
    v.indexed.emplace_back(trim(item.substr(0, colon)), trim(item.substr(colon + 1)));
  }
  if (v.fallback.empty() || v.indexed.empty())
    row.fail("an indexed value needs entries and a default");
  return v;
}

FeatureValue parseValue(const Row& row, const std::string& text)
{
  FeatureValue v;
  if (text == "register") {
    v.kind = FeatureValue::Register;
  } else if (!after(text, "fixed ").empty()) {
    v.kind = FeatureValue::Fixed;
    v.constant = after(text, "fixed ");
  } else if (!after(text, "node ").empty()) {
    v.kind = FeatureValue::NodeValue;
    v.constant = after(text, "node ");
  } else if (text.compare(0, 3, "by ") == 0) {
    v = parseIndexed(row, text);
  } else if (isName(text)) {
    v.node = text;
  } else {
    row.fail("cannot read the value \"" + text + "\"");
  }
  return v;
}

void parseLimits(const Row& row, const std::string& text, Feature& f)
{
  for (const std::string& part : split(text, ',')) {
    if (part.empty())
      continue;
    if (!after(part, "min ").empty())
      f.min = after(part, "min ");
    else if (!after(part, "max ").empty())
      f.max = after(part, "max ");
    else if (!after(part, "inc ").empty())
      f.inc = after(part, "inc ");
    else
      row.fail("limits are \"min X\", \"max X\" or \"inc X\", not \"" + part + "\"");
  }
}

void parseNotes(const Row& row, const std::string& text, Feature& f)
{
  static const std::set<std::string> known = {"impl", "avail", "locked", "repr", "on", "off", "writes", "selects"};
  const std::map<std::string, std::string> notes = parseOptions(text);
  for (const auto& n : notes)
    if (!known.count(n.first) || n.second.empty())
      row.fail("unknown note \"" + n.first + "\"");
  auto get = [&](const char* key) {
    auto it = notes.find(key);
    return it == notes.end() ? std::string() : it->second;
  };
  f.implemented = get("impl");
  f.available = get("avail");
  f.locked = get("locked");
  f.representation = get("repr");
  f.onValue = get("on");
  f.offValue = get("off");
  f.commandValue = get("writes");
  for (const std::string& s : split(get("selects"), ','))
    if (!s.empty())
      f.selects.push_back(s);
}

void readFeatures(const Table& table, DeviceModel& model)
{
  static const std::set<std::string> types = {"Integer", "Float",       "Boolean",  "Command",
                                              "Enumeration", "StringReg", "Register"};
  for (const Row& row : table.section("Features").rows) {
    Feature f;
    f.line = row.line;
    f.name = row.at("feature");
    if (!isName(f.name))
      row.fail("bad feature name \"" + f.name + "\"");
    f.category = row.at("category");
    f.type = row.at("type");
    if (!types.count(f.type))
      row.fail("unknown feature type \"" + f.type + "\"");
    f.standard = parseStandard(row, row.at("ns"));
    f.visibility = row.at("vis");
    checkVisibility(row, f.visibility);
    f.access = row.at("access");
    checkAccess(row, f.access);
    f.value = parseValue(row, row.at("value"));
    parseLimits(row, row.at("limits"), f);
    f.unit = row.at("unit");
    parseNotes(row, row.at("notes"), f);
    if (f.type == "Command" && f.commandValue.empty())
      row.fail("a command needs writes=");
    if ((f.type == "StringReg" || f.type == "Register") != (f.value.kind == FeatureValue::Register))
      row.fail("StringReg and Register features, and only they, are registers");
    model.features.push_back(std::move(f));
  }
}

void readEntries(const Table& table, DeviceModel& model)
{
  for (const Row& row : table.section("Entries").rows) {
    Feature* owner = nullptr;
    for (Feature& f : model.features)
      if (f.name == row.at("feature"))
        owner = &f;
    if (!owner || owner->type != "Enumeration")
      row.fail("\"" + row.at("feature") + "\" is no enumeration of the feature table");
    EnumEntry e;
    e.line = row.line;
    e.name = row.at("entry");
    if (!isName(e.name))
      row.fail("bad entry name \"" + e.name + "\"");
    e.value = row.at("value");
    parseUnsigned(row, e.value, "entry value");
    e.standard = parseStandard(row, row.at("ns"));
    const std::map<std::string, std::string> condition = parseOptions(row.at("condition"));
    for (const auto& c : condition) {
      if (c.first == "avail")
        e.available = c.second;
      else if (c.first == "impl")
        e.implemented = c.second;
      else
        row.fail("a condition is avail= or impl=");
    }
    e.displayName = row.at("display name");
    for (const EnumEntry& other : owner->entries)
      if (other.name == e.name)
        row.fail("entry \"" + e.name + "\" given twice");
    owner->entries.push_back(e);
  }
}

void readCategories(const Table& table, DeviceModel& model)
{
  for (const Row& row : table.section("Categories").rows) {
    Category c;
    c.line = row.line;
    c.name = row.at("category");
    c.parent = row.at("parent");
    c.standard = parseStandard(row, row.at("ns"));
    c.visibility = row.at("vis");
    checkVisibility(row, c.visibility);
    c.access = row.at("access");
    checkAccess(row, c.access);
    model.categories.push_back(c);
  }
  for (Category& c : model.categories) {
    for (const Feature& f : model.features)
      if (f.category == c.name)
        c.members.push_back(f.name);
    for (const Category& sub : model.categories)
      if (sub.parent == c.name)
        c.members.push_back(sub.name);
  }
}

void readFormulas(const Table& table, DeviceModel& model)
{
  for (const Row& row : table.section("Formulas").rows) {
    Formula f;
    f.line = row.line;
    f.name = row.at("formula");
    const std::string& kind = row.at("kind");
    if (kind != "IntSwissKnife" && kind != "SwissKnife")
      row.fail("a formula is an IntSwissKnife or a SwissKnife");
    f.integer = kind == "IntSwissKnife";
    f.expression = row.at("expression");
    for (const std::string& v : split(row.at("variables"), ',')) {
      const size_t eq = v.find('=');
      if (eq == std::string::npos)
        row.fail("a variable is NAME=Node, not \"" + v + "\"");
      const std::string name = trim(v.substr(0, eq));
      if (f.expression.find(name) == std::string::npos)
        row.fail("variable " + name + " does not occur in the formula");
      f.variables.emplace_back(name, trim(v.substr(eq + 1)));
    }
    model.formulas.push_back(f);
  }
}

void readTexts(const Table& table, DeviceModel& model)
{
  for (const Row& row : table.section("Texts").rows) {
    const std::string& node = row.at("node");
    if (model.texts.count(node))
      row.fail("texts of \"" + node + "\" given twice");
    bool known = model.featureNamed(node) != nullptr;
    for (const Category& c : model.categories)
      known = known || c.name == node;
    if (!known)
      row.fail("texts of \"" + node + "\", which is no feature or category");
    model.texts[node] = Texts{row.at("display name"), row.at("tool tip")};
  }
}

} // namespace

void readFeatureSections(const Table& table, DeviceModel& model)
{
  readFeatures(table, model);
  readEntries(table, model);
  readCategories(table, model);
  readFormulas(table, model);
  readTexts(table, model);
}

} // namespace qzgen
