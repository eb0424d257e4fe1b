// The working memory the matcher may use: QZ_SGM_MAXMEM when it is set,
// otherwise a share of the machine's physical memory, so that a large pair
// is matched with a shorter disparity range instead of exhausting memory.
#pragma once

#include <cstdint>

namespace GenTLCore {
namespace qz_depth_engine {

// Bytes of physical memory of the machine, read once; 0 when the system
// does not tell.
uint64_t physicalMemoryBytes();

// The limit in bytes when QZ_SGM_MAXMEM is not set: half the physical
// memory (0, no limit, when that is unknown).
uint64_t defaultMatcherMemoryLimit();

// The limit in bytes for the value of QZ_SGM_MAXMEM (null: not set); 0 means
// no limit. Throws as parseMatcherMemoryLimit for an unusable text.
uint64_t matcherMemoryLimit(const char* text);

} // namespace qz_depth_engine
} // namespace GenTLCore
