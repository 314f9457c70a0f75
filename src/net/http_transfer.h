// The client's HTTP layer over libsoup: file downloads for the download worker and the
// one-shot GET of the user-information request. Only http and https addresses are
// fetched; every request sends no-cache headers and the user agent "session". Every
// transfer is held to a size limit and to the pace of transfer_limits.h; one that breaks
// them fails like any failed transfer, with a warning that names the limit.
#ifndef ARDENTIA_NET_HTTP_TRANSFER_H
#define ARDENTIA_NET_HTTP_TRANSFER_H

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "base/gobject_ref.h"
#include "net/transfer_limits.h"

typedef struct _GCancellable GCancellable;
typedef struct _GMainContext GMainContext;
typedef struct _SoupSession SoupSession;

namespace ardentia {

class ManualResetEvent;

inline constexpr char kUserAgent[] = "session";

// True for an http or https address with a host.
bool IsWebUrl(std::string_view url);

// A libsoup session for downloads, used on the thread that created it (it runs its
// requests on a private main context of that thread).
class HttpTransfer {
 public:
  // While `stop` is set no transfer starts, and Cancel aborts the one in progress.
  explicit HttpTransfer(const ManualResetEvent* stop = nullptr,
                        const TransferPace& pace = kTransferPace);
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Registers the GObject types a session needs, once, before a second thread makes one.
  // GLib 2.74 can deadlock when one thread initialises the session's class (which asks
  // for GIO's socket address types under the type lock) while another thread, GDBus's
  // own connecting to the session bus, is registering one of those types.
  static void RegisterTypes();

  // Downloads `url` to `path`, replacing a file there. The body goes to a locked
  // temporary file beside `path` that is renamed only once the whole body has arrived, so
  // no partial file ever stands under the final name; on failure it is removed. True for
  // a 2xx answer received whole within `limit` and the pace.
  bool DownloadToFile(const std::string& url, const std::string& path, const SizeLimit& limit);

  // Aborts the transfer in progress, if any. Safe from any thread.
  void Cancel();

 private:
  // A reference to the cancellable of a new transfer, or null when the stop event
  // forbids one.
  GCancellable* BeginTransfer();
  void EndTransfer();

  const ManualResetEvent* stop_;
  const TransferPace pace_;
  GMainContext* context_ = nullptr;
  GObjectRef<SoupSession> session_;
  std::mutex lock_;
  GObjectRef<GCancellable> current_;  // guarded by lock_
};

// GET `url` and return its whole body, whatever the status; empty when the address is
// not a web address, nothing could be read, or the body is larger than `limit`. A request
// that takes longer than `deadline` in all, or breaks the pace, is cut off and returns
// what arrived so far. Blocks the calling thread.
std::string HttpGetBody(const std::string& url, std::chrono::milliseconds deadline,
                        const SizeLimit& limit, const TransferPace& pace = kTransferPace);

}  // namespace ardentia

#endif
