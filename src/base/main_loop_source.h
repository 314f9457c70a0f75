// MainLoopSource: a source attached to the default main context (a timeout, an idle
// callback, a Unix signal watch), removed when the owner goes so that its callback never
// runs on a destroyed object.
#ifndef ARDENTIA_BASE_MAIN_LOOP_SOURCE_H
#define ARDENTIA_BASE_MAIN_LOOP_SOURCE_H

#include <glib.h>

#include <utility>

namespace ardentia {

class MainLoopSource {
 public:
  MainLoopSource() = default;
  ~MainLoopSource() { Remove(); }
  MainLoopSource(const MainLoopSource&) = delete;
  MainLoopSource& operator=(const MainLoopSource&) = delete;

  // Holds the source `id` (from g_timeout_add, g_idle_add, ...), removing one held before.
  void Set(guint id) {
    Remove();
    id_ = id;
  }
  // The source ended by itself (its callback returned G_SOURCE_REMOVE): nothing to remove.
  void Forget() { id_ = 0; }
  void Remove() {
    if (id_ != 0) g_source_remove(std::exchange(id_, 0));
  }
  bool active() const { return id_ != 0; }

 private:
  guint id_ = 0;
};

}  // namespace ardentia

#endif
