#include "device_model.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace qzgen {

uint64_t parseUnsigned(const Row& row, const std::string& text, const char* what)
{
  if (text.empty() || text[0] == '-')
    row.fail(std::string("bad ") + what + " \"" + text + "\"");
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || *end != '\0')
    row.fail(std::string("bad ") + what + " \"" + text + "\"");
  return value;
}

bool parseStandard(const Row& row, const std::string& text)
{
  if (text != "S" && text != "C")
    row.fail("name space is S or C, not \"" + text + "\"");
  return text == "S";
}

std::string DeviceRegister::option(const std::string& key) const
{
  auto it = xml.find(key);
  return it == xml.end() ? std::string() : it->second;
}

std::string DeviceRegister::nodeName() const
{
  const std::string other = option("xml");
  return other.empty() ? name : other;
}

std::string DeviceRegister::documentAccess() const
{
  const std::string declared = option("doc");
  if (!declared.empty())
    return declared;
  return readable && writable ? "RW" : readable ? "RO" : "WO";
}

const DeviceRegister* DeviceModel::registerNamed(const std::string& name) const
{
  for (const DeviceRegister& r : registers)
    if (r.node != "-" && r.nodeName() == name)
      return &r;
  return nullptr;
}

const Feature* DeviceModel::featureNamed(const std::string& name) const
{
  for (const Feature& f : features)
    if (f.name == name)
      return &f;
  return nullptr;
}

void DeviceModel::version(int& major, int& minor, int& subMinor) const
{
  auto it = document.find("Version");
  major = minor = subMinor = -1;
  if (it == document.end() || std::sscanf(it->second.c_str(), "%d.%d.%d", &major, &minor, &subMinor) != 3)
    throw TableError("the document section has no Version of the form major.minor.subminor");
}

DeviceModel buildModel(const Table& table)
{
  DeviceModel model;
  for (const Row& row : table.section("Document").rows)
    model.document[row.at("key")] = row.at("value");
  readRegisterSections(table, model);
  readFeatureSections(table, model);
  readChunkSections(table, model);
  checkModel(table, model);
  return model;
}

} // namespace qzgen
