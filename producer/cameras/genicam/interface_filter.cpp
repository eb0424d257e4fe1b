/*
 * Splits the environment variable's text into interface IDs and tests IDs against that list by
 * exact, case-sensitive comparison.
 */
#include <cameras/genicam/interface_filter.h>

#include <algorithm>
#include <cstdlib>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// isspace of the C locale, whatever locale the consumer has set.
bool isSeparator(char c)
{
  return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::vector<std::string> parseInterfaceFilter(const char* value)
{
  std::vector<std::string> tokens;
  if (!value)
    return tokens;
  std::string token;
  for (const char* p = value; *p; ++p) {
    if (isSeparator(*p)) {
      // Runs of separators give no empty tokens: " a,,b" yields "a" and "b".
      if (!token.empty())
        tokens.push_back(token);
      token.clear();
    } else {
      token += *p;
    }
  }
  // A token that ends with the text has no separator behind it to store it.
  if (!token.empty())
    tokens.push_back(token);
  return tokens;
}

bool admitsInterface(const std::vector<std::string>& filter, const std::string& id)
{
  // A value of separators alone, such as " , ", also parses to an empty filter and so admits
  // everything.
  return filter.empty() || std::find(filter.begin(), filter.end(), id) != filter.end();
}

std::vector<std::string> interfaceFilterFromEnvironment()
{
  return parseInterfaceFilter(std::getenv("QZ_DEPTH_ENGINE_TL_INTERFACES"));
}

} // namespace qz_depth_engine
} // namespace GenTLCore
