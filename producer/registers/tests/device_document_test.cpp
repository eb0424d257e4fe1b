// The description document the virtual device serves: its references and
// its register nodes against the register map.
#include "device_node_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

using qztest::DeviceNodeMap;
using qztest::RegisterMapStereo;
namespace Reg = GenTLCore::qz_depth_engine::StereoRegister;

namespace {

struct Document
{
  Document()
  {
    RegisterMapStereo map;
    text = qztest::servedDocument(map);
    parsed = doc.load_string(text.c_str());
  }
  std::string text;
  pugi::xml_document doc;
  pugi::xml_parse_result parsed;
};

const Document& document()
{
  static const Document d;
  return d;
}

template <class F>
void forEachElement(pugi::xml_node node, const F& f)
{
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_element) {
      f(c);
      forEachElement(c, f);
    }
}

// What the map says about the register that starts at an address.
struct MapRegister
{
  bool exists = false;
  uint32_t length = 0;
  bool readable = false;
  bool writable = false;
};

MapRegister probe(uint32_t address)
{
  MapRegister r;
  RegisterMapStereo map;
  try {
    map.getBytes(address, nullptr, 0);
  } catch (const std::invalid_argument&) {
    return r;
  }
  r.exists = true;
  std::vector<uint8_t> bytes(4096);
  for (uint32_t n = 4; n <= bytes.size(); n += 4) {
    try {
      map.getBytes(address, bytes.data(), n);
      r.length = n;
    } catch (const std::invalid_argument&) {
      break;
    }
  }
  try {
    map.readMemory(address, bytes.data(), r.length);
    r.readable = true;
  } catch (const std::invalid_argument&) {
  }
  try {
    map.writeMemory(address, bytes.data(), r.length); // what it held (or zeros)
    r.writable = true;
  } catch (const std::invalid_argument&) {
  }
  return r;
}

} // namespace

TEST(DeviceDocument, IsWellFormedAndNamesItself)
{
  const Document& d = document();
  ASSERT_TRUE(d.parsed) << d.parsed.description();
  const pugi::xml_node root = d.doc.document_element();
  EXPECT_STREQ(root.name(), "RegisterDescription");
  EXPECT_STREQ(root.attribute("ModelName").value(), "qz_depth_engine");
  EXPECT_STREQ(root.attribute("VendorName").value(), "Tarvello");
  EXPECT_STREQ(root.attribute("ToolTip").value(), "Tarvello sensor");
  EXPECT_STREQ(root.attribute("SchemaMinorVersion").value(), "1");
  // The version in the document is the one the URL reports.
  RegisterMapStereo map;
  std::string name, extension;
  int major = 0, minor = 0, subMinor = 0;
  uint32_t address = 0, length = 0;
  map.getXmlUrl(name, extension, major, minor, subMinor, address, length);
  EXPECT_EQ(root.attribute("MajorVersion").as_int(-1), major);
  EXPECT_EQ(root.attribute("MinorVersion").as_int(-1), minor);
  EXPECT_EQ(root.attribute("SubMinorVersion").as_int(-1), subMinor);
}

TEST(DeviceDocument, EveryReferenceNamesANode)
{
  const Document& d = document();
  std::set<std::string> names;
  forEachElement(d.doc.document_element(), [&](pugi::xml_node e) {
    if (std::strcmp(e.name(), "EnumEntry") != 0 && e.attribute("Name"))
      names.insert(e.attribute("Name").value());
  });
  int references = 0;
  forEachElement(d.doc.document_element(), [&](pugi::xml_node e) {
    const char* tag = e.name();
    if (tag[0] == 'p' && std::isupper(static_cast<unsigned char>(tag[1]))) {
      ++references;
      EXPECT_TRUE(names.count(e.text().get())) << "<" << tag << "> " << e.text().get();
    }
  });
  EXPECT_GT(references, 400);
}

TEST(DeviceDocument, HoldsTheFeaturesCategoriesPortsAndChunkRegisters)
{
  DeviceNodeMap device;
  GenApi::NodeList_t nodes;
  device.nodes._GetNodes(nodes);
  std::map<GenApi::EInterfaceType, int> kinds;
  int ports = 0;
  for (GenApi::INode* n : nodes) {
    ++kinds[n->GetPrincipalInterfaceType()];
    ports += n->GetPrincipalInterfaceType() == GenApi::intfIPort;
  }
  EXPECT_EQ(kinds[GenApi::intfICategory], 15);
  EXPECT_EQ(ports, 4);
  // Every feature named by a category can be found.
  int features = 0;
  for (GenApi::INode* n : nodes) {
    GenApi::CCategoryPtr c = n;
    if (!c)
      continue;
    GenApi::FeatureList_t list;
    c->GetFeatures(list);
    for (GenApi::IValue* v : list)
      features += v->GetNode()->GetPrincipalInterfaceType() != GenApi::intfICategory;
  }
  EXPECT_GE(features, 185);
}

// Each register node of the device port sits on a register of the map with
// the same start, length and access; and each register of the map (but the
// filler of the hole) has its node.
TEST(DeviceDocument, RegisterNodesAreTheRegistersOfTheMap)
{
  const Document& d = document();
  DeviceNodeMap device; // evaluates the address formula
  device.map.setBool(Reg::GevImplementedReg, true, true);
  device.map.setUInt32(Reg::GevInterfaceMaxReg, 1, true);
  std::set<std::string> registerKinds = {"IntReg", "MaskedIntReg", "FloatReg", "StringReg", "Register", "StructReg"};
  // The document declares the manifest URLs read-only; the map lets the producer change them.
  const std::set<uint32_t> writableInMapOnly = {Reg::DeviceManifestPrimaryURL, Reg::DeviceManifestSecondaryURL};
  std::map<uint32_t, int> covered;
  forEachElement(d.doc.document_element(), [&](pugi::xml_node e) {
    if (!registerKinds.count(e.name()) || std::string(e.child_value("pPort")) != "Device")
      return;
    const std::string label = e.attribute("Name") ? e.attribute("Name").value() : e.attribute("Comment").value();
    SCOPED_TRACE(label);
    std::vector<uint32_t> addresses;
    if (e.child("Address")) {
      addresses.push_back(static_cast<uint32_t>(std::stoul(e.child_value("Address"), nullptr, 0)));
    } else {
      const std::string formula = e.child_value("pAddress");
      ASSERT_FALSE(formula.empty());
      GenApi::CIntegerPtr address = device.node(formula);
      for (const char* sel : {"0", "1"}) {
        ASSERT_EQ(device.write("GevInterfaceSelector", sel), "");
        addresses.push_back(static_cast<uint32_t>(address->GetValue()));
      }
    }
    for (uint32_t a : addresses) {
      ++covered[a];
      const MapRegister r = probe(a);
      ASSERT_TRUE(r.exists) << std::hex << a;
      EXPECT_EQ(r.length, std::stoul(e.child_value("Length")));
      const std::string access = e.child_value("AccessMode");
      EXPECT_EQ(r.readable, access != "WO");
      EXPECT_EQ(r.writable, access != "RO" || writableInMapOnly.count(a));
    }
  });
  EXPECT_EQ(covered.size(), 142u);
  for (const auto& c : covered)
    EXPECT_EQ(c.second, 1) << std::hex << c.first;
  EXPECT_FALSE(covered.count(0xA0));
  EXPECT_EQ(covered.count(0x6AC) + covered.count(0x6D0), 2u);
}
