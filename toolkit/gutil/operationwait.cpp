/*
 * Compares held plus foreign threads with the processing units; 6 and 2 on 8 units are not
 * crowded.
 */
#include <gutil/operationwait.h>

#include <gutil/machineload.h>
#include <gutil/thread.h>
#include <gutil/workerbudget.h>

namespace gutil
{

bool processorsCrowded()
{
  const double others = lastOtherRunnableThreads();
  return static_cast<double>(WorkerGrant::held()) + others > static_cast<double>(Thread::getProcessingUnits());
}

}
