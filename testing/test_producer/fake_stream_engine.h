// The test producer's data stream: the framework's stream over a fake
// acquisition engine that the tests drive through QzFakeStreamHooks.
#pragma once

#include <gentlcore/stream/data_stream.h>

#include <string>

namespace GenTLCore {
namespace test_producer {

HandlePtr<GenTLDataStream> CreateFakeStream(const HandlePtr<StreamTag>& tag);

} // namespace test_producer
} // namespace GenTLCore
