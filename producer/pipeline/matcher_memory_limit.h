// The working memory the matcher may use: QZ_SGM_MAXMEM when it is set,
// otherwise a share of the machine's physical memory, so that a large pair
// is matched with a shorter disparity range instead of exhausting memory.
#pragma once

#include <cstdint>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

// Bytes of physical memory of the machine, read once; 0 when the system
// does not tell.
uint64_t physicalMemoryBytes();

// The limit in bytes when QZ_SGM_MAXMEM is not set: half the physical
// memory (0, no limit, when that is unknown).
uint64_t defaultMatcherMemoryLimit();

// Bytes of the limit that the text of QZ_SGM_MAXMEM gives (MiB, decimal,
// leading blanks skipped, text behind the number ignored). Throws
// std::invalid_argument for a text without a number or with a negative one
// and std::out_of_range for a number whose bytes do not fit 64 bits; the
// message names the variable, its value and what is wrong with it.
uint64_t parseMatcherMemoryLimit(const std::string& text);

// The limit in bytes for the value of QZ_SGM_MAXMEM (null: not set); 0 means
// no limit. Throws as parseMatcherMemoryLimit for an unusable text.
uint64_t matcherMemoryLimit(const char* text);

} // namespace qz_depth_engine
} // namespace GenTLCore
