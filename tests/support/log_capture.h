// Collects the messages the client logs under its own domain while the object lives, so a
// test can check what a player or operator is told.
#ifndef ARDENTIA_TESTS_SUPPORT_LOG_CAPTURE_H
#define ARDENTIA_TESTS_SUPPORT_LOG_CAPTURE_H

#include <glib.h>

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class LogCapture {
 public:
  // Warnings and more severe messages of `domain` (the client's by default); messages from
  // any thread.
  explicit LogCapture(const char* domain = "Ardentia");
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Warnings() const;
  // True when a warning contains `text`.
  bool Warned(const std::string& text) const;

 private:
  static void OnMessage(const gchar* domain, GLogLevelFlags level, const gchar* message,
                        gpointer self);

  std::string domain_;
  guint handler_ = 0;
  mutable std::mutex lock_;
  std::vector<std::string> warnings_;
};

}  // namespace testsupport

#endif
