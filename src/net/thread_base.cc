#include "net/thread_base.h"

#include <condition_variable>
#include <system_error>

namespace ardentia {
namespace {

// All events share one lock and one condition, so a waiter can watch several events at
// once. The process has a handful of events, so waking every waiter on a Set costs little.
std::mutex& EventLock() {
  static std::mutex lock;
  return lock;
}
std::condition_variable& EventCondition() {
  static std::condition_variable condition;
  return condition;
}

}  // namespace

void ManualResetEvent::Set() {
  // Read before the event is signalled: a waiter may destroy this object as soon as it
  // sees the event (the thread-ended event has no observer for that reason).
  const bool observed = static_cast<bool>(observer_);
  {
    std::lock_guard<std::mutex> hold(EventLock());
    signalled_ = true;
  }
  EventCondition().notify_all();
  if (observed) observer_();
}

void ManualResetEvent::Reset() {
  std::lock_guard<std::mutex> hold(EventLock());
  signalled_ = false;
}

bool ManualResetEvent::IsSet() const {
  std::lock_guard<std::mutex> hold(EventLock());
  return signalled_;
}

int WaitForEvents(std::initializer_list<const ManualResetEvent*> events,
                  std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(EventLock());
  int found = kWaitTimeout;
  auto any_set = [&] {
    int i = 0;
    for (const ManualResetEvent* e : events) {
      if (e->signalled_) {
        found = i;
        return true;
      }
      ++i;
    }
    return false;
  };
  if (timeout < std::chrono::milliseconds::zero()) {
    EventCondition().wait(hold, any_set);
  } else {
    EventCondition().wait_for(hold, timeout, any_set);
  }
  return found;
}

ThreadHandle::~ThreadHandle() { Join(); }

bool ThreadHandle::Wait(std::chrono::milliseconds timeout) const {
  return WaitForEvents({&ended_}, timeout) == 0;
}

void ThreadHandle::Join() {
  std::lock_guard<std::mutex> hold(join_lock_);
  if (thread_.joinable()) thread_.join();
}

CThreadBase::CThreadBase() = default;

CThreadBase::~CThreadBase() {
  // A thread still running here would run on a half-destroyed object; derived classes
  // stop and join it in their destructors. This only keeps std::thread from aborting.
  if (thread_ && !thread_->Ended()) stop_event_.Set();
  JoinThread();
}

void CThreadBase::Start(bool start_paused) {
  stop_event_.Reset();
  pause_event_.Reset();
  resume_event_.Reset();
  if (start_paused) {
    state_.store(kThreadPaused);
    return;
  }
  if (thread_ && !thread_->Ended()) {
    // One worker at a time: the running thread goes on with the events reset.
    state_.store(kThreadRunning);
    return;
  }
  JoinThread();
  auto handle = std::make_unique<ThreadHandle>();
  ThreadHandle* h = handle.get();
  try {
    handle->thread_ = std::thread([this, h] {
      h->exit_code_.store(Run());
      h->ended_.Set();
    });
  } catch (const std::system_error&) {
    thread_.reset();
    state_.store(kThreadEnded);
    return;
  }
  thread_ = std::move(handle);
  state_.store(kThreadRunning);
}

void CThreadBase::Pause() {
  if (state_.load() != kThreadRunning) return;
  resume_event_.Reset();
  pause_event_.Set();
  state_.store(kThreadPaused);
}

void CThreadBase::Resume() {
  if (state_.load() != kThreadPaused) return;
  if (thread_) {
    pause_event_.Reset();
    resume_event_.Set();
    state_.store(kThreadRunning);
  } else {
    Start(false);
  }
}

void CThreadBase::Stop() {
  if (state_.load() == kThreadEnded) return;
  stop_event_.Set();
}

bool CThreadBase::HoldWhilePaused() {
  if (!pause_event_.IsSet()) return true;
  return WaitForEvents({&stop_event_, &resume_event_}, kWaitForever) == 1;
}

void CThreadBase::JoinThread() {
  if (thread_) thread_->Join();
}

}  // namespace ardentia
