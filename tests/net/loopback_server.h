// A small HTTP server on 127.0.0.1 for network tests and benchmarks. It runs libsoup's
// SoupServer on a thread of its own, so a client may block the test's thread (sync
// requests) or run on any other thread. Replies are registered per path.
#ifndef ARDENTIA_TESTS_NET_LOOPBACK_SERVER_H
#define ARDENTIA_TESTS_NET_LOOPBACK_SERVER_H

#include <arpa/inet.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;  // sent whole, with a Content-Length
    // When not empty: sent chunked instead of `body`, one piece every `piece_delay`.
    std::vector<std::string> pieces;
    std::chrono::milliseconds piece_delay{40};
    bool stall = false;  // after the pieces, the reply never ends
    // The pieces are sent over and over and the reply never ends; each one goes once the
    // one before has been written, so a fast stream runs at the reader's pace.
    bool repeat = false;
    GBytes* shared = nullptr;  // when set: the body, by reference (large files)
  };
  struct Request {
    std::string path;
    std::string query;
    std::map<std::string, std::string> headers;
  };

  // port 0: any free port.
  explicit LoopbackServer(int port = 0) {
    std::unique_lock<std::mutex> hold(lock_);
    thread_ = std::thread([this, port] { ThreadMain(port); });
    started_.wait(hold, [this] { return ready_; });
  }

  ~LoopbackServer() {
    // Without a listening socket the thread has already ended.
    if (port_ > 0) {
      g_main_context_invoke(
          context_,
          [](gpointer data) -> gboolean {
            auto* self = static_cast<LoopbackServer*>(data);
            while (!self->live_.empty()) {
              Stream* stream = self->live_.back();
              if (stream->pending != nullptr) g_source_destroy(stream->pending);
              Release(stream);
            }
            soup_server_disconnect(self->server_);
            g_main_loop_quit(self->loop_);
            return G_SOURCE_REMOVE;
          },
          this);
    }
    thread_.join();
    for (auto& [path, reply] : replies_) {
      if (reply.shared != nullptr) g_bytes_unref(reply.shared);
    }
  }

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool listening() const { return port_ > 0; }
  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // The reply for a path (without query); takes over `reply.shared`.
  void Serve(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = replies_.find(path);
    if (it != replies_.end() && it->second.shared != nullptr) g_bytes_unref(it->second.shared);
    replies_[path] = std::move(reply);
  }
  void Serve(const std::string& path, int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    Serve(path, std::move(r));
  }

  std::vector<Request> Requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
  }
  int RequestCount(const std::string& path) const {
    std::lock_guard<std::mutex> hold(lock_);
    int n = 0;
    for (const Request& r : requests_) n += r.path == path;
    return n;
  }
  // Requests whose reply was fully written or abandoned by the client.
  int FinishedCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return finished_;
  }

 private:
  struct Stream {
    LoopbackServer* server;
    SoupServerMessage* msg;
    std::vector<std::string> pieces;
    std::chrono::milliseconds delay;
    bool stall;
    bool repeat;
    size_t next = 0;
    bool finished = false;
    GSource* pending = nullptr;  // the timer of the next piece
  };

  void ThreadMain(int port) {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server_, nullptr, &LoopbackServer::Handle, this, nullptr);
    // A reply ends written whole, or abandoned when the client hangs up first.
    for (const char* signal : {"request-finished", "request-aborted"}) {
      g_signal_connect(server_, signal,
                       G_CALLBACK(+[](SoupServer*, SoupServerMessage*, gpointer data) {
                         auto* self = static_cast<LoopbackServer*>(data);
                         std::lock_guard<std::mutex> hold(self->lock_);
                         ++self->finished_;
                       }),
                       this);
    }
    GError* error = nullptr;
    if (soup_server_listen_local(server_, static_cast<guint>(port),
                                 SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      GSList* uris = soup_server_get_uris(server_);
      if (uris != nullptr) port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
      g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    } else {
      g_clear_error(&error);
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      ready_ = true;
    }
    started_.notify_all();
    if (port_ > 0) g_main_loop_run(loop_);
    g_object_unref(server_);
    server_ = nullptr;
    g_main_loop_unref(loop_);
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  static void Handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                     gpointer data) {
    auto* self = static_cast<LoopbackServer*>(data);
    Request request;
    request.path = path;
    GUri* uri = soup_server_message_get_uri(msg);
    if (const char* q = g_uri_get_query(uri)) request.query = q;
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(msg));
    const char* name;
    const char* value;
    while (soup_message_headers_iter_next(&iter, &name, &value)) request.headers[name] = value;

    Reply reply;
    bool found;
    {
      std::lock_guard<std::mutex> hold(self->lock_);
      self->requests_.push_back(request);
      auto it = self->replies_.find(path);
      found = it != self->replies_.end();
      if (found) {
        reply = it->second;
        if (reply.shared != nullptr) g_bytes_ref(reply.shared);
      }
    }
    if (!found) {
      soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
      return;
    }
    soup_server_message_set_status(msg, static_cast<guint>(reply.status), nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
    soup_message_headers_set_content_type(headers, "application/octet-stream", nullptr);
    if (reply.shared != nullptr) {
      soup_message_body_append_bytes(soup_server_message_get_response_body(msg), reply.shared);
      g_bytes_unref(reply.shared);
      return;
    }
    if (reply.pieces.empty()) {
      soup_server_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_COPY,
                                       reply.body.data(), reply.body.size());
      return;
    }
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    auto* stream =
        new Stream{self, msg, reply.pieces, reply.piece_delay, reply.stall, reply.repeat};
    self->live_.push_back(stream);
    g_object_ref(msg);
    g_signal_connect(msg, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer s) {
                       static_cast<Stream*>(s)->finished = true;
                     }),
                     stream);
    if (stream->repeat) {
      g_signal_connect(msg, "wrote-chunk", G_CALLBACK(+[](SoupServerMessage*, gpointer s) {
                         auto* stream = static_cast<Stream*>(s);
                         if (stream->pending == nullptr && !stream->finished) ScheduleNext(stream);
                       }),
                       stream);
    }
    soup_server_message_pause(msg);
    ScheduleNext(stream);
  }

  static void ScheduleNext(Stream* stream) {
    GSource* source = g_timeout_source_new(static_cast<guint>(stream->delay.count()));
    g_source_set_callback(source, &LoopbackServer::SendPiece, stream, nullptr);
    g_source_attach(source, stream->server->context_);
    g_source_unref(source);
    stream->pending = source;
  }

  static gboolean SendPiece(gpointer data) {
    auto* stream = static_cast<Stream*>(data);
    stream->pending = nullptr;
    if (stream->finished) {
      Release(stream);
      return G_SOURCE_REMOVE;
    }
    SoupMessageBody* body = soup_server_message_get_response_body(stream->msg);
    const std::string& piece = stream->pieces[stream->next++ % stream->pieces.size()];
    soup_message_body_append(body, SOUP_MEMORY_COPY, piece.data(), piece.size());
    const bool last = !stream->repeat && stream->next == stream->pieces.size();
    if (last && !stream->stall) soup_message_body_complete(body);
    soup_server_message_unpause(stream->msg);
    if (stream->repeat) {
      // The next piece goes once this one has been written (wrote-chunk).
    } else if (!last) {
      ScheduleNext(stream);
    } else if (!stream->stall) {
      Release(stream);
    }
    // A stalled stream stays until the server goes.
    return G_SOURCE_REMOVE;
  }

  static void Release(Stream* stream) {
    auto& live = stream->server->live_;
    live.erase(std::remove(live.begin(), live.end(), stream), live.end());
    g_signal_handlers_disconnect_by_data(stream->msg, stream);
    g_object_unref(stream->msg);
    delete stream;
  }

  mutable std::mutex lock_;
  std::condition_variable started_;
  bool ready_ = false;
  int port_ = 0;
  int finished_ = 0;
  std::map<std::string, Reply> replies_;
  std::vector<Request> requests_;
  std::vector<Stream*> live_;  // server thread only
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  SoupServer* server_ = nullptr;
  std::thread thread_;
};

// A loopback socket that accepts connections (the kernel completes them) but never reads
// or answers: a server that never replies.
class SilentServer {
 public:
  SilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
        listen(fd_, 8) == 0 && getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      port_ = ntohs(addr.sin_port);
    }
  }
  ~SilentServer() {
    if (fd_ >= 0) close(fd_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace testsupport

#endif
