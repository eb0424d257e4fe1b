// What the tests can see of the simulated producer from outside: how often each
// exported function and each notable event happened, and the failures that the
// configuration injects into exported functions.
#pragma once

#include "simcam_config.h"

#include <cstdint>
#include <string>

namespace simcam {

// Counts one occurrence ("<function>" for exported calls, "open:<camera>:<flag>", ...).
void Count(const std::string& key);
int64_t GetCount(const std::string& key);
void ResetCounts();

// Arms the configured faults anew (their call numbers count from here).
void ArmFaults(const ProducerSpec& spec);
// Counts a call of `function`; when a fault covers it, its code and whether the
// interface handle goes stale first.
bool TakeFault(const char* function, int32_t& code, bool& stale);

} // namespace simcam
