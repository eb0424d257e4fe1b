// Prints the version of the depth engine and the resources it would use.
#include "producer_version.h"

#include <gutil/thread.h>

#include <cstdio>

int main()
{
  std::printf("qz_depth_engine %s\n", GenTLCore::qz_depth_engine::producerVersionText);
  std::printf("processing units: %d\n", gutil::Thread::getProcessingUnits());
  std::printf("worker threads: %d\n", gutil::Thread::getMaxThreads());
  return 0;
}
