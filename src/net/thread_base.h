// CThreadBase: a background worker that owns one thread and the three manual-reset events
// (stop, pause, resume) with which its owner starts, pauses, resumes and stops the work.
// A derived class supplies the work as Run and watches the events at its waiting points.
#ifndef ARDENTIA_NET_THREAD_BASE_H
#define ARDENTIA_NET_THREAD_BASE_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>

namespace ardentia {

enum ThreadState : std::int32_t {
  kThreadIdle = 0,     // constructed, never started
  kThreadPaused = 1,   // marked paused by Start(true) or Pause
  kThreadRunning = 2,  // a worker thread was started and has not been paused
  kThreadEnded = 3,    // the thread failed to start, or the worker stopped itself
};

inline constexpr int kWaitTimeout = -1;
inline constexpr std::chrono::milliseconds kWaitForever{-1};

// An event that stays set until it is reset; any number of threads see it.
class ManualResetEvent {
 public:
  ManualResetEvent() = default;
  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;

  // Called on the setting thread right after each Set, once waiters can see the event.
  // Install it before any other thread uses the event.
  void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }

 private:
  friend int WaitForEvents(std::initializer_list<const ManualResetEvent*> events,
                           std::chrono::milliseconds timeout);
  bool signalled_ = false;  // guarded by the events' common lock
  std::function<void()> observer_;
};

// Waits until one of `events` is set or `timeout` has passed (kWaitForever: no limit).
// Returns the index of the first event, in the order given, that is set, so an earlier
// event wins when several are set; kWaitTimeout when none was set in time.
int WaitForEvents(std::initializer_list<const ManualResetEvent*> events,
                  std::chrono::milliseconds timeout);

// The worker thread as its owner sees it: something to wait on, with a time limit, and to
// join. It stays valid until the worker object is destroyed.
class ThreadHandle {
 public:
  ThreadHandle() = default;
  ThreadHandle(const ThreadHandle&) = delete;
  ThreadHandle& operator=(const ThreadHandle&) = delete;
  ~ThreadHandle();

  // True when the thread's work has ended within `timeout`.
  bool Wait(std::chrono::milliseconds timeout) const;
  bool Ended() const { return ended_.IsSet(); }
  // Waits for the thread without a limit and releases it; later calls return at once.
  void Join();
  // Run's result, once Ended.
  std::uint32_t exit_code() const { return exit_code_.load(); }

 private:
  friend class CThreadBase;
  std::thread thread_;
  std::mutex join_lock_;
  ManualResetEvent ended_;
  std::atomic<std::uint32_t> exit_code_{0};
};

class CThreadBase {
 public:
  CThreadBase();
  // Does not stop the worker: the owner calls Stop, waits on GetThreadHandle and only
  // then destroys the object. A derived class joins its thread in its own destructor.
  virtual ~CThreadBase();
  CThreadBase(const CThreadBase&) = delete;
  CThreadBase& operator=(const CThreadBase&) = delete;

  // Resets the three events. Paused: only marks the state. Otherwise starts the worker
  // thread, which runs Run; the state becomes Running, or Ended when no thread could be
  // created. While an earlier worker thread is still running, no second one is started.
  virtual void Start(bool start_paused);
  // Running only: the worker holds at its next pause point.
  virtual void Pause();
  // Paused only: releases a held worker, or starts the thread when none exists yet.
  virtual void Resume();
  // Unless Ended: sets the stop event. Neither waits nor changes the state.
  virtual void Stop();
  virtual std::int32_t GetState() const { return state_.load(); }
  // The worker thread, or null when none was started.
  virtual ThreadHandle* GetThreadHandle() const { return thread_.get(); }

 protected:
  // The work, on the worker thread; returns the thread's exit code.
  virtual std::uint32_t Run() = 0;

  ManualResetEvent& stop_event() { return stop_event_; }
  ManualResetEvent& pause_event() { return pause_event_; }
  ManualResetEvent& resume_event() { return resume_event_; }
  void SetState(ThreadState state) { state_.store(state); }

  // At a pause point: when the pause event is set, holds until the stop or the resume
  // event is set, the stop event first. False when the worker must end (stopped).
  bool HoldWhilePaused();

  // Waits for the worker thread, if any, to end and releases it.
  void JoinThread();

 private:
  ManualResetEvent stop_event_;
  ManualResetEvent pause_event_;
  ManualResetEvent resume_event_;
  std::atomic<std::int32_t> state_{kThreadIdle};
  std::unique_ptr<ThreadHandle> thread_;
};

}  // namespace ardentia

#endif
