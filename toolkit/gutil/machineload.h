// How many threads of other processes compete for the processors that the
// calling process may run on: the kernel's count of runnable threads
// (/proc/loadavg) less the process's own, in the share of the machine's
// processors that the process's affinity set holds.
#pragma once

namespace gutil
{

// Threads of other processes runnable on the processors of the process's
// affinity set: the machine's runnable threads less `own` threads of this
// process that run now, scaled to the processors of the set, averaged over
// recent looks (a look at most every lookInterval; in between the average
// stands). 0 where the system does not tell. May be called from any thread.
double otherRunnableThreads(int own);

// The average as it stands, without looking.
double lastOtherRunnableThreads();

// The runnable threads of a /proc/loadavg text ("0.50 0.40 0.30 3/120 4567"
// gives 3); -1 for text without them.
int parseRunnableThreads(const char* loadavg);

}
