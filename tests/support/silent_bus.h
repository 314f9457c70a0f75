// A session bus that takes connections and never says a word: every client that connects
// waits for its answer for good. It listens on an abstract socket, so it leaves nothing
// behind.
#ifndef ARDENTIA_TESTS_SUPPORT_SILENT_BUS_H
#define ARDENTIA_TESTS_SUPPORT_SILENT_BUS_H

#include <string>

namespace testsupport {

class SilentBus {
 public:
  SilentBus();
  ~SilentBus();
  SilentBus(const SilentBus&) = delete;
  SilentBus& operator=(const SilentBus&) = delete;

  // The D-Bus address ("unix:abstract=..."); empty when the socket could not be made.
  const std::string& address() const { return address_; }

 private:
  int fd_ = -1;
  std::string address_;
};

}  // namespace testsupport

#endif
