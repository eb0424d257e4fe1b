// The runnable threads of the kernel's load line.
#include <gutil/machineload.h>

#include <gtest/gtest.h>

TEST(MachineLoad, RunnableThreadsOfTheLoadLine)
{
  struct Case
  {
    const char* text;
    int runnable;
  };
  // The result is the number before the slash in the fourth field. Extra blanks are accepted, huge
  // counts are capped at 1000000, and a negative or missing count gives -1.
  const Case cases[] = {
    {"0.50 0.40 0.30 3/120 4567\n", 3},
    {"72.15 43.79 19.60 62/550 14960", 62},
    {"1 2 3 0/9 1", 0},
    {"  1 2   3 17/9 1", 17},
    {"1 2 3 99999999999/9 1", 1000000},
    {"1 2 3 -4/9 1", -1},
    {"1 2 3 5", -1},
    {"1 2 3", -1},
    {"1 2 3 x/9", -1},
    {"", -1},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(gutil::parseRunnableThreads(c.text), c.runnable) << c.text;
  }
}
