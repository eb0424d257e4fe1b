// How the threads of the worker budget wait for each other: the phases of
// a WakeSignal wait for the workers of an operation and for the pool's idle
// threads, whose spins give their processor away while the processors are
// crowded.
#pragma once

#include <gutil/wakesignal.h>

#include <chrono>

namespace gutil
{

// True while the threads that the budget's operations hold
// (WorkerGrant::held) and the runnable threads of other processes as last
// seen (lastOtherRunnableThreads) outnumber the processing units: a thread
// that spins for another one may then hold the processor that the other
// one waits for.
bool processorsCrowded();

// Waits between threads that work on one operation: a spin of some tens of
// microseconds, then asleep until woken. The stop of an operation is a
// worker's failure, which nobody announces: a sleeping wait looks at it
// every millisecond, seldom enough that a wait for a thread that the
// system holds back does not keep its processor busy with wake-ups.
constexpr WaitPhases operationWait{std::chrono::microseconds(50), std::chrono::microseconds(1000),
                                   &processorsCrowded};

// Waits whose every wake-up is announced (a stop too): the same spin, then
// asleep until woken. An idle pool thread waits so for its next share.
constexpr WaitPhases announcedWait{operationWait.spin, std::chrono::microseconds(0), &processorsCrowded};

}
