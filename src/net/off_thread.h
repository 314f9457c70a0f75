// Work that grows with a reply (reading a downloaded file, checking a signature over it)
// never runs on the GUI thread: RunOffThread runs it on a thread of GLib's pool and hands
// its result back on the calling thread's main context.
#ifndef ARDENTIA_NET_OFF_THREAD_H
#define ARDENTIA_NET_OFF_THREAD_H

#include <gio/gio.h>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>

namespace ardentia {

// Runs `work` on another thread, then `done` with its result on the thread-default main
// context of the caller, unless `cancellable` has been cancelled by then: a cancelled
// task calls nothing and is not waited for (the process may end while its work runs), so
// `work` must hold everything it uses. Cancel on the caller's thread, before whatever
// `done` reaches goes away.
template <class Result>
void RunOffThread(GCancellable* cancellable, std::function<Result(GCancellable*)> work,
                  std::function<void(Result)> done) {
  struct State {
    std::function<Result(GCancellable*)> work;
    std::function<void(Result)> done;
    std::optional<Result> result;
    // The hand-over to the pool's thread and back, in the language's own terms: GLib's
    // queue and task orders them too, but through locks no race checker sees.
    std::atomic<bool> handed{false};
    std::atomic<bool> finished{false};
  };
  auto* state = new State{std::move(work), std::move(done), std::nullopt};
  GTask* task = g_task_new(
      nullptr, cancellable,
      [](GObject*, GAsyncResult* result, gpointer) {
        GTask* task = G_TASK(result);
        GCancellable* c = g_task_get_cancellable(task);
        // Cancelled: the caller may be gone, and the work may still be running.
        if (c != nullptr && g_cancellable_is_cancelled(c)) return;
        if (!g_task_propagate_boolean(task, nullptr)) return;
        auto* s = static_cast<State*>(g_task_get_task_data(task));
        if (!s->finished.load(std::memory_order_acquire)) return;
        s->done(std::move(*s->result));
      },
      nullptr);
  g_task_set_task_data(task, state, [](gpointer data) { delete static_cast<State*>(data); });
  g_task_set_return_on_cancel(task, TRUE);
  state->handed.store(true, std::memory_order_release);
  g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable* c) {
    auto* s = static_cast<State*>(data);
    (void)s->handed.load(std::memory_order_acquire);
    s->result = s->work(c);
    s->finished.store(true, std::memory_order_release);
    g_task_return_boolean(task, TRUE);
  });
  g_object_unref(task);
}

}  // namespace ardentia

#endif
