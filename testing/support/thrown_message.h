// The message of the exception that a call throws.
#pragma once

#include <exception>
#include <string>

namespace qztest {

// what() of the E (by default any std::exception) that f throws; empty when
// f throws nothing. An exception of another type passes on to the test.
template <class E = std::exception, class F>
std::string thrownMessage(F&& f)
{
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return std::string();
}

} // namespace qztest
