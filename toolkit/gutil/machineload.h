// How busy other processes keep the processors that the calling process
// may run on: the kernel's counts of busy processor time (/proc/stat) on
// those processors, less the process's own processor time.
#pragma once

namespace gutil
{

// Processors (a fraction of them counts) that other processes kept busy on
// the processors of the process's affinity set, over the time since an
// earlier call. A call within minInterval of the look that last measured
// returns what that look measured; the first call measures nothing and
// returns 0, as does a system that keeps no counts. May be called from any
// thread.
double otherProcessesBusy();

// What the last look of otherProcessesBusy measured, without looking again.
double lastOtherProcessesBusy();

// Busy time in the counts' units of the processors of one /proc/stat text
// whose numbers `wanted` selects (the "cpuN" lines; wanted(n) true), and
// the total time of those processors; false for text without such lines.
// The busy time is the total less the idle and I/O wait times.
bool parseProcessorTimes(const char* stat, bool (*wanted)(int cpu, const void* context), const void* context,
                         unsigned long long& busy, unsigned long long& total);

}
