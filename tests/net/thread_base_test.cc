/*
 * Exercises the worker-thread base: a table drives Start, Pause, Resume and Stop and checks the
 * reported state, whether a thread exists and whether it keeps running. Further tests check which
 * exit code each way of ending yields, that a finished worker can be started again, and how
 * WaitForEvents picks among several set events and reports a timeout.
 */
#include "net/thread_base.h"

#include <gtest/gtest.h>

#include <vector>

namespace ardentia {
namespace {

using namespace std::chrono_literals;

// A worker that holds at its pause point and ends on the stop event.
class Worker : public CThreadBase {
 public:
  // Stop before JoinThread, so the join does not wait on a worker that is still blocked waiting
  // for an event.
  ~Worker() override {
    Stop();
    JoinThread();
  }

 protected:
  std::uint32_t Run() override {
    for (;;) {
      // Index 0 is the stop event, so a stop while running ends with 7; a set pause event falls
      // through to the hold.
      if (WaitForEvents({&stop_event(), &pause_event()}, kWaitForever) == 0) return 7;
      // The test below expects 8 when the worker is stopped while held, so a false return here
      // means the hold ended through stop.
      if (!HoldWhilePaused()) return 8;
    }
  }
};

enum class Op { kStartRun, kStartPaused, kPause, kResume, kStop };

// One row per operation sequence; `state` is what GetState reports afterwards, whatever the thread
// is doing.
struct StateCase {
  const char* what;
  std::vector<Op> ops;
  ThreadState state;
  bool has_thread;
  bool thread_running;  // when it has one: still running shortly afterwards
};
// Lets gtest print a failing row by its name instead of its bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.what; }

class ThreadStateTest : public testing::TestWithParam<StateCase> {};

TEST_P(ThreadStateTest, OperationsGiveTheState) {
  const StateCase& c = GetParam();
  Worker w;
  for (Op op : c.ops) {
    switch (op) {
      case Op::kStartRun: w.Start(false); break;
      case Op::kStartPaused: w.Start(true); break;
      case Op::kPause: w.Pause(); break;
      case Op::kResume: w.Resume(); break;
      case Op::kStop: w.Stop(); break;
    }
  }
  EXPECT_EQ(w.GetState(), c.state);
  ThreadHandle* thread = w.GetThreadHandle();
  ASSERT_EQ(thread != nullptr, c.has_thread);
  if (thread != nullptr) {
    // A worker that should run must not end; one that was stopped ends promptly.
    EXPECT_EQ(thread->Wait(c.thread_running ? 200ms : 5s), !c.thread_running);
  }
}

// Rows worth noting: start_paused makes no thread until a resume; Stop leaves the reported state
// unchanged while the thread ends; a Stop on an idle worker does not prevent a later Start.
INSTANTIATE_TEST_SUITE_P(
    Table, ThreadStateTest,
    testing::Values(
        StateCase{"constructed", {}, kThreadIdle, false, false},
        StateCase{"pause_on_idle", {Op::kPause}, kThreadIdle, false, false},
        StateCase{"resume_on_idle", {Op::kResume}, kThreadIdle, false, false},
        StateCase{"stop_on_idle", {Op::kStop}, kThreadIdle, false, false},
        StateCase{"start_paused", {Op::kStartPaused}, kThreadPaused, false, false},
        StateCase{"start_paused_then_resume", {Op::kStartPaused, Op::kResume}, kThreadRunning,
                  true, true},
        StateCase{"start", {Op::kStartRun}, kThreadRunning, true, true},
        StateCase{"stop_before_start", {Op::kStop, Op::kStartRun}, kThreadRunning, true, true},
        StateCase{"pause", {Op::kStartRun, Op::kPause}, kThreadPaused, true, true},
        StateCase{"pause_resume", {Op::kStartRun, Op::kPause, Op::kResume}, kThreadRunning,
                  true, true},
        StateCase{"pause_twice_resume", {Op::kStartRun, Op::kPause, Op::kPause, Op::kResume},
                  kThreadRunning, true, true},
        StateCase{"stop_keeps_state", {Op::kStartRun, Op::kStop}, kThreadRunning, true, false},
        StateCase{"stop_twice", {Op::kStartRun, Op::kStop, Op::kStop}, kThreadRunning, true,
                  false},
        StateCase{"stop_while_paused", {Op::kStartRun, Op::kPause, Op::kStop}, kThreadPaused,
                  true, false}),
    [](const testing::TestParamInfo<StateCase>& info) { return info.param.what; });

TEST(ThreadBase, StopEndsTheWorkerWithItsExitCode) {
  Worker running;
  running.Start(false);
  running.Stop();
  ASSERT_TRUE(running.GetThreadHandle()->Wait(5s));
  EXPECT_EQ(running.GetThreadHandle()->exit_code(), 7u);

  // Held at its pause point, the worker ends through the stop event, not the resume one.
  Worker held;
  held.Start(false);
  held.Pause();
  // Still alive after 100 ms, so it is held rather than ended.
  ASSERT_FALSE(held.GetThreadHandle()->Wait(100ms));
  held.Stop();
  ASSERT_TRUE(held.GetThreadHandle()->Wait(5s));
  EXPECT_EQ(held.GetThreadHandle()->exit_code(), 8u);
}

TEST(ThreadBase, StartAfterTheWorkerEndedRunsItAgain) {
  Worker w;
  w.Start(false);
  w.Stop();
  ASSERT_TRUE(w.GetThreadHandle()->Wait(5s));
  // Start on an ended worker must give a new, running thread.
  w.Start(false);
  EXPECT_EQ(w.GetState(), kThreadRunning);
  EXPECT_FALSE(w.GetThreadHandle()->Wait(200ms));
}

TEST(WaitForEvents, EarlierEventWinsAndTimeoutIsReported) {
  ManualResetEvent a, b;
  EXPECT_EQ(WaitForEvents({&a, &b}, 50ms), kWaitTimeout);
  b.Set();
  // The events stay set after a wait returns, so b is still set for the waits that follow.
  EXPECT_EQ(WaitForEvents({&a, &b}, 0ms), 1);
  a.Set();
  EXPECT_EQ(WaitForEvents({&a, &b}, 0ms), 0);
  // With both set, the event listed first wins: here that is b, at index 0.
  EXPECT_EQ(WaitForEvents({&b, &a}, 0ms), 0);
  a.Reset();
  b.Reset();
  EXPECT_FALSE(a.IsSet());

  // A set from another thread wakes a waiter without a time limit.
  std::thread setter([&] {
    std::this_thread::sleep_for(50ms);
    b.Set();
  });
  // Index 1 is b, set by the other thread after 50 ms.
  EXPECT_EQ(WaitForEvents({&a, &b}, kWaitForever), 1);
  setter.join();
}

}  // namespace
}  // namespace ardentia
