// The busy time of chosen processors from the kernel's processor counts.
#include <gutil/machineload.h>

#include <gtest/gtest.h>

#include <set>

namespace
{

bool inSet(int cpu, const void* context)
{
  return static_cast<const std::set<int>*>(context)->count(cpu) != 0;
}

// The aggregate line and the lines of processors not chosen count for
// nothing; idle and I/O wait are not busy; lines stop at their end.
const char* const statText = "cpu  100 1 50 1000 7 3 2 0 0 0\n"
                         "cpu0 10 1 5 100 2 1 1 0 0 0\n"
                         "cpu1 20 0 10 200 3 0 0 0 0 0\n"
                         "cpu12 40 0 0 60 0 0 0 5 0 0\n"
                         "intr 5 6 7\n"
                         "ctxt 99\n";

}

TEST(MachineLoad, ProcessorTimesOfTheChosenProcessors)
{
  struct Case
  {
    std::set<int> cpus;
    bool found;
    unsigned long long busy, total;
  };
  const Case cases[] = {
    {{0}, true, 18, 120},
    {{1}, true, 30, 233},
    {{0, 1}, true, 48, 353},
    {{12}, true, 45, 105},
    {{2}, false, 0, 0},
    {{}, false, 0, 0},
  };
  for (const Case& c : cases)
  {
    unsigned long long busy = 1, total = 1;
    EXPECT_EQ(gutil::parseProcessorTimes(statText, inSet, &c.cpus, busy, total), c.found);
    EXPECT_EQ(busy, c.busy);
    EXPECT_EQ(total, c.total);
  }
  std::set<int> all{0, 1, 12};
  unsigned long long busy = 0, total = 0;
  EXPECT_FALSE(gutil::parseProcessorTimes("", inSet, &all, busy, total));
  EXPECT_FALSE(gutil::parseProcessorTimes("cpu", inSet, &all, busy, total));
  EXPECT_TRUE(gutil::parseProcessorTimes("cpu1 4 5", inSet, &all, busy, total));
  EXPECT_EQ(busy, 9u);
}
