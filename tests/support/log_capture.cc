/*
 * Registers a GLib log handler for one domain while the object lives, and stores the text of each
 * warning, critical, fatal or recursive message. The handler takes the mutex, so messages may come
 * from any thread while the test reads copies.
 */
#include "support/log_capture.h"

namespace testsupport {

LogCapture::LogCapture(const char* domain) : domain_(domain) {
  handler_ = g_log_set_handler(
      domain_.c_str(),
      static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL |
                                  G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
      &LogCapture::OnMessage, this);
}

LogCapture::~LogCapture() { g_log_remove_handler(domain_.c_str(), handler_); }

void LogCapture::OnMessage(const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
  auto* capture = static_cast<LogCapture*>(self);
  std::lock_guard<std::mutex> hold(capture->lock_);
  capture->warnings_.emplace_back(message != nullptr ? message : "");
}

std::vector<std::string> LogCapture::Warnings() const {
  std::lock_guard<std::mutex> hold(lock_);
  return warnings_;
}

bool LogCapture::Warned(const std::string& text) const {
  // Warnings() returns a copy, so the search runs without holding the lock.
  for (const std::string& w : Warnings()) {
    if (w.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace testsupport
