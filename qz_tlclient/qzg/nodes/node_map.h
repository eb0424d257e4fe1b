// Node maps of the modules of loaded producers, built from the description
// document that a module's first port URL names.
#pragma once

#include <GenTL/GenTL.h>

#include <memory>

namespace GenApi {
class CNodeMapRef;
}

namespace qzg {

class CPort;
class GenTLWrapper;

// Largest description document read from a register URL.
constexpr uint64_t kMaxDescriptionSize = 256ull << 20;

// The node map named "Device", connected to `port`; empty when the port has
// no URL. "local:" URLs are read through the port ("name;address;length" in
// hexadecimal, zipped when the name ends in ".zip"), "file:" URLs from the
// file. `xmlFile` null stores nothing; otherwise the downloaded document of a
// register URL is stored under that name, or, when it is empty, under the
// final component of the URL's name. Throws GenTLException.
std::shared_ptr<GenApi::CNodeMapRef> allocNodeMap(const std::shared_ptr<const GenTLWrapper>& gentl,
                                                  GenTL::PORT_HANDLE handle, CPort* port, const char* xmlFile);

// The node map, holding its port: a caller may keep the node map after the
// module closed (the owner detaches the port then) without the port going away.
std::shared_ptr<GenApi::CNodeMapRef> holdingPort(const std::shared_ptr<GenApi::CNodeMapRef>& nodeMap,
                                                 const std::shared_ptr<CPort>& port);

// Detaches and lets go of an owner's port.
void releasePort(std::shared_ptr<CPort>& port);

} // namespace qzg
