// Names of operating-system threads.
#pragma once

#include <string>

namespace gutil
{

// Names the calling thread as the system shows it; Linux keeps the first 15
// bytes. Failures are ignored.
void setCurrentThreadName(const std::string &name);

// The calling thread's name ("" if it cannot be read).
std::string getCurrentThreadName();

}
