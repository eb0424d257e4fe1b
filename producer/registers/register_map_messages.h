// Texts of the register map's failures: addresses as "0x" and lower-case hex
// digits without leading zeros, lengths and end addresses in decimal.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

std::string hexAddress(uint64_t address);

[[noreturn]] inline void throwInvalid(const std::string& text) { throw std::invalid_argument(text); }

} // namespace qz_depth_engine
} // namespace GenTLCore
