// The interface tags over the vendors' producers.
#pragma once

#include <cameras/interface_tag_qzst.h>

#include <gentlcore/service/handle_ptr.h>

#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// One InterfaceTagGenICam per transport-layer type of each producer that the
// consumer library finds, over the interfaces QZ_DEPTH_ENGINE_TL_INTERFACES
// admits (read at every call). A second group of the same type is numbered:
// "U3V", "U3V1", "U3V2", ... An error ends the enumeration with the tags built
// so far (logged at ERROR with "GenICam").
std::vector<HandlePtr<InterfaceTagQZST>> enumerateGenICamInterfaces();

} // namespace qz_depth_engine
} // namespace GenTLCore
