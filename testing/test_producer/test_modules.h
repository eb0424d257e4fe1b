// The test producer's system, interface and device classes over the fake
// discoveries of fake_discovery.h.
#pragma once

#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/modules/system.h>

namespace GenTLCore {
namespace test_producer {

extern const char* const kVendor;
extern const char* const kModel;

HandlePtr<GenTLSystem> CreateTestSystem();

} // namespace test_producer
} // namespace GenTLCore
