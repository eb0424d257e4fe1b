#include "os_seams.h"

#include <gentlcore/os/lock_file.h>
#include <gentlcore/os/os_sync.h>
#include <gentlcore/os/simple_thread.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <chrono>
#include <thread>

using namespace GenTLCore;

TEST(OsRecursiveMutex, NestedLocksNeedAsManyUnlocks)
{
  OsMutexHandle m = nullptr;
  ASSERT_EQ(OsRecursiveMutexCreate(&m), OS_OK);
  EXPECT_EQ(OsRecursiveMutexLock(m), OS_OK);
  EXPECT_EQ(OsRecursiveMutexLock(m), OS_OK);
  std::atomic<bool> otherHasIt{false};
  std::thread other([&] {
    OsRecursiveMutexLock(m);
    otherHasIt = true;
    OsRecursiveMutexUnlock(m);
  });
  EXPECT_EQ(OsRecursiveMutexUnlock(m), OS_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(otherHasIt); // still held once
  EXPECT_EQ(OsRecursiveMutexUnlock(m), OS_OK);
  other.join();
  EXPECT_TRUE(otherHasIt);
  EXPECT_EQ(OsRecursiveMutexUnlock(m), OS_ERR_MUTEX_UNLOCK); // free: one unlock too many
  EXPECT_EQ(OsRecursiveMutexLock(m), OS_OK);                 // and it stayed free
  EXPECT_EQ(OsRecursiveMutexUnlock(m), OS_OK);
  EXPECT_EQ(OsRecursiveMutexDestroy(m), OS_OK);
}

TEST(OsRecursiveMutex, UnlockByAnotherThreadIsRefused)
{
  RecursiveMutex mutex;
  mutex.Lock();
  int32_t otherResult = 0;
  std::thread([&] { otherResult = mutex.Unlock(); }).join();
  EXPECT_EQ(otherResult, OS_ERR_MUTEX_UNLOCK);
  EXPECT_EQ(mutex.Unlock(), OS_OK); // still held by this thread until now
}

TEST(OsCond, WaitKindsAndTimeouts)
{
  OsCondHandle cond = nullptr;
  OsMutexHandle plain = nullptr;
  OsMutexHandle recursive = nullptr;
  ASSERT_EQ(OsCondCreate(&cond), OS_OK);
  ASSERT_EQ(OsMutexCreate(&plain), OS_OK);
  ASSERT_EQ(OsRecursiveMutexCreate(&recursive), OS_OK);

  EXPECT_EQ(OsCondWait(cond, recursive), OS_ERR_MUTEX_UNLOCK); // not a plain mutex: no wait

  OsMutexLock(plain);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(OsCondTimedWait(cond, plain, 0.0), OS_ERR_TIMEOUT);
  EXPECT_EQ(OsCondTimedWait(cond, plain, 0.05), OS_ERR_TIMEOUT);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(45));
  EXPECT_LT(elapsed, std::chrono::seconds(2));
  OsMutexUnlock(plain);

  EXPECT_EQ(OsCondDestroy(cond), OS_OK);
  EXPECT_EQ(OsMutexDestroy(plain), OS_OK);
  EXPECT_EQ(OsRecursiveMutexDestroy(recursive), OS_OK);
}

TEST(OsSync, LocksThatCannotBeCreatedFailTheConstruction)
{
  using qztest::InitKind;
  qztest::FailInit(InitKind::Mutex, 0);
  EXPECT_THROW({ Mutex m; }, std::runtime_error);
  EXPECT_TRUE(qztest::InitFailed(InitKind::Mutex));
  for (InitKind kind : {InitKind::Mutex, InitKind::Cond}) {
    qztest::FailInit(kind, 0);
    EXPECT_THROW({ WaitCondition wc; }, std::runtime_error);
    EXPECT_TRUE(qztest::InitFailed(kind));
    qztest::FailInit(kind, 0);
    EXPECT_THROW({ RecursiveMutex r; }, std::runtime_error);
    EXPECT_TRUE(qztest::InitFailed(kind));
  }
  // Nothing armed: all of them come into being.
  Mutex m;
  WaitCondition wc;
  ScopedLock<Mutex> lock(wc.GetMutex());
  EXPECT_EQ(wc.TimedWait(0.0), WaitCondition::TimedOut);
}

TEST(WaitCondition, KillsAndAbort)
{
  WaitCondition wc;
  ScopedLock<Mutex> lock(wc.GetMutex());
  EXPECT_EQ(wc.TimedWait(0.0), WaitCondition::TimedOut);

  wc.KillOne(); // nobody waits: the next wait fails at once, and only that one
  EXPECT_EQ(wc.TimedWait(5.0), WaitCondition::KilledOrAborted);
  EXPECT_EQ(wc.TimedWait(0.0), WaitCondition::TimedOut);

  wc.KillOne();
  EXPECT_TRUE(wc.TakeAbort());
  EXPECT_FALSE(wc.TakeAbort());

  wc.AbortAll();
  EXPECT_EQ(wc.Wait(), WaitCondition::KilledOrAborted);
  EXPECT_EQ(wc.TimedWait(5.0), WaitCondition::KilledOrAborted);
  EXPECT_TRUE(wc.TakeAbort());
  wc.KillOne();
  wc.Reset(); // ends the abort and drops the pending kill
  EXPECT_FALSE(wc.TakeAbort());
  EXPECT_EQ(wc.TimedWait(0.0), WaitCondition::TimedOut);
}

TEST(WaitCondition, KillWakesAWaiter)
{
  WaitCondition wc;
  std::atomic<int> result{-1};
  std::atomic<bool> waiting{false};
  std::thread waiter([&] {
    ScopedLock<Mutex> lock(wc.GetMutex());
    waiting = true;
    result = wc.TimedWait(10.0);
  });
  while (!waiting)
    std::this_thread::yield();
  {
    ScopedLock<Mutex> lock(wc.GetMutex()); // the waiter is inside its wait now
    wc.KillOne();
  }
  waiter.join();
  EXPECT_EQ(result, WaitCondition::KilledOrAborted);
}

namespace {

class ProbeThread : public SimpleThread
{
public:
  std::atomic<int> runs{0};
  std::atomic<bool> signalsBlocked{false};
  std::atomic<bool> release{false};

protected:
  void Run() override
  {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    signalsBlocked = sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1;
    ++runs;
    while (!release)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

} // namespace

TEST(SimpleThread, StartJoinAndSignals)
{
  ProbeThread t;
  t.Join(); // never started: nothing
  int32_t policy = -1;
  int32_t priority = -1;
  EXPECT_TRUE(t.GetSchedParams(&policy, &priority));
  EXPECT_EQ(policy, 0);
  EXPECT_EQ(priority, 0);

  ASSERT_TRUE(t.Start());
  EXPECT_FALSE(t.Start()); // running already
  t.release = true;
  t.Join();
  EXPECT_EQ(t.runs, 1);
  EXPECT_TRUE(t.signalsBlocked);

  t.release = false;
  ASSERT_TRUE(t.Start()); // a joined thread can start again
  t.release = true;
  t.Join();
  EXPECT_EQ(t.runs, 2);
  EXPECT_TRUE(SimpleThread::IsSchedulingSupported());
}

// The test programs hold no right to real-time scheduling, as root or not
// (no_realtime_scheduling.cpp), so the system refuses SCHED_RR here.
TEST(SimpleThread, PriorityAboveCallerIsStoredWhileNotRunning)
{
  int32_t callerPolicy = 0;
  int32_t callerPriority = 0;
  ASSERT_EQ(OsCurrentThreadGetSchedParam(&callerPolicy, &callerPriority), OS_OK);
  if (callerPolicy != SCHED_OTHER || callerPriority != 0)
    GTEST_SKIP() << "the test runs under a real-time policy";
  ProbeThread t;
  EXPECT_TRUE(t.SetPriorityAboveCaller());
  int32_t policy = 0;
  int32_t priority = 0;
  EXPECT_TRUE(t.GetSchedParams(&policy, &priority));
  EXPECT_EQ(policy, SCHED_RR);
  EXPECT_EQ(priority, 1);
  ASSERT_TRUE(t.Start()); // a refused real-time setting does not stop the start
  while (t.runs == 0)
    std::this_thread::yield();
  EXPECT_TRUE(t.GetSchedParams(&policy, &priority)); // running: what is in force
  EXPECT_EQ(policy, SCHED_OTHER);
  EXPECT_FALSE(t.SetSchedParams(SCHED_RR, 1)); // refused while it runs, but stored
  t.release = true;
  t.Join();
  EXPECT_TRUE(t.GetSchedParams(&policy, &priority));
  EXPECT_EQ(policy, SCHED_RR);
  t.ClearSchedParams();
  EXPECT_TRUE(t.GetSchedParams(&policy, &priority));
  EXPECT_EQ(policy, 0);
  EXPECT_EQ(priority, 0);
}

// The caller of Start (the data stream holds its lock there) does not wait for
// the scheduler: the new thread applies the stored settings to itself.
TEST(SimpleThread, StoredSettingsAreAppliedByTheNewThread)
{
  ProbeThread t;
  ASSERT_TRUE(t.SetSchedParams(SCHED_OTHER, 0));
  (void)qztest::TakeSchedCalls();
  ASSERT_TRUE(t.Start());
  t.release = true;
  t.Join();
  const std::vector<qztest::SchedCall> calls = qztest::TakeSchedCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(pthread_equal(calls[0].caller, calls[0].target));
  EXPECT_FALSE(pthread_equal(calls[0].caller, pthread_self()));
  EXPECT_EQ(calls[0].policy, SCHED_OTHER);

  t.ClearSchedParams(); // nothing stored: nothing applied
  ASSERT_TRUE(t.Start());
  t.Join();
  EXPECT_TRUE(qztest::TakeSchedCalls().empty());
}

TEST(LockFile, ExclusiveAcrossProcessesWithFullMode)
{
  const std::string name = "qz_lockfile_test_" + std::to_string(getpid()) + ".lock";
  const std::string path = LockFile::Directory() + name;
  unlink(path.c_str());
  // The file gets rw-rw-rw- under a restrictive mask, and the process-wide
  // mask, which other threads may rely on meanwhile, is never touched.
  const mode_t oldMask = umask(077);
  LockFile lock(name);
  const uint64_t umaskCalls = qztest::UmaskCalls();
  ASSERT_TRUE(lock.Acquire());
  EXPECT_FALSE(lock.Acquire()); // held by this object already
  EXPECT_EQ(qztest::UmaskCalls(), umaskCalls);
  EXPECT_EQ(umask(oldMask), mode_t{077});
  EXPECT_TRUE(lock.IsHeld());

  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);

  auto otherProcessAcquires = [&] {
    pid_t pid = fork();
    if (pid == 0) {
      LockFile other(name);
      _exit(other.Acquire() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(otherProcessAcquires());
  lock.Release();
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_TRUE(otherProcessAcquires());
  unlink(path.c_str());
}

TEST(LockFile, DoesNotFollowALink)
{
  const std::string name = "qz_lockfile_link_" + std::to_string(getpid()) + ".lock";
  const std::string path = LockFile::Directory() + name;
  const std::string target = ::testing::TempDir() + "qz_lock_target_" + std::to_string(getpid());
  unlink(path.c_str());
  unlink(target.c_str());
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
  LockFile lock(name);
  EXPECT_FALSE(lock.Acquire());
  EXPECT_NE(access(target.c_str(), F_OK), 0); // nothing created through the link
  unlink(path.c_str());
}
