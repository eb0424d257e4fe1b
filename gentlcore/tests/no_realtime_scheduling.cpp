// Linked into the test programs of the framework and of the producers built
// on it. Before any test runs, the process gives up the right to real-time
// scheduling (the capability CAP_SYS_NICE and the RLIMIT_RTPRIO limit), so the
// tests see the same refusals whether or not they run as root, and a busy
// test thread that the framework raised to a real-time priority cannot starve
// the others.
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace {

bool DropRealTimeScheduling()
{
  const rlimit none{0, 0};
  (void)setrlimit(RLIMIT_RTPRIO, &none);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0)
    return false;
  const uint32_t bit = 1u << (CAP_SYS_NICE % 32);
  __user_cap_data_struct& word = data[CAP_SYS_NICE / 32];
  word.effective &= ~bit;
  word.permitted &= ~bit;
  word.inheritable &= ~bit;
  return syscall(SYS_capset, &header, data) == 0;
}

// Runs in the main thread before main(); every later thread inherits it.
[[maybe_unused]] const bool g_dropped = DropRealTimeScheduling();

} // namespace
