#include "net/http_transfer.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

#include "config/file_ops.h"
#include "net/thread_base.h"

namespace ardentia {
namespace {

constexpr gsize kReadSize = 512 * 1024;

GObjectRef<SoupMessage> NewRequest(const std::string& url) {
  auto msg = GObjectRef<SoupMessage>::Take(soup_message_new(SOUP_METHOD_GET, url.c_str()));
  if (msg) {
    // Always from the server, never from a cache on the way.
    SoupMessageHeaders* headers = soup_message_get_request_headers(msg.get());
    soup_message_headers_replace(headers, "Cache-Control", "no-cache");
    soup_message_headers_replace(headers, "Pragma", "no-cache");
  }
  return msg;
}

}  // namespace

void HttpTransfer::RegisterTypes() {
  static const bool registered = [] {
    g_type_ensure(G_TYPE_INET_SOCKET_ADDRESS);
    g_type_ensure(G_TYPE_PROXY_ADDRESS);
    g_type_ensure(G_TYPE_SOCKET_CLIENT);
    g_type_class_unref(g_type_class_ref(SOUP_TYPE_SESSION));
    g_type_class_unref(g_type_class_ref(SOUP_TYPE_MESSAGE));
    return true;
  }();
  (void)registered;
}

namespace {

// The pace's silence rule is kept by the transfer's watch, to the millisecond; the
// session's own timeout is left off.
GObjectRef<SoupSession> NewSession() {
  auto session = GObjectRef<SoupSession>::Take(soup_session_new());
  soup_session_set_user_agent(session.get(), kUserAgent);
  soup_session_set_timeout(session.get(), 0);
  return session;
}

// Watches one transfer from a thread of its own and cancels it when it breaks a rule:
// nothing received for the pace's silence, under the pace's rate on average over any
// window of the pace's length, or (when given) longer than a deadline in all. The reader
// reports what arrives; the watch wakes only when a rule could break next.
class TransferWatch {
 public:
  enum class Verdict { kNone, kSilent, kTooSlow, kDeadline };
  using Clock = std::chrono::steady_clock;

  TransferWatch(GCancellable* cancellable, const TransferPace& pace,
                std::chrono::milliseconds deadline = std::chrono::milliseconds::max())
      : pace_(pace),
        start_(Clock::now()),
        end_(deadline == std::chrono::milliseconds::max() ? Clock::time_point::max()
                                                          : start_ + deadline),
        last_(start_),
        floor_(start_),
        thread_([this, cancellable] { Run(cancellable); }) {}

  ~TransferWatch() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    condition_.notify_all();
    thread_.join();
  }
  TransferWatch(const TransferWatch&) = delete;
  TransferWatch& operator=(const TransferWatch&) = delete;

  void Received(std::int64_t bytes) {
    const auto now = Clock::now();
    std::lock_guard<std::mutex> hold(lock_);
    last_ = now;
    in_window_ += bytes;
    // Arrivals close together count as one, at the later time: the window's sum stays
    // exact to a 256th of the window, on the lenient side.
    if (!arrivals_.empty() && now - arrivals_.back().at < pace_.window / 256) {
      arrivals_.back().at = now;
      arrivals_.back().bytes += bytes;
    } else {
      arrivals_.push_back({now, bytes});
    }
  }

  Verdict verdict() const {
    std::lock_guard<std::mutex> hold(lock_);
    return verdict_;
  }

  // The warning's words for a verdict.
  std::string Describe(Verdict verdict) const {
    const auto ms = [](std::chrono::milliseconds d) { return static_cast<long long>(d.count()); };
    switch (verdict) {
      case Verdict::kSilent:
        return "nothing received for " + std::to_string(ms(pace_.silence)) + " ms (silence limit)";
      case Verdict::kTooSlow:
        return "under " + std::to_string(pace_.min_rate) + " bytes/s on average over " +
               std::to_string(ms(pace_.window)) + " ms (transfer rate limit)";
      case Verdict::kDeadline:
        return "not over after " +
               std::to_string(
                   ms(std::chrono::duration_cast<std::chrono::milliseconds>(end_ - start_))) +
               " ms (time limit)";
      case Verdict::kNone:
        break;
    }
    return "cancelled";
  }

 private:
  struct Arrival {
    Clock::time_point at;
    std::int64_t bytes;
  };

  void Run(GCancellable* cancellable) {
    std::unique_lock<std::mutex> hold(lock_);
    while (!done_) {
      const auto now = Clock::now();
      Verdict verdict = Verdict::kNone;
      const Clock::time_point due = Due(now, &verdict);
      if (due <= now) {
        verdict_ = verdict;
        g_cancellable_cancel(cancellable);
        return;
      }
      // Woken at the due moment, or now and then when none is near.
      condition_.wait_until(hold, std::min(due, now + std::chrono::hours(1)));
    }
  }

  // The first moment, as things stand, at which a rule breaks (data that arrives later
  // only puts it off), and which rule that is.
  Clock::time_point Due(Clock::time_point now, Verdict* verdict) {
    Clock::time_point due = end_;
    *verdict = Verdict::kDeadline;
    if (pace_.silence.count() > 0 && last_ + pace_.silence < due) {
      due = last_ + pace_.silence;
      *verdict = Verdict::kSilent;
    }
    if (pace_.window.count() > 0 && pace_.min_rate > 0) {
      const Clock::time_point slow = SlowFrom(now);
      if (slow < due) {
        due = slow;
        *verdict = Verdict::kTooSlow;
      }
    }
    return due;
  }

  // The first moment t at which the bytes that arrived in (t - window, t] fall under the
  // rate times the window; no window ends before the transfer is a window old.
  Clock::time_point SlowFrom(Clock::time_point now) {
    // Arrivals that have left the window count no more.
    while (!arrivals_.empty() && arrivals_.front().at + pace_.window <= now) {
      floor_ = arrivals_.front().at;
      in_window_ -= arrivals_.front().bytes;
      arrivals_.pop_front();
    }
    const std::int64_t needed = pace_.min_rate * pace_.window.count() / 1000;
    if (in_window_ < needed) return floor_ + pace_.window;
    std::int64_t left = in_window_;
    for (const Arrival& a : arrivals_) {
      left -= a.bytes;
      if (left < needed) return a.at + pace_.window;
    }
    return Clock::time_point::max();  // unreachable: `left` ends at 0
  }

  const TransferPace pace_;
  const Clock::time_point start_;
  const Clock::time_point end_;
  mutable std::mutex lock_;
  std::condition_variable condition_;
  bool done_ = false;
  Verdict verdict_ = Verdict::kNone;
  Clock::time_point last_;   // the last arrival, or the start
  Clock::time_point floor_;  // the latest arrival no longer in the window, or the start
  std::deque<Arrival> arrivals_;
  std::int64_t in_window_ = 0;
  std::thread thread_;  // last: started once the members above exist
};

// Ends a reply that is not read to its end: the cancel makes libsoup drop the connection
// rather than keep it open (or wait for the rest) behind a stream that is closed.
void Abandon(GInputStream* in, GCancellable* cancellable) {
  g_cancellable_cancel(cancellable);
  g_input_stream_close(in, nullptr, nullptr);
}

// Pushes a private main context as the thread's default for the holder's life, so that
// libsoup's sync calls never dispatch the thread's other sources (the GUI's, on the GUI
// thread).
class PrivateContext {
 public:
  PrivateContext() : context_(g_main_context_new()) {
    g_main_context_push_thread_default(context_);
  }
  ~PrivateContext() {
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }
  PrivateContext(const PrivateContext&) = delete;
  PrivateContext& operator=(const PrivateContext&) = delete;

 private:
  GMainContext* context_;
};

}  // namespace

bool IsWebUrl(std::string_view url) {
  std::string text(url);
  g_autoptr(GUri) uri =
      g_uri_parse(text.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (uri == nullptr) return false;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  return scheme != nullptr &&
         (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) &&
         host != nullptr && *host != '\0';
}

HttpTransfer::HttpTransfer(const ManualResetEvent* stop, const TransferPace& pace)
    : stop_(stop), pace_(pace), context_(g_main_context_new()) {
  g_main_context_push_thread_default(context_);
  session_ = NewSession();
  // Files are stored as the server sends them, byte for byte (an installer is checked
  // against its signature); no content decoding.
  soup_session_remove_feature_by_type(session_.get(), SOUP_TYPE_CONTENT_DECODER);
}

HttpTransfer::~HttpTransfer() {
  session_.reset();
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

GCancellable* HttpTransfer::BeginTransfer() {
  std::lock_guard<std::mutex> hold(lock_);
  // Checked under the lock that Cancel takes: a stop either comes before this check or
  // finds the new transfer's cancellable.
  if (stop_ != nullptr && stop_->IsSet()) return nullptr;
  current_ = GObjectRef<GCancellable>::Take(g_cancellable_new());
  // The transfer keeps a reference of its own, used outside the lock that guards current_.
  return static_cast<GCancellable*>(g_object_ref(current_.get()));
}

void HttpTransfer::EndTransfer() {
  std::lock_guard<std::mutex> hold(lock_);
  current_.reset();
}

void HttpTransfer::Cancel() {
  std::lock_guard<std::mutex> hold(lock_);
  if (current_) g_cancellable_cancel(current_.get());
}

bool HttpTransfer::DownloadToFile(const std::string& url, const std::string& path,
                                  const SizeLimit& limit) {
  if (!IsWebUrl(url) || path.empty()) return false;
  GObjectRef<SoupMessage> msg = NewRequest(url);
  if (!msg) return false;
  const auto cancellable_ref = GObjectRef<GCancellable>::Take(BeginTransfer());
  if (!cancellable_ref) return false;
  GCancellable* cancellable = cancellable_ref.get();
  struct EndGuard {
    HttpTransfer* transfer;
    ~EndGuard() { transfer->EndTransfer(); }
  } end_guard{this};
  TransferWatch watch(cancellable, pace_);
  // A transfer the watch cut off is worth a warning: the server broke a rule.
  auto broke_off = [&](const GError* error) {
    const TransferWatch::Verdict verdict = watch.verdict();
    if (verdict != TransferWatch::Verdict::kNone) {
      g_warning("download of %s stopped: %s", url.c_str(), watch.Describe(verdict).c_str());
    } else {
      g_debug("download of %s failed: %s", url.c_str(), error != nullptr ? error->message : "");
    }
  };

  g_autoptr(GError) error = nullptr;
  const auto in = GObjectRef<GInputStream>::Take(
      soup_session_send(session_.get(), msg.get(), cancellable, &error));
  if (!in) {
    broke_off(error);
    return false;
  }
  const guint status = soup_message_get_status(msg.get());
  if (!SOUP_STATUS_IS_SUCCESSFUL(status)) {
    g_debug("download of %s answered %u", url.c_str(), status);
    Abandon(in.get(), cancellable);
    return false;
  }
  SoupMessageHeaders* response = soup_message_get_response_headers(msg.get());
  const goffset expected =
      soup_message_headers_get_encoding(response) == SOUP_ENCODING_CONTENT_LENGTH
          ? soup_message_headers_get_content_length(response)
          : -1;
  if (expected > limit.bytes) {
    g_warning("download of %s refused: it announces %lld bytes, over the %s", url.c_str(),
              static_cast<long long>(expected), limit.name);
    Abandon(in.get(), cancellable);
    return false;
  }

  std::string temp;
  const int fd = CreateLockedTemp(path, kPartTag, &temp);
  if (fd < 0) {
    g_debug("cannot write beside %s: %s", path.c_str(), g_strerror(errno));
    Abandon(in.get(), cancellable);
    return false;
  }

  std::vector<char> buffer(kReadSize);
  goffset total = 0;
  bool ok = true;
  for (;;) {
    gssize n = g_input_stream_read(in.get(), buffer.data(), buffer.size(), cancellable, &error);
    if (n < 0) {
      broke_off(error);
      ok = false;
      break;
    }
    if (n == 0) break;
    watch.Received(n);
    total += n;
    if (total > limit.bytes) {
      g_warning("download of %s stopped: over the %s", url.c_str(), limit.name);
      ok = false;
      break;
    }
    if (!WriteAll(fd, buffer.data(), static_cast<gsize>(n))) {
      ok = false;
      break;
    }
  }
  if (ok) {
    g_input_stream_close(in.get(), nullptr, nullptr);
  } else {
    Abandon(in.get(), cancellable);
  }
  if (ok && expected >= 0 && total != expected) ok = false;
  // Renamed (or removed) while the lock is still held, then released.
  if (ok && g_rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) g_unlink(temp.c_str());
  if (close(fd) != 0) ok = false;
  return ok;
}

std::string HttpGetBody(const std::string& url, std::chrono::milliseconds deadline,
                        const SizeLimit& limit, const TransferPace& pace) {
  if (!IsWebUrl(url)) return {};
  GObjectRef<SoupMessage> msg = NewRequest(url);
  if (!msg) return {};
  PrivateContext context;
  const GObjectRef<SoupSession> session = NewSession();
  const auto cancellable = GObjectRef<GCancellable>::Take(g_cancellable_new());
  TransferWatch watch(cancellable.get(), pace, deadline);
  // The address carries the request's signature: it is never written to the log.
  auto note_cut_off = [&] {
    const TransferWatch::Verdict verdict = watch.verdict();
    if (verdict != TransferWatch::Verdict::kNone) {
      g_warning("request cut off: %s", watch.Describe(verdict).c_str());
    }
  };

  std::string body;
  g_autoptr(GError) error = nullptr;
  const auto in = GObjectRef<GInputStream>::Take(
      soup_session_send(session.get(), msg.get(), cancellable.get(), &error));
  if (!in) {
    note_cut_off();
    g_debug("request failed: %s", error != nullptr ? error->message : "");
    return body;
  }
  SoupMessageHeaders* response = soup_message_get_response_headers(msg.get());
  if (soup_message_headers_get_encoding(response) == SOUP_ENCODING_CONTENT_LENGTH &&
      soup_message_headers_get_content_length(response) > limit.bytes) {
    g_warning("reply refused: it announces %lld bytes, over the %s",
              static_cast<long long>(soup_message_headers_get_content_length(response)),
              limit.name);
    Abandon(in.get(), cancellable.get());
    return body;
  }
  // The status is not looked at: an error page's body is an answer like any other.
  char buffer[16 * 1024];
  for (;;) {
    gssize n = g_input_stream_read(in.get(), buffer, sizeof buffer, cancellable.get(), &error);
    if (n < 0) note_cut_off();
    if (n <= 0) break;
    watch.Received(n);
    body.append(buffer, static_cast<size_t>(n));
    if (static_cast<std::int64_t>(body.size()) > limit.bytes) {
      // What arrived of a reply that large is no answer: nothing is.
      g_warning("reply refused: over the %s", limit.name);
      body.clear();
      Abandon(in.get(), cancellable.get());
      return body;
    }
  }
  g_input_stream_close(in.get(), nullptr, nullptr);
  return body;
}

}  // namespace ardentia
