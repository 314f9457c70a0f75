#include "net/http_transfer.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <condition_variable>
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

GObjectRef<SoupSession> NewSession(std::chrono::seconds io_timeout) {
  auto session = GObjectRef<SoupSession>::Take(soup_session_new());
  soup_session_set_user_agent(session.get(), kUserAgent);
  soup_session_set_timeout(session.get(), static_cast<guint>(io_timeout.count()));
  return session;
}

// Cancels a GCancellable when a deadline passes, unless disarmed first.
class Watchdog {
 public:
  Watchdog(GCancellable* cancellable, std::chrono::milliseconds deadline)
      : thread_([this, cancellable, deadline] {
          std::unique_lock<std::mutex> hold(lock_);
          if (!condition_.wait_for(hold, deadline, [this] { return done_; })) {
            g_cancellable_cancel(cancellable);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    condition_.notify_all();
    thread_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable condition_;
  bool done_ = false;
  std::thread thread_;  // last: started once the members above exist
};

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

HttpTransfer::HttpTransfer(const ManualResetEvent* stop, std::chrono::seconds io_timeout)
    : stop_(stop), context_(g_main_context_new()) {
  g_main_context_push_thread_default(context_);
  session_ = NewSession(io_timeout);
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

bool HttpTransfer::DownloadToFile(const std::string& url, const std::string& path) {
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

  g_autoptr(GError) error = nullptr;
  const auto in = GObjectRef<GInputStream>::Take(
      soup_session_send(session_.get(), msg.get(), cancellable, &error));
  if (!in) {
    g_debug("download of %s failed: %s", url.c_str(), error != nullptr ? error->message : "");
    return false;
  }
  const guint status = soup_message_get_status(msg.get());
  if (!SOUP_STATUS_IS_SUCCESSFUL(status)) {
    g_debug("download of %s answered %u", url.c_str(), status);
    g_input_stream_close(in.get(), nullptr, nullptr);
    return false;
  }
  SoupMessageHeaders* response = soup_message_get_response_headers(msg.get());
  const goffset expected =
      soup_message_headers_get_encoding(response) == SOUP_ENCODING_CONTENT_LENGTH
          ? soup_message_headers_get_content_length(response)
          : -1;

  g_autofree gchar* dir = g_path_get_dirname(path.c_str());
  g_autofree gchar* base = g_path_get_basename(path.c_str());
  std::string temp = std::string(dir) + "/." + base + ".part-XXXXXX";
  const int fd = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    g_debug("cannot write beside %s: %s", path.c_str(), g_strerror(errno));
    g_input_stream_close(in.get(), nullptr, nullptr);
    return false;
  }

  std::vector<char> buffer(kReadSize);
  goffset total = 0;
  bool ok = true;
  for (;;) {
    gssize n = g_input_stream_read(in.get(), buffer.data(), buffer.size(), cancellable, &error);
    if (n < 0) {
      g_debug("download of %s broke off: %s", url.c_str(), error->message);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!WriteAll(fd, buffer.data(), static_cast<gsize>(n))) {
      ok = false;
      break;
    }
    total += n;
  }
  if (close(fd) != 0) ok = false;
  g_input_stream_close(in.get(), nullptr, nullptr);
  if (ok && expected >= 0 && total != expected) ok = false;
  if (ok && g_rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) g_unlink(temp.c_str());
  return ok;
}

std::string HttpGetBody(const std::string& url, std::chrono::milliseconds deadline) {
  if (!IsWebUrl(url)) return {};
  GObjectRef<SoupMessage> msg = NewRequest(url);
  if (!msg) return {};
  PrivateContext context;
  const auto io_timeout =
      std::chrono::ceil<std::chrono::seconds>(deadline) + std::chrono::seconds(1);
  const GObjectRef<SoupSession> session = NewSession(io_timeout);
  const auto cancellable = GObjectRef<GCancellable>::Take(g_cancellable_new());
  Watchdog watchdog(cancellable.get(), deadline);

  std::string body;
  g_autoptr(GError) error = nullptr;
  const auto in = GObjectRef<GInputStream>::Take(
      soup_session_send(session.get(), msg.get(), cancellable.get(), &error));
  if (!in) {
    g_debug("request failed: %s", error != nullptr ? error->message : "");
    return body;
  }
  // The status is not looked at: an error page's body is an answer like any other.
  char buffer[16 * 1024];
  for (;;) {
    gssize n = g_input_stream_read(in.get(), buffer, sizeof buffer, cancellable.get(), &error);
    if (n <= 0) break;
    body.append(buffer, static_cast<size_t>(n));
  }
  g_input_stream_close(in.get(), nullptr, nullptr);
  return body;
}

}  // namespace ardentia
