// The virtual device as a consumer sees it: a node map built from the
// document the register map serves, with the register map as its device port.
#pragma once

#include <registers/register_map_stereo.h>

#include <GenApi/GenApi.h>

#include <pugixml.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace qztest {

using GenTLCore::qz_depth_engine::RegisterMap;
using GenTLCore::qz_depth_engine::RegisterMapStereo;

// The remote device's port: a failure of the map becomes a GenICam access error.
class MapPort : public GenApi::IPort
{
public:
  explicit MapPort(RegisterMap& map) : m_map(map) {}
  GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
  void Read(void* buffer, int64_t address, int64_t length) override
  {
    try {
      m_map.readMemory(static_cast<uint64_t>(address), buffer, static_cast<uint32_t>(length));
    } catch (const std::invalid_argument& e) {
      throw GenICam::AccessException(e.what());
    }
  }
  void Write(const void* buffer, int64_t address, int64_t length) override
  {
    try {
      m_map.writeMemory(static_cast<uint64_t>(address), buffer, static_cast<uint32_t>(length));
    } catch (const std::invalid_argument& e) {
      throw GenICam::AccessException(e.what());
    }
  }

private:
  RegisterMap& m_map;
};

// The archive the map serves, read through its port.
inline std::vector<uint8_t> servedArchive(const RegisterMap& map)
{
  std::string name, extension;
  int major = 0, minor = 0, subMinor = 0;
  uint32_t address = 0, length = 0;
  map.getXmlUrl(name, extension, major, minor, subMinor, address, length);
  std::vector<uint8_t> archive(length);
  map.readMemory(address, archive.data(), length);
  return archive;
}

inline std::string servedDocument(const RegisterMap& map)
{
  const std::vector<uint8_t> archive = servedArchive(map);
  GenApi::CNodeMapFactory factory(GenApi::ContentType_ZippedXml, archive.data(), archive.size());
  return factory.GetXmlText();
}

struct DeviceNodeMap
{
  RegisterMapStereo map;
  MapPort port{map};
  GenApi::CNodeMapRef nodes;

  DeviceNodeMap()
  {
    const std::vector<uint8_t> archive = servedArchive(map);
    nodes._LoadXMLFromZIPData(archive.data(), archive.size());
    nodes._Connect(&port, "Device");
  }

  // After the producer changed registers behind the node map's back (as the
  // pipeline does while the device opens): forget every cached value.
  void refresh() const
  {
    GenApi::NodeList_t all;
    nodes._GetNodes(all);
    for (GenApi::INode* n : all)
      n->InvalidateNode();
  }

  GenApi::INode* node(const std::string& name) const
  {
    GenApi::INode* n = nodes._GetNode(name.c_str());
    if (!n)
      throw std::runtime_error("no node " + name);
    return n;
  }
  // The value as text, read from the device; "error: ..." when it fails.
  std::string read(const std::string& name) const
  {
    try {
      GenApi::CValuePtr value = node(name);
      return value->ToString(false, true).c_str();
    } catch (const GenICam::GenericException& e) {
      return std::string("error: ") + e.GetDescription();
    }
  }
  // "" when the write succeeds, else the failure's text.
  std::string write(const std::string& name, const std::string& text) const
  {
    try {
      GenApi::CValuePtr value = node(name);
      value->FromString(text.c_str());
      return "";
    } catch (const GenICam::GenericException& e) {
      return e.GetDescription();
    }
  }
  void execute(const std::string& name) const
  {
    GenApi::CCommandPtr command = node(name);
    command->Execute();
  }
  bool implemented(const std::string& name) const { return GenApi::IsImplemented(node(name)); }
  bool available(const std::string& name) const { return GenApi::IsAvailable(node(name)); }
  bool readable(const std::string& name) const { return GenApi::IsReadable(node(name)); }
  bool writable(const std::string& name) const { return GenApi::IsWritable(node(name)); }
  // The available entries, joined by ",".
  std::string entries(const std::string& name) const
  {
    GenApi::CEnumerationPtr e = node(name);
    GenApi::StringList_t names;
    e->GetSymbolics(names);
    std::string text;
    for (const auto& n : names)
      text += (text.empty() ? "" : ",") + std::string(n.c_str());
    return text;
  }
};

} // namespace qztest
