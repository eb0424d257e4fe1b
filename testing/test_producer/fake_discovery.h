// What the test producer's discoveries report, set by the tests through the
// exported control functions. A script is a comma-separated list of entries:
//   ID[/flag...]  an interface or device with that ID ("-" for an empty ID)
//   !fail         the discovery fails with GC_ERR_IO
//   !throw        the discovery throws std::runtime_error
//   !oom          the discovery throws std::bad_alloc
// Flags: null (creating its object gives an empty holder), busy, noaccess,
// user (has a user-defined name), streamless, nostream, dupstream, noremote,
// genuine, events, channel, openfail.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace GenTLCore {
namespace test_producer {

struct FakeEntry
{
  std::string id;
  std::set<std::string> flags;
  bool Has(const char* flag) const { return flags.count(flag) != 0; }
};

struct FakeScript
{
  bool fail = false;
  bool throws = false;
  bool outOfMemory = false;
  std::vector<FakeEntry> entries;
};

// The script of a scope: "system" for the interfaces, an interface ID for its devices.
FakeScript GetScript(const std::string& scope);
void CountEvent(const std::string& name);
// Back to one interface "if0" with one device "dev0", counters cleared.
void ResetFakes();

} // namespace test_producer
} // namespace GenTLCore
