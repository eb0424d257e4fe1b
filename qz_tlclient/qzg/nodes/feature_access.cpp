// Typed reads, writes and commands of the feature helpers.
#include "feature_frame.h"
#include "features.h"

namespace qzg {

using detail::as;
using detail::failFeature;
using detail::guarded;
using detail::lookUp;
using detail::Need;

bool setBoolean(const NodeMapPtr& nodemap, const char* name, bool value, bool exception)
{
  return guarded(exception, false, [&] {
    as<GenApi::IBoolean>(lookUp(nodemap.get(), name, Need::Writable), "Feature not boolean: ", name)->SetValue(value);
    return true;
  });
}

bool setInteger(const NodeMapPtr& nodemap, const char* name, int64_t value, bool exception)
{
  return guarded(exception, false, [&] {
    as<GenApi::IInteger>(lookUp(nodemap.get(), name, Need::Writable), "Feature not integer: ", name)->SetValue(value);
    return true;
  });
}

bool setFloat(const NodeMapPtr& nodemap, const char* name, double value, bool exception)
{
  return guarded(exception, false, [&] {
    as<GenApi::IFloat>(lookUp(nodemap.get(), name, Need::Writable), "Feature not float: ", name)->SetValue(value);
    return true;
  });
}

bool callCommand(const NodeMapPtr& nodemap, const char* name, bool exception)
{
  return guarded(exception, false, [&] {
    as<GenApi::ICommand>(lookUp(nodemap.get(), name, Need::Writable), "Feature not a command: ", name)->Execute();
    return true;
  });
}

bool setIPv4Address(const NodeMapPtr& nodemap, const char* name, const char* value, bool exception)
{
  return guarded(exception, false, [&] {
    GenApi::IInteger* node =
      as<GenApi::IInteger>(lookUp(nodemap.get(), name, Need::Writable), "Feature not integer: ", name);
    if (!value)
      failFeature(std::string("Feature value missing: ") + name);
    node->SetValue(parseIPv4Address(value));
    return true;
  });
}

bool setEnum(const NodeMapPtr& nodemap, const char* name, const char* value, bool exception)
{
  return guarded(exception, false, [&] {
    GenApi::IEnumeration* node =
      as<GenApi::IEnumeration>(lookUp(nodemap.get(), name, Need::Writable), "Feature not enumeration: ", name);
    if (!value)
      failFeature(std::string("Feature value missing: ") + name);
    GenApi::IEnumEntry* entry = nullptr;
    try {
      entry = node->GetEntryByName(value);
    } catch (const GenICam::GenericException&) {
      entry = nullptr;
    }
    if (!entry)
      failFeature(std::string("Enumeration '") + name + "' does not contain: " + value);
    node->SetIntValue(entry->GetValue());
    return true;
  });
}

bool getBoolean(const NodeMapPtr& nodemap, const char* name, bool exception, bool igncache)
{
  return guarded(exception, false, [&] {
    return as<GenApi::IBoolean>(lookUp(nodemap.get(), name, Need::Readable), "Feature not boolean: ", name)
      ->GetValue(false, igncache);
  });
}

int64_t getInteger(const NodeMapPtr& nodemap, const char* name, int64_t* vmin, int64_t* vmax, bool exception,
                   bool igncache)
{
  if (vmin)
    *vmin = 0;
  if (vmax)
    *vmax = 0;
  int64_t value = 0;
  // A failure after the value was read leaves the value (and a minimum read before it).
  guarded(exception, false, [&] {
    GenApi::INode* node = lookUp(nodemap.get(), name, Need::Readable);
    if (node->GetPrincipalInterfaceType() == GenApi::intfIEnumeration) {
      GenApi::IEnumEntry* entry = dynamic_cast<GenApi::IEnumeration&>(*node).GetCurrentEntry(false, igncache);
      if (!entry)
        failFeature(std::string("Current value is not defined: ") + name);
      value = entry->GetValue();
      if (vmin)
        *vmin = value;
      if (vmax)
        *vmax = value;
      return true;
    }
    GenApi::IInteger* integer = as<GenApi::IInteger>(node, "Feature not integer: ", name);
    value = integer->GetValue(false, igncache);
    if (vmin)
      *vmin = integer->GetMin();
    if (vmax)
      *vmax = integer->GetMax();
    return true;
  });
  return value;
}

double getFloat(const NodeMapPtr& nodemap, const char* name, double* vmin, double* vmax, bool exception,
                bool igncache)
{
  if (vmin)
    *vmin = 0;
  if (vmax)
    *vmax = 0;
  double value = 0;
  guarded(exception, false, [&] {
    GenApi::IFloat* node = as<GenApi::IFloat>(lookUp(nodemap.get(), name, Need::Readable), "Feature not float: ", name);
    value = node->GetValue(false, igncache);
    if (vmin)
      *vmin = node->GetMin();
    if (vmax)
      *vmax = node->GetMax();
    return true;
  });
  return value;
}

std::string getEnum(const NodeMapPtr& nodemap, const char* name, bool exception)
{
  return guarded(exception, std::string(), [&] {
    GenApi::IEnumeration* node =
      as<GenApi::IEnumeration>(lookUp(nodemap.get(), name, Need::Readable), "Feature not enumeration: ", name);
    GenApi::IEnumEntry* entry = node->GetCurrentEntry();
    if (!entry)
      failFeature(std::string("Current value is not defined: ") + name);
    return entry->GetSymbolic().str();
  });
}

std::string getEnum(const NodeMapPtr& nodemap, const char* name, std::vector<std::string>& list, bool exception)
{
  list.clear();
  return guarded(exception, std::string(), [&] {
    GenApi::IEnumeration* node =
      as<GenApi::IEnumeration>(lookUp(nodemap.get(), name, Need::Readable), "Feature not enumeration: ", name);
    GenApi::StringList_t symbolics;
    node->GetSymbolics(symbolics);
    for (const GenICam::gcstring& s : symbolics)
      list.push_back(s.str());
    GenApi::IEnumEntry* entry = node->GetCurrentEntry();
    if (!entry)
      failFeature(std::string("Current value is not defined: ") + name);
    return entry->GetSymbolic().str();
  });
}

} // namespace qzg
