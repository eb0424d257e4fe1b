/*
 * Builds the XML elements that the feature and register writers have in common. addNode creates a
 * named node, addCommon fills in its leading elements, and addText and addValueOrNode add the
 * rest. Elements appear in the order of the calls, so callers have to follow the schema's order.
 * An empty string means absent throughout, which lets callers pass optional fields without testing
 * them.
 */
#include "xml_nodes.h"

#include <cctype>
#include <cstdio>

namespace qzgen {

pugi::xml_node addNode(pugi::xml_node parent, const char* kind, const std::string& name, bool standard)
{
  pugi::xml_node node = parent.append_child(kind);
  node.append_attribute("Name") = name.c_str();
  node.append_attribute("NameSpace") = standard ? "Standard" : "Custom";
  return node;
}

void addText(pugi::xml_node parent, const char* element, const std::string& value)
{
  if (!value.empty())
    parent.append_child(element).text() = value.c_str();
}

void addCommon(pugi::xml_node node, const CommonElements& c)
{
  static const char* const names[][2] = {{"B", "Beginner"}, {"E", "Expert"}, {"G", "Guru"}, {"I", "Invisible"}};
  addText(node, "ToolTip", c.toolTip);
  addText(node, "DisplayName", c.displayName);
  // A letter that matches no row, such as "-" or an empty one, writes no Visibility.
  for (const auto& n : names)
    if (c.visibility == n[0])
      addText(node, "Visibility", n[1]);
  addText(node, "pIsImplemented", c.implemented);
  addText(node, "pIsAvailable", c.available);
  addText(node, "pIsLocked", c.locked);
  addText(node, "ImposedAccessMode", c.imposedAccess);
}

bool isConstant(const std::string& text)
{
  // The cast is needed because isdigit is undefined for negative char values.
  return !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
}

void addValueOrNode(pugi::xml_node node, const char* element, const std::string& value)
{
  if (value.empty())
    return;
  if (isConstant(value))
    addText(node, element, value);
  else
    addText(node, ("p" + std::string(element)).c_str(), value);
}

std::string spacedName(const std::string& name)
{
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const bool upper = std::isupper(static_cast<unsigned char>(name[i])) != 0;
    const bool previousLower = i > 0 && std::islower(static_cast<unsigned char>(name[i - 1]));
    const bool nextLower = i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1]));
    const bool previousUpper = i > 0 && std::isupper(static_cast<unsigned char>(name[i - 1]));
    // A blank goes before a capital that follows a small letter, or that ends a run of capitals:
    // "USBSpeed" becomes "USB Speed". A digit is neither, so "Line0Mode" stays in one piece.
    if (i > 0 && upper && (previousLower || (previousUpper && nextLower)))
      out += ' ';
    out += name[i];
  }
  return out;
}

std::string hexAddress(uint32_t value, int digits)
{
  char text[16];
  // digits is a minimum: 0x10 with 4 digits gives 0x0010, and a longer value is not cut. Up to 13
  // digits fit into the buffer with prefix and terminating zero.
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

} // namespace qzgen
