// Small pieces of the description document's XML shared by its writers.
#pragma once

#include "device_model.h"

#include <pugixml.hpp>

#include <string>

namespace qzgen {

// The elements every node kind starts with, in the schema's order.
struct CommonElements
{
  std::string toolTip;
  std::string displayName;
  std::string visibility; // B, E, G, I, or - / empty for none
  std::string implemented;
  std::string available;
  std::string locked;
  std::string imposedAccess;
};

pugi::xml_node addNode(pugi::xml_node parent, const char* kind, const std::string& name, bool standard);
void addText(pugi::xml_node parent, const char* element, const std::string& value);
void addCommon(pugi::xml_node node, const CommonElements& common);
// A constant goes into the element, a node name into its p-twin ("Min" / "pMin").
void addValueOrNode(pugi::xml_node node, const char* element, const std::string& value);
bool isConstant(const std::string& text);
// "AcquisitionFrameRate" -> "Acquisition Frame Rate".
std::string spacedName(const std::string& name);
std::string hexAddress(uint32_t value, int digits);

// The writers of the document's parts.
void addCategoriesAndFeatures(pugi::xml_node root, const DeviceModel& model);
void addFormulas(pugi::xml_node root, const DeviceModel& model);
void addDeviceRegisters(pugi::xml_node root, const DeviceModel& model);
void addChunkPorts(pugi::xml_node root, const DeviceModel& model);

} // namespace qzgen
