// The four module documents over the register addresses that the framework's
// module register maps serve; their texts are the .xml files beside the
// modules, embedded by the build.
#include "module_xml.h"

#include "module_documents.h"

namespace GenTLCore {
namespace qz_depth_engine {

const char* const systemXmlFileName = "Tarvello_depth_engine_System_1_0_0_210317095550.xml";
const char* const interfaceXmlFileName = "Tarvello_depth_engine_Interface_1_0_0_210317095550.xml";
const char* const deviceXmlFileName = "Tarvello_depth_engine_Localdevice_1_0_0_210317095550.xml";
const char* const streamXmlFileName = "Tarvello_depth_engine_Datastream_1_0_0_210317095550.xml";

namespace {

std::string textOf(const uint8_t* bytes, size_t size)
{
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

} // namespace

std::string buildSystemXml(std::string text)
{
  return text.append(textOf(kSystemDocument, kSystemDocumentSize));
}

std::string buildInterfaceXml(std::string text)
{
  return text.append(textOf(kInterfaceDocument, kInterfaceDocumentSize));
}

const std::string& systemXml()
{
  static const std::string text = buildSystemXml(std::string());
  return text;
}

const std::string& interfaceXml()
{
  static const std::string text = buildInterfaceXml(std::string());
  return text;
}

const std::string& deviceXml()
{
  static const std::string text = textOf(kLocalDeviceDocument, kLocalDeviceDocumentSize);
  return text;
}

const std::string& streamXml()
{
  static const std::string text = textOf(kDataStreamDocument, kDataStreamDocumentSize);
  return text;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
