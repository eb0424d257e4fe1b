// Every interface the producer offers.
#pragma once

#include <cameras/interface_tag_qzst.h>

#include <gentlcore/service/handle_ptr.h>

#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// The test interface (when QZ_SGM_TEST_INTERFACE_DIR is set and not empty),
// then the interfaces over the vendors' producers; new tags at every call.
std::vector<HandlePtr<InterfaceTagQZST>> getInterfaceTags();

} // namespace qz_depth_engine
} // namespace GenTLCore
