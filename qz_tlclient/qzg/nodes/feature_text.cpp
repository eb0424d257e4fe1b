// Features as text: conversion by kind and representation, and the address forms.
#include "feature_frame.h"
#include "features.h"

#include <iomanip>
#include <sstream>

namespace qzg {

using detail::as;
using detail::failFeature;
using detail::guarded;
using detail::lookUp;
using detail::Need;

namespace {

// `count` fields separated by `separator`, each a number of base `base` from 0
// to 255, shifted in from the highest byte down. Anything else would write a
// wrong address to a camera, so it is refused as a malformed text.
int64_t parseByteFields(const std::string& text, char separator, int count, int base, const char* what)
{
  // Both refusals in this function share this text. A field without any digits fails inside
  // std::stoi instead, with that function's own std::invalid_argument.
  const std::string message = std::string("Invalid ") + what + ": " + text;
  std::vector<std::string> fields;
  std::stringstream in(text);
  std::string field;
  while (std::getline(in, field, separator))
    fields.push_back(field);
  // std::getline gives no last field after a trailing separator, so "1.2.3.4." would split into
  // four fields and pass the count. The empty field added here makes it five.
  if (!text.empty() && text.back() == separator)
    fields.push_back(std::string());
  if (static_cast<int>(fields.size()) != count)
    throw std::invalid_argument(message);
  int64_t value = 0;
  for (const std::string& f : fields) {
    size_t used = 0;
    // std::stoi stops at the first character that does not fit the base, so the count of used
    // characters has to equal the field's length: "12x" uses 2 of 3 and is refused.
    const int byte = std::stoi(f, &used, base);
    if (used != f.size() || byte < 0 || byte > 255)
      throw std::invalid_argument(message);
    value = (value << 8) | byte;
  }
  return value;
}

// Three spellings of each word are known; other text has to begin with a number, where "2" is true
// and "0" is false. A word such as "yes" makes std::stoi throw.
bool parseBoolean(const std::string& text)
{
  if (text == "true" || text == "True" || text == "TRUE")
    return true;
  if (text == "false" || text == "False" || text == "FALSE")
    return false;
  return std::stoi(text) != 0;
}

std::string integerText(GenApi::IInteger& node, bool igncache)
{
  const int64_t value = node.GetValue(false, igncache);
  std::ostringstream out;
  switch (node.GetRepresentation()) {
  case GenApi::IPV4Address:
    out << ((value >> 24) & 0xff) << '.' << ((value >> 16) & 0xff) << '.' << ((value >> 8) & 0xff) << '.'
        << (value & 0xff);
    break;
  case GenApi::MACAddress:
    out << std::hex << std::setfill('0');
    // Six bytes, highest first: 0x0a0b0c gives "00:00:00:0a:0b:0c". The width applies to the next
    // output only and is set again for each byte, while hex and the fill character persist.
    for (int shift = 40; shift >= 0; shift -= 8)
      out << std::setw(2) << ((value >> shift) & 0xff) << (shift ? ":" : "");
    break;
  case GenApi::HexNumber: out << std::hex << value; break;
  default: out << value; break;
  }
  return out.str();
}

void setIntegerText(GenApi::IInteger& node, const std::string& text)
{
  // The same text means different numbers by representation: "10" writes 16 to a HexNumber node
  // and 10 to a plain one. Conversion finishes before SetValue is called, so a text that throws
  // never reaches the node.
  switch (node.GetRepresentation()) {
  case GenApi::HexNumber: node.SetValue(std::stoll(text, nullptr, 16)); break;
  case GenApi::IPV4Address: node.SetValue(parseIPv4Address(text)); break;
  case GenApi::MACAddress: node.SetValue(parseMACAddress(text)); break;
  default: node.SetValue(std::stoll(text)); break;
  }
}

} // namespace

int64_t parseIPv4Address(const std::string& text) { return parseByteFields(text, '.', 4, 10, "IPv4 address"); }

int64_t parseMACAddress(const std::string& text) { return parseByteFields(text, ':', 6, 16, "MAC address"); }

bool setString(const NodeMapPtr& nodemap, const char* name, const char* value, bool exception)
{
  // The guard catches only the frame's failures and GenICam exceptions. Errors from std::stoi,
  // std::stod and the address parsers therefore leave this function even when the flag is false.
  return guarded(exception, false, [&] {
    GenApi::INode* node = lookUp(nodemap.get(), name, Need::Writable);
    if (!value)
      failFeature(std::string("Feature value missing: ") + name);
    const std::string text = value;
    switch (node->GetPrincipalInterfaceType()) {
    case GenApi::intfIBoolean: dynamic_cast<GenApi::IBoolean&>(*node).SetValue(parseBoolean(text)); break;
    case GenApi::intfIInteger: setIntegerText(dynamic_cast<GenApi::IInteger&>(*node), text); break;
    // Double precision: a single-precision parse would write 0.1 as 0.100000001490116.
    case GenApi::intfIFloat: dynamic_cast<GenApi::IFloat&>(*node).SetValue(std::stod(text)); break;
    case GenApi::intfIEnumeration: {
      auto& e = dynamic_cast<GenApi::IEnumeration&>(*node);
      GenApi::IEnumEntry* entry = nullptr;
      // An exception from the name lookup is turned into a null entry, so both outcomes end in the
      // one message below. Left to the outer guard, it would surface with GenApi's own text.
      try {
        entry = e.GetEntryByName(text.c_str());
      } catch (const GenICam::GenericException&) {
        entry = nullptr;
      }
      if (!entry)
        failFeature(std::string("Enumeration '") + name + "' does not contain: " + text);
      e.SetIntValue(entry->GetValue());
      break;
    }
    case GenApi::intfIString: dynamic_cast<GenApi::IString&>(*node).SetValue(text.c_str()); break;
    default: failFeature(std::string("Feature of unknown datatype: ") + name);
    }
    return true;
  });
}

std::string getString(const NodeMapPtr& nodemap, const char* name, bool exception, bool igncache)
{
  return guarded(exception, std::string(), [&] {
    GenApi::INode* node = lookUp(nodemap.get(), name, Need::Readable);
    std::ostringstream out;
    switch (node->GetPrincipalInterfaceType()) {
    case GenApi::intfIInteger: out << integerText(dynamic_cast<GenApi::IInteger&>(*node), igncache); break;
    // Booleans read as "1" or "0", never as words; parseBoolean accepts both digits when the text
    // is written back.
    case GenApi::intfIBoolean: out << (dynamic_cast<GenApi::IBoolean&>(*node).GetValue(false, igncache) ? 1 : 0); break;
    // The stream's default precision of six significant digits applies, so 1234.5678 reads as
    // "1234.57".
    case GenApi::intfIFloat: out << dynamic_cast<GenApi::IFloat&>(*node).GetValue(false, igncache); break;
    case GenApi::intfIString: out << dynamic_cast<GenApi::IString&>(*node).GetValue(false, igncache).str(); break;
    case GenApi::intfIEnumeration: {
      GenApi::IEnumEntry* entry = dynamic_cast<GenApi::IEnumeration&>(*node).GetCurrentEntry();
      if (!entry)
        failFeature(std::string("Current value is not defined: ") + name);
      out << entry->GetSymbolic().str();
      break;
    }
    default: failFeature(std::string("Feature of unknown datatype: ") + name);
    }
    return out.str();
  });
}

void checkFeature(const NodeMapPtr& nodemap, const char* name, const char* value, bool igncache)
{
  // The flag is true here so that an unreadable feature throws. With false it would give an empty
  // text, which the test below lets pass.
  const std::string current = getString(nodemap, name, true, igncache);
  const std::string expected = value ? value : "";
  // Plain text comparison, so `value` must be in getString's notation: "1" for a true boolean,
  // "ff" for a HexNumber of 255. A null `value` counts as empty and differs from every non-empty
  // text.
  if (!current.empty() && current != expected)
    throw std::invalid_argument(std::string(name ? name : "") + " == " + expected + " expected: " + current);
}

} // namespace qzg
