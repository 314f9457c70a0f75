#include "app/app_message.h"

#include <glib.h>

#include <mutex>
#include <unordered_map>

namespace ardentia {
namespace {

std::mutex g_lock;
std::unordered_map<WindowHandle, MessageTarget*> g_targets;
WindowHandle g_next_handle = 1;

struct Posted {
  WindowHandle target;
  unsigned message;
  std::uintptr_t wparam;
  std::intptr_t lparam;
};

MessageTarget* Lookup(WindowHandle handle) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_targets.find(handle);
  return it != g_targets.end() ? it->second : nullptr;
}

gboolean Deliver(gpointer data) {
  auto* m = static_cast<Posted*>(data);
  // Targets are created and destroyed on the GUI thread, where this runs, so one found
  // here lives through the call.
  if (MessageTarget* t = Lookup(m->target)) t->OnAppMessage(m->message, m->wparam, m->lparam);
  return G_SOURCE_REMOVE;
}

void FreePosted(gpointer data) { delete static_cast<Posted*>(data); }

}  // namespace

MessageTarget::MessageTarget() {
  std::lock_guard<std::mutex> hold(g_lock);
  handle_ = g_next_handle++;
  g_targets[handle_] = this;
}

MessageTarget::~MessageTarget() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_targets.erase(handle_);
}

bool PostAppMessage(WindowHandle target, unsigned message, std::uintptr_t wparam,
                    std::intptr_t lparam) {
  if (Lookup(target) == nullptr) return false;
  auto* m = new Posted{target, message, wparam, lparam};
  // The default main context is the GUI thread's; attaching a source to it is thread safe.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, Deliver, m, FreePosted);
  g_source_attach(source, nullptr);
  g_source_unref(source);
  return true;
}

std::intptr_t SendAppMessage(WindowHandle target, unsigned message, std::uintptr_t wparam,
                             std::intptr_t lparam) {
  MessageTarget* t = Lookup(target);
  return t != nullptr ? t->OnAppMessage(message, wparam, lparam) : 0;
}

}  // namespace ardentia
