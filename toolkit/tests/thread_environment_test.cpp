// Run in processes of their own: the environment is read once per process.
#include <support/own_process.h>

#include <gutil/thread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

// QZ_TEST_EXPECTED_LIMIT is the limit that TOLVIA_MAX_THREADS asks for
// (unset: no limit); the configured processors cap it.
TEST(ThreadEnvironment, OwnProcess_LimitsProcessingUnits)
{
  QZ_OWN_PROCESS_ONLY();
  const long configured = sysconf(_SC_NPROCESSORS_CONF);
  const char* limit = std::getenv("QZ_TEST_EXPECTED_LIMIT");
  const long expected = limit != nullptr ? std::min(std::atol(limit), configured) : configured;

  EXPECT_EQ(gutil::Thread::getProcessingUnits(), expected);
  EXPECT_EQ(gutil::Thread::getMaxThreads(), expected);

  // Later changes of the environment are not seen.
  setenv("TOLVIA_MAX_THREADS", expected > 1 ? "1" : "1000", 1);
  EXPECT_EQ(gutil::Thread::getProcessingUnits(), expected);
  gutil::Thread::setMaxThreads(0);
  EXPECT_EQ(gutil::Thread::getMaxThreads(), expected);
}
