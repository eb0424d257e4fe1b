#include "xml_writer.h"

#include "xml_nodes.h"

#include <cstdio>
#include <sstream>

namespace qzgen {

std::string deviceDocument(const DeviceModel& model)
{
  pugi::xml_document doc;
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  doc.append_child(pugi::node_comment)
      .set_value(" Description of the virtual stereo device. Generated from the device table; do not edit. ");

  pugi::xml_node root = doc.append_child("RegisterDescription");
  root.append_attribute("xmlns") = "http://www.genicam.org/GenApi/Version_1_1";
  root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  root.append_attribute("xsi:schemaLocation") =
      "http://www.genicam.org/GenApi/Version_1_1 http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd";
  auto attribute = [&](const char* name, const std::string& value) {
    root.append_attribute(name) = value.c_str();
  };
  auto item = [&](const char* key) {
    auto it = model.document.find(key);
    if (it == model.document.end())
      throw TableError(std::string("the document section has no ") + key);
    return it->second;
  };
  attribute("ModelName", item("ModelName"));
  attribute("VendorName", item("VendorName"));
  attribute("ToolTip", item("ToolTip"));
  attribute("StandardNameSpace", item("StandardNameSpace"));
  int schema[3] = {};
  if (std::sscanf(item("SchemaVersion").c_str(), "%d.%d.%d", &schema[0], &schema[1], &schema[2]) != 3)
    throw TableError("the schema version is major.minor.subminor");
  attribute("SchemaMajorVersion", std::to_string(schema[0]));
  attribute("SchemaMinorVersion", std::to_string(schema[1]));
  attribute("SchemaSubMinorVersion", std::to_string(schema[2]));
  int major = 0, minor = 0, subMinor = 0;
  model.version(major, minor, subMinor);
  attribute("MajorVersion", std::to_string(major));
  attribute("MinorVersion", std::to_string(minor));
  attribute("SubMinorVersion", std::to_string(subMinor));
  attribute("ProductGuid", item("ProductGuid"));
  attribute("VersionGuid", item("VersionGuid"));

  addCategoriesAndFeatures(root, model);
  addFormulas(root, model);
  addDeviceRegisters(root, model);
  addChunkPorts(root, model);

  std::ostringstream out;
  doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return out.str();
}

} // namespace qzgen
