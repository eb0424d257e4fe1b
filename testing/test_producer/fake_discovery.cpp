/*
 * Holds the script text of each scope and the event counters in process-wide maps behind one
 * mutex. Tests write scripts through the exported setter, and GetScript parses the stored text
 * anew at each call, so a changed script counts from the next discovery on. Counters go the other
 * way, from CountEvent to QzTestCount. The maps start empty; ResetFakes puts in the default
 * scripts.
 */
#include "fake_discovery.h"

#include <map>
#include <mutex>
#include <sstream>

namespace GenTLCore {
namespace test_producer {
namespace {

std::mutex g_mutex;
std::map<std::string, std::string> g_scripts;
std::map<std::string, int> g_counters;

std::string Trim(const std::string& s)
{
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos)
    return std::string();
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Splits at commas, then each entry at slashes. "if0, -/null/busy" gives an entry "if0" without
// flags and one with an empty ID and the flags null and busy. Failure markers and entries may
// stand in one script.
FakeScript Parse(const std::string& text)
{
  FakeScript script;
  std::stringstream in(text);
  std::string token;
  while (std::getline(in, token, ',')) {
    token = Trim(token);
    // Empty text or a stray comma adds no entry.
    if (token.empty())
      continue;
    if (token == "!fail")
      script.fail = true;
    else if (token == "!throw")
      script.throws = true;
    else if (token == "!oom")
      script.outOfMemory = true;
    else {
      FakeEntry entry;
      std::stringstream parts(token);
      std::string part;
      std::getline(parts, entry.id, '/');
      if (entry.id == "-")
        entry.id.clear();
      while (std::getline(parts, part, '/'))
        entry.flags.insert(part);
      script.entries.push_back(entry);
    }
  }
  return script;
}

} // namespace

FakeScript GetScript(const std::string& scope)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  // A scope without a script finds nothing, but does not fail.
  auto it = g_scripts.find(scope);
  return it == g_scripts.end() ? FakeScript() : Parse(it->second);
}

void CountEvent(const std::string& name)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_counters[name];
}

void ResetFakes()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  g_scripts.clear();
  g_scripts["system"] = "if0";
  g_scripts["if0"] = "dev0";
  g_counters.clear();
}

} // namespace test_producer
} // namespace GenTLCore

using namespace GenTLCore::test_producer;

// Sets the script of a scope (see fake_discovery.h).
extern "C" __attribute__((visibility("default"))) void QzTestSetDiscovery(const char* scope, const char* script)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  g_scripts[scope ? scope : ""] = script ? script : "";
}

// How often something happened: "discover:<scope>", "close:<device>", "closenull:<device>".
extern "C" __attribute__((visibility("default"))) int QzTestCount(const char* name)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  // Looks up without inserting, so asking for an unknown name adds no counter.
  auto it = g_counters.find(name ? name : "");
  return it == g_counters.end() ? 0 : it->second;
}
