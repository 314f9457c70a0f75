// The limits every reply from outside is held to. The portal's addresses are often plain
// http, so whoever sits on the network path can answer in the portal's place: no reply
// may fill the disk or the memory, or keep a transfer alive for ever by trickling.
#ifndef ARDENTIA_NET_TRANSFER_LIMITS_H
#define ARDENTIA_NET_TRANSFER_LIMITS_H

#include <chrono>
#include <cstdint>

namespace ardentia {

// The most bytes a reply may have; `name` says which limit in the warning of a reply
// that goes over it.
struct SizeLimit {
  const char* name;
  std::int64_t bytes;
};

// The user-information reply is one address (the game page's URL): 64 KiB is far more
// than any address a browser takes.
inline constexpr SizeLimit kUserInfoReplyLimit{"user-information reply limit (64 KiB)", 64 * 1024};
// An update description names one version, one address and one signature: 1 MiB leaves
// room for comments and any padding a portal adds.
inline constexpr SizeLimit kUpdateDescriptionLimit{"update description limit (1 MiB)", 1024 * 1024};
// An installer carries the client and what it needs, a few tens of MiB: 512 MiB leaves
// ample room and still keeps a hostile reply from filling the disk.
inline constexpr SizeLimit kInstallerLimit{"installer limit (512 MiB)",
                                           std::int64_t{512} * 1024 * 1024};

// How slow a transfer may be. It fails when the server sends nothing for `silence`, and
// when it averages under `min_rate` bytes a second over any `window` (a reply that
// trickles a byte now and then would otherwise never end).
struct TransferPace {
  std::chrono::milliseconds silence{30'000};
  std::chrono::milliseconds window{60'000};
  std::int64_t min_rate = 1024;
};

// The client's pace: 30 s of silence, or under 1 KiB/s over any 60 s.
inline constexpr TransferPace kTransferPace{};

}  // namespace ardentia

#endif
