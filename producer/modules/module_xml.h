// The description documents of the producer's System, Interface, Local
// device and Data stream modules, built once at load.
#pragma once

#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

std::string buildSystemXml(std::string text);
std::string buildInterfaceXml(std::string text);

// The four documents and their file names; valid from load to unload.
const std::string& systemXml();
const std::string& interfaceXml();
const std::string& deviceXml();
const std::string& streamXml();
extern const char* const systemXmlFileName;
extern const char* const interfaceXmlFileName;
extern const char* const deviceXmlFileName;
extern const char* const streamXmlFileName;

} // namespace qz_depth_engine
} // namespace GenTLCore
