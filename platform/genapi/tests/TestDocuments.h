/*
 * Builds description documents from string pieces and loads them into node maps. Tests join node
 * definitions, often from intReg(), pass them to document() for the root element and port, and
 * hand the result to load(). Names and extra markup are inserted without XML escaping, so callers
 * must pass text that is already valid there.
 */
#pragma once
// Small description documents for the node-map tests.

#include <GenApi/GenApi.h>

#include <string>

namespace qztest {

/// Wraps node definitions into a RegisterDescription with a port "Device".
inline std::string document(const std::string& nodes) {
    // The port is appended here, so nodes can refer to "Device" but must not define it again.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<RegisterDescription ModelName=\"T\" VendorName=\"T\" StandardNameSpace=\"None\" SchemaMajorVersion=\"1\" "
           "SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" MinorVersion=\"0\" "
           "SubMinorVersion=\"0\" ProductGuid=\"0\" VersionGuid=\"0\" "
           "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n" +
           nodes + "\n<Port Name=\"Device\" NameSpace=\"Standard\"/>\n</RegisterDescription>\n";
}

/// An integer register on the port "Device".
inline std::string intReg(const std::string& name, unsigned address, const std::string& extra = "",
                          const char* access = "RW", unsigned length = 4, const char* endianess = "BigEndian") {
    // Numbers are written in decimal, so address 0x100 appears as 256. The extra elements go
    // between pPort and Sign.
    return "<IntReg Name=\"" + name + "\"><Address>" + std::to_string(address) + "</Address><Length>" +
           std::to_string(length) + "</Length><AccessMode>" + access + "</AccessMode><pPort>Device</pPort>" + extra +
           "<Sign>Unsigned</Sign><Endianess>" + endianess + "</Endianess></IntReg>\n";
}

inline GenApi::CNodeMapRef load(const std::string& xml) {
    GenApi::CNodeMapFactory factory(GenApi::ContentType_Xml, xml.data(), xml.size());
    return GenApi::CNodeMapRef(factory.CreateNodeMap());
}

} // namespace qztest
