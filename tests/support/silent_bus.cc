/*
 * Opens a listening Unix stream socket in the abstract namespace, named uniquely by process id and
 * counter, and publishes it as a D-Bus address. The destructor closes the socket.
 */
#include "support/silent_bus.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

namespace testsupport {

SilentBus::SilentBus() {
  static std::atomic<int> counter{0};
  const std::string name =
      "ardentia-silent-bus-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The zeroed sun_path[0] marks the name as abstract, and the name is copied after that byte.
  name.copy(addr.sun_path + 1, sizeof addr.sun_path - 2);
  // The length covers the header, the leading zero byte and the name with no terminator, since
  // abstract names are delimited by length.
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  // Connections wait in the backlog: they are never accepted, so nothing is ever read.
  if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&addr), size) == 0 &&
      listen(fd_, 64) == 0) {
    // The address is set only after both bind and listen succeed.
    address_ = "unix:abstract=" + name;
  }
}

SilentBus::~SilentBus() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace testsupport
