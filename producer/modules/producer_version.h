// The producer's version.
#pragma once

namespace GenTLCore {
namespace qz_depth_engine {

// Kept by hand in step with the numbers below; the text pads the minor number to two digits.
constexpr const char* producerVersionText = "23.01.2";
constexpr int producerVersionMajor = 23;
constexpr int producerVersionMinor = 1;
constexpr int producerVersionPatch = 2;
// 23.01.2 gives 230102. Minor and patch must stay below 100, or versions would no longer compare
// in order.
constexpr int producerVersionNumber = producerVersionMajor * 10000 + producerVersionMinor * 100 + producerVersionPatch;

} // namespace qz_depth_engine
} // namespace GenTLCore
