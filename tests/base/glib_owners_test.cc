// The shared owners of GLib resources: each reference, handler and source they hold is
// given back exactly once, and never one they do not hold.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <utility>

#include "base/gobject_ref.h"
#include "base/main_loop_source.h"
#include "base/signal_connections.h"

namespace ardentia {
namespace {

// Counts the warnings and criticals a GLib domain logs while it lives (a handler
// disconnected twice, a source removed twice).
class GLibComplaints {
 public:
  // The handler covers warnings and criticals of `domain` only, and it holds the address of
  // count_, so the count is correct only while this object stays where it was built.
  explicit GLibComplaints(const char* domain)
      : domain_(domain),
        id_(g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING |
                                                                  G_LOG_LEVEL_CRITICAL),
                              Count, &count_)) {}
  // Removing the handler here stops GLib from writing into a count that no longer exists.
  ~GLibComplaints() { g_log_remove_handler(domain_, id_); }
  int count() const { return count_; }

 private:
  // Has the shape of a GLogFunc: the message is ignored and the user data is the int to increase.
  static void Count(const gchar*, GLogLevelFlags, const gchar*, gpointer count) {
    ++*static_cast<int*>(count);
  }
  const char* domain_;
  guint id_;
  int count_ = 0;
};

// Reads the count field directly, so a test can check that an owner added or dropped exactly the
// references it should.
unsigned RefCount(gpointer object) { return G_OBJECT(object)->ref_count; }

// An object and whether it has been finalized yet.
struct Watched {
  // The weak pointer makes GObject set `object` to null when the object is finalized, and that is
  // how alive() sees the last unref. An object of G_TYPE_INITIALLY_UNOWNED starts out floating.
  explicit Watched(GType type) : object(g_object_new(type, nullptr)) {
    g_object_add_weak_pointer(G_OBJECT(object), &object);
  }
  ~Watched() {
    // Only an object that is still alive has a weak pointer left to remove.
    if (object != nullptr) g_object_remove_weak_pointer(G_OBJECT(object), &object);
  }
  bool alive() const { return object != nullptr; }
  gpointer object;
};

enum class How { kTake, kSink, kRef };

struct OwnCase {
  const char* name;
  How how;
  GType type;           // G_TYPE_INITIALLY_UNOWNED starts floating
  bool caller_keeps;    // the caller holds a reference of its own beside the owner's
  // For sink_owned_object, Sink on an object that is not floating adds a reference, so the count
  // goes from 1 to 2 and the caller's own reference stays after the owner is gone.
  unsigned held_count;  // the reference count while the owner holds it
};

class GObjectRefOwns : public testing::TestWithParam<OwnCase> {};

TEST_P(GObjectRefOwns, HoldsOneReferenceAndDropsItOnce) {
  const OwnCase& c = GetParam();
  Watched watched(c.type);
  gpointer object = watched.object;
  {
    GObjectRef<GObject> owner;
    switch (c.how) {
      // Take adopts the reference from g_object_new without adding one, so the count stays 1.
      case How::kTake: owner = GObjectRef<GObject>::Take(G_OBJECT(object)); break;
      case How::kSink: owner = GObjectRef<GObject>::Sink(G_OBJECT(object)); break;
      case How::kRef: owner = GObjectRef<GObject>::Ref(G_OBJECT(object)); break;
    }
    EXPECT_EQ(owner.get(), object);
    EXPECT_EQ(RefCount(object), c.held_count);
    // Even a floating object must have been sunk, so no floating reference is left for anyone to
    // adopt by mistake.
    EXPECT_FALSE(g_object_is_floating(object));
  }
  EXPECT_EQ(watched.alive(), c.caller_keeps);
  if (c.caller_keeps) {
    // The caller's reference must be the only one left, so this unref finalizes the object, which
    // proves the owner gave back exactly its own reference.
    EXPECT_EQ(RefCount(object), 1u);
    g_object_unref(object);
  }
  EXPECT_FALSE(watched.alive());
}

// The name function turns each case name into the test's suffix, so the names have to be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, GObjectRefOwns,
    testing::Values(OwnCase{"take_new_object", How::kTake, G_TYPE_OBJECT, false, 1},
                    OwnCase{"sink_floating_widget", How::kSink, G_TYPE_INITIALLY_UNOWNED, false, 1},
                    OwnCase{"sink_owned_object", How::kSink, G_TYPE_OBJECT, true, 2},
                    OwnCase{"ref_shared_object", How::kRef, G_TYPE_OBJECT, true, 2}),
    [](const testing::TestParamInfo<OwnCase>& info) { return std::string(info.param.name); });

TEST(GObjectRef, MovesReleasesAndReplacesWithoutLosingOrDoublingReferences) {
  Watched first(G_TYPE_OBJECT), second(G_TYPE_OBJECT);
  auto a = GObjectRef<GObject>::Take(G_OBJECT(first.object));
  GObjectRef<GObject> b = std::move(a);
  // An owner that was moved from tests false, so its destructor has nothing to drop.
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), first.object);
  EXPECT_EQ(RefCount(first.object), 1u);

  // Assigning another drops the one held before.
  b = GObjectRef<GObject>::Take(G_OBJECT(second.object));
  // `first` had only the one reference, so dropping it on assignment finalizes it at once.
  EXPECT_FALSE(first.alive());
  EXPECT_EQ(RefCount(second.object), 1u);

  // Released, the reference is the caller's to give on.
  GObject* handed = b.release();
  EXPECT_FALSE(b);
  EXPECT_TRUE(second.alive());
  // After release the owner drops nothing, so this unref is the only one and it finalizes the
  // object.
  g_object_unref(handed);
  EXPECT_FALSE(second.alive());
}

struct Hits {
  int count = 0;
};

void OnCancelled(GCancellable*, Hits* hits) { ++hits->count; }

void Cancel(GCancellable* c) {
  // GCancellable emits "cancelled" only when it changes state, so resetting first makes each call
  // emit; without the reset, the second Cancel would emit nothing and the test would pass whether
  // or not the handlers were disconnected.
  g_cancellable_reset(c);
  g_cancellable_cancel(c);
}

TEST(SignalConnections, NoHandlerRunsOnceTheOwnerIsGone) {
  auto cancellable = GObjectRef<GCancellable>::Take(g_cancellable_new());
  Hits hits;
  {
    SignalConnections signals;
    signals.Connect(cancellable.get(), "cancelled", G_CALLBACK(OnCancelled), &hits);
    signals.ConnectAfter(cancellable.get(), "cancelled", G_CALLBACK(OnCancelled), &hits);
    Cancel(cancellable.get());
    EXPECT_EQ(hits.count, 2);
  }
  Cancel(cancellable.get());
  EXPECT_EQ(hits.count, 2);
}

TEST(SignalConnections, AnInstanceThatDroppedItsHandlersIsLeftInPeace) {
  GLibComplaints complaints("GLib-GObject");
  auto cancellable = GObjectRef<GCancellable>::Take(g_cancellable_new());
  Hits hits;
  SignalConnections signals;
  signals.Connect(cancellable.get(), "cancelled", G_CALLBACK(OnCancelled), &hits);
  // Disposing drops every handler, as destroying a widget does.
  g_object_run_dispose(G_OBJECT(cancellable.get()));
  // The handler ids are no longer connected after dispose, and disconnecting them anyway would
  // make GLib-GObject log a warning, which the complaint count would catch.
  signals.DisconnectAll();
  EXPECT_TRUE(signals.empty());
  EXPECT_EQ(complaints.count(), 0);
}

gboolean CountAndStay(gpointer hits) {
  ++static_cast<Hits*>(hits)->count;
  // The source keeps itself alive, so only removal can stop it, and any run at all shows that a
  // removal failed.
  return G_SOURCE_CONTINUE;
}

void Spin() {
  // Ten non-blocking iterations give each pending idle source a chance to run without ever waiting
  // for events.
  for (int i = 0; i < 10; ++i) g_main_context_iteration(nullptr, FALSE);
}

TEST(MainLoopSource, ARemovedOrReplacedSourceNeverRuns) {
  Hits gone, replaced, kept;
  MainLoopSource kept_source;
  {
    MainLoopSource source;
    source.Set(g_idle_add(CountAndStay, &gone));
    EXPECT_TRUE(source.active());
  }
  // Setting a second source on the same holder removes the first one, so `replaced` never runs.
  kept_source.Set(g_idle_add(CountAndStay, &replaced));
  kept_source.Set(g_idle_add(CountAndStay, &kept));
  Spin();
  EXPECT_EQ(gone.count, 0);
  EXPECT_EQ(replaced.count, 0);
  EXPECT_GT(kept.count, 0);
  kept_source.Remove();
  EXPECT_FALSE(kept_source.active());
}

TEST(MainLoopSource, ASourceThatEndedByItselfIsNotRemovedAgain) {
  GLibComplaints complaints("GLib");
  struct Once {
    MainLoopSource source;
    int runs = 0;
  } once;
  // GLib destroys a source whose callback returns G_SOURCE_REMOVE, so the callback calls Forget to
  // drop the id without removing it. The later Remove must then do nothing, because removing an id
  // that no longer exists makes GLib log a critical.
  once.source.Set(g_idle_add(
      [](gpointer data) -> gboolean {
        auto* o = static_cast<Once*>(data);
        o->source.Forget();
        ++o->runs;
        return G_SOURCE_REMOVE;
      },
      &once));
  Spin();
  EXPECT_EQ(once.runs, 1);
  EXPECT_FALSE(once.source.active());
  once.source.Remove();
  EXPECT_EQ(complaints.count(), 0);
}

}  // namespace
}  // namespace ardentia
