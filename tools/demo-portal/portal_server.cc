/*
 * Serves the demo portal over libsoup. Every request enters through OnRequest into Handle, which
 * either parks a /client/enter request, answers /__log, refuses methods other than GET and HEAD,
 * or hands the request to Route. Route fills a Reply from the bundled pages and assets, the
 * user-information check, the update description, the installer or the screenshot, and Handle then
 * copies the Reply's status, headers and body onto the message and records it in the RequestLog.
 * Listen must run before requests are handled, because it fixes port_, which links and the demo
 * installer's report address embed, and fixes the installer bytes with their signature. Held
 * /client/enter messages stay paused and referenced in held_enter_ until ReleaseEnter answers
 * them, the client goes away or the portal is destroyed.
 */
#include "portal_server.h"

#include <glib.h>

#include <ctime>
#include <utility>
#include <vector>

#include "portal_logic.h"

namespace demoportal {
namespace {

// Resource paths are looked up under this prefix in the GResources registered with the process, so
// pages and assets come from bundled data, not from the file system.
constexpr char kResourcePrefix[] = "/com/velmora/demo-portal/";
// One year in seconds (365 × 86400 = 31536000); an asset can be cached that long because its ETag
// changes with its bytes.
constexpr char kLongLived[] = "max-age=31536000";

// Sets *found as well as returning the bytes, so a missing resource can be told apart from one
// that exists but is empty.
std::string Lookup(const std::string& name, bool* found) {
  g_autoptr(GBytes) bytes = g_resources_lookup_data((kResourcePrefix + name).c_str(),
                                                    G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  *found = bytes != nullptr;
  if (bytes == nullptr) return {};
  gsize len = 0;
  // g_bytes_get_data may give null for zero-length data, hence the guard before building the
  // string.
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &len));
  return std::string(data != nullptr ? data : "", len);
}

// The request's path ("/" when empty) and raw query.
std::pair<std::string, std::string> PathAndQuery(SoupServerMessage* msg) {
  GUri* uri = soup_server_message_get_uri(msg);
  const char* path = g_uri_get_path(uri);
  const char* query = g_uri_get_query(uri);
  return {path != nullptr && *path != '\0' ? path : "/", query != nullptr ? query : ""};
}

// Admits only a single name of letters, digits, '.', '-' and '_' without a leading dot: "app.js"
// passes, "../x" fails on its leading dot and "img/a.png" fails on '/', before any lookup is made.
bool IsAssetName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    if (!(g_ascii_isalnum(c) || c == '.' || c == '-' || c == '_')) return false;
  }
  return true;
}

// Portal pages are built from templates, with the host each request came to.
const std::pair<const char*, const char*> kPages[] = {
    {"/", "index.html"},
    {"/pay", "pay.html"},
    {"/bbs", "bbs.html"},
    {"/kf", "kf.html"},
    {"/client/login", "client/login.html"},
    {"/client/choose", "client/choose.html"},
    {"/joingame/code", "joingame/code.html"},
};

// Sent from the page's load event, so the request log shows when which document
// completed, by the page's own clock (the same wall clock as the machine's).
constexpr char kLoadBeacon[] =
    "<script>addEventListener('load',function(){"
    "fetch('/client/loaded?t='+Date.now()+'&page='+"
    "encodeURIComponent(location.pathname+location.search),{cache:'no-store'})"
    ".catch(function(){});});"
    "</script>";

// The login page enters the game once the portal answers /client/enter: the player's
// click on "进入游戏", with the moment of it carried to the game page.
constexpr char kEnterWhenReleased[] =
    "<script>addEventListener('load',function(){"
    "fetch('/client/enter',{cache:'no-store'}).then(function(r){"
    "if(!r.ok)return;var f=document.getElementById('login-form');"
    "var e=document.createElement('input');e.type='hidden';e.name='entered';"
    "e.value=Date.now();f.appendChild(e);f.submit();}).catch(function(){});});"
    "</script>";

// The body of every 404 reply from Route and ServeAsset.
constexpr char kNotFound[] =
    "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>404</title>"
    "</head><body><p>页面不存在 &middot; Page not found</p></body></html>\n";

}  // namespace

// Filled by Route and the Serve methods, then applied to the message by Handle; an empty
// content_type means no body is set, as for the 204, 304, 403, 405 and 500 replies.
struct DemoPortal::Reply {
  int status = SOUP_STATUS_OK;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

DemoPortal::DemoPortal(PortalSettings settings, std::unique_ptr<UpdateSigner> signer,
                       RequestLog* log)
    : settings_(std::move(settings)), signer_(std::move(signer)), log_(log) {}

// Handlers are disconnected first so that a later "finished" signal cannot reach OnHeldFinished
// with this portal gone; each unref balances the reference taken when the request was held.
DemoPortal::~DemoPortal() {
  for (SoupServerMessage* msg : held_enter_) {
    g_signal_handlers_disconnect_by_data(msg, this);
    g_object_unref(msg);
  }
  held_enter_.clear();
  // Closes the listening sockets; server_ is empty when Listen was never called or failed.
  if (server_) soup_server_disconnect(server_.get());
}

// The list is moved out and emptied before the loop, so held_enter_ keeps nothing being answered
// here and later /client/enter requests start a new batch.
int DemoPortal::ReleaseEnter() {
  std::vector<SoupServerMessage*> held = std::move(held_enter_);
  held_enter_.clear();
  for (SoupServerMessage* msg : held) {
    // Disconnecting before unpausing keeps OnHeldFinished from also erasing and unreffing this
    // message when it completes, which would drop its reference twice.
    g_signal_handlers_disconnect_by_data(msg, this);
    soup_server_message_set_status(msg, SOUP_STATUS_NO_CONTENT, nullptr);
    soup_message_headers_replace(soup_server_message_get_response_headers(msg),
                                 "Cache-Control", "no-store");
    // Logged here, not in Handle, because Handle returned early when it held the request.
    Record(msg, SOUP_STATUS_NO_CONTENT);
    soup_server_message_unpause(msg);
    g_object_unref(msg);
  }
  return static_cast<int>(held.size());
}

// Drops one held message and its reference when it finishes without ReleaseEnter; a message no
// longer in the list is left alone.
void DemoPortal::OnHeldFinished(SoupServerMessage* msg, gpointer data) {
  // The page went away before the entry was released.
  auto* self = static_cast<DemoPortal*>(data);
  auto& held = self->held_enter_;
  for (auto it = held.begin(); it != held.end(); ++it) {
    if (*it != msg) continue;
    held.erase(it);
    g_signal_handlers_disconnect_by_data(msg, self);
    g_object_unref(msg);
    return;
  }
}

// Handle relies on port_, installer_ and installer_signature_ set here. With port 0 the system
// picks a free port, and port_ is read back from the server's first URI so that links and the
// installer's report address carry the real number rather than 0.
bool DemoPortal::Listen(int port, std::string* error) {
  server_ = ardentia::GObjectRef<SoupServer>::Take(SOUP_SERVER(
      g_object_new(SOUP_TYPE_SERVER, "server-header", "ardentia-demo-portal ", nullptr)));
  soup_server_add_handler(server_.get(), nullptr, OnRequest, this, nullptr);
  g_autoptr(GError) err = nullptr;
  if (!soup_server_listen_local(server_.get(), static_cast<guint>(port),
                                static_cast<SoupServerListenOptions>(0), &err)) {
    *error = "cannot listen on port " + std::to_string(port) + ": " + err->message;
    // Leaves no half-set-up server for the destructor to disconnect; port_ keeps its old value.
    server_.reset();
    return false;
  }
  g_autoslist(GUri) uris = soup_server_get_uris(server_.get());
  port_ = uris != nullptr ? g_uri_get_port(static_cast<GUri*>(uris->data)) : port;

  std::string script;
  if (!settings_.installer.empty()) {
    // A real installer comes signed from its build.
    script = settings_.installer;
    installer_signature_ = settings_.installer_signature;
  } else {
    // The demo installer reports its run to this portal; its bytes are fixed from here
    // on, so one signature serves every request.
    g_autofree gchar* version =
        g_uri_escape_string(settings_.offer_version.c_str(), nullptr, FALSE);
    const std::string report =
        "http://127.0.0.1:" + std::to_string(port_) + "/client/installed?version=" + version;
    script = InstallerScript(settings_.product, settings_.offer_version, report);
    // signer_ is used only on this path, so it must be non-null when no real installer is
    // configured.
    installer_signature_ = signer_->Sign(script);
  }
  // The extra line is appended after signing, for a real installer as well, so
  // installer_signature_ no longer matches the bytes served.
  installer_ = settings_.corrupt_installer ? script + "# altered after signing\n" : script;
  return true;
}

// Registered for every path in Listen, with this portal as user data.
void DemoPortal::OnRequest(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*,
                           gpointer self) {
  static_cast<DemoPortal*>(self)->Handle(msg);
}

void DemoPortal::Handle(SoupServerMessage* msg) {
  const std::string method = soup_server_message_get_method(msg);
  const auto [path, query] = PathAndQuery(msg);
  SoupMessageHeaders* request = soup_server_message_get_request_headers(msg);
  const char* host_header = soup_message_headers_get_one(request, "Host");
  // Computed once per request for the pages, the user-information answer and the update
  // description; a missing or unusable Host falls back to localhost:<port_>.
  const std::string host = LinkHost(host_header != nullptr ? host_header : "", port_);

  Reply reply;
  const bool readable = method == "GET" || method == "HEAD";
  // Checked before everything else so that, with hold_enter on, the request is paused and
  // referenced instead of routed; with hold_enter off it reaches Route, which has no such path and
  // answers 404.
  if (path == "/client/enter" && readable && settings_.hold_enter) {
    // Held, and logged when it is answered.
    soup_server_message_pause(msg);
    held_enter_.push_back(static_cast<SoupServerMessage*>(g_object_ref(msg)));
    g_signal_connect(msg, "finished", G_CALLBACK(OnHeldFinished), this);
    return;
  }
  // Any other method on /__log gets 405 below and, like a read of the log, is not recorded, since
  // the check at the end looks only at the path.
  if (path == "/__log" && readable) {
    // The log itself is not logged.
    reply.content_type = "application/x-ndjson; charset=utf-8";
    reply.body = log_->Text();
    reply.headers.emplace_back("Cache-Control", "no-store");
  } else if (!readable) {
    reply.status = SOUP_STATUS_METHOD_NOT_ALLOWED;
    reply.headers.emplace_back("Allow", "GET, HEAD");
  } else {
    Route(msg, path, query, host, &reply);
  }

  soup_server_message_set_status(msg, static_cast<guint>(reply.status), nullptr);
  SoupMessageHeaders* response = soup_server_message_get_response_headers(msg);
  for (const auto& [name, value] : reply.headers) {
    soup_message_headers_replace(response, name.c_str(), value.c_str());
  }
  // Only the update description's successful reply stalls: for a 601-byte description the
  // Content-Length says 601 while 300 bytes (the integer half) are appended.
  if (settings_.stall_update && path == "/client/update.xml" && reply.status == SOUP_STATUS_OK) {
    // The whole length is told and half the bytes are sent; the reply then waits for the
    // rest for good, until the client goes.
    soup_message_headers_replace(response, "Content-Type", reply.content_type.c_str());
    soup_message_headers_set_content_length(response, static_cast<goffset>(reply.body.size()));
    soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_COPY,
                             reply.body.data(), reply.body.size() / 2);
  } else if (!reply.content_type.empty()) {
    soup_server_message_set_response(msg, reply.content_type.c_str(), SOUP_MEMORY_COPY,
                                     reply.body.data(), reply.body.size());
  }
  if (path == "/__log") return;
  // Recorded before the reply leaves, so a client that has its answer finds the line.
  Record(msg, reply.status);
}

// Reads path and query from the message again, so it serves both Handle and ReleaseEnter.
void DemoPortal::Record(SoupServerMessage* msg, int status) {
  const auto [path, query] = PathAndQuery(msg);
  SoupMessageHeaders* request = soup_server_message_get_request_headers(msg);
  RequestLogEntry entry;
  entry.method = soup_server_message_get_method(msg);
  entry.path = query.empty() ? path : path + "?" + RedactQuery(query);
  entry.status = status;
  // soup_message_headers_get_list joins a header sent several times into one comma-separated
  // value, so each name appears at most once in the entry.
  for (const char* name : kLoggedHeaders) {
    const char* value = soup_message_headers_get_list(request, name);
    if (value == nullptr) continue;
    entry.headers.emplace_back(name, value);
    if (std::string_view(name) == "User-Agent") entry.user_agent = value;
  }
  log_->Record(entry);
}

// Exact page paths are tried first, then the fixed routes in order; anything else, /client/enter
// when it is not held among them, gets the 404 page.
void DemoPortal::Route(SoupServerMessage* msg, const std::string& path, const std::string& query,
                       const std::string& host, Reply* reply) {
  for (const auto& [page_path, resource] : kPages) {
    if (path == page_path) {
      ServePage(resource, host, reply);
      return;
    }
  }
  if (path.rfind("/assets/", 0) == 0) {
    // 8 is the length of "/assets/", so "/assets/app.js" yields the name "app.js".
    ServeAsset(msg, path.substr(8), reply);
  } else if (path == "/api/userinfo") {
    ServeUserInfo(query, host, reply);
  } else if (path == "/client/update.xml") {
    ServeUpdateDescription(host, reply);
  } else if (path == "/client/setup.run") {
    reply->content_type = "application/x-shellscript";
    reply->body = installer_;
    reply->headers.emplace_back("Cache-Control", "no-cache");
  } else if (path == "/client/screenshot.png" && !settings_.screenshot_file.empty()) {
    gchar* bytes = nullptr;
    gsize len = 0;
    if (g_file_get_contents(settings_.screenshot_file.c_str(), &bytes, &len, nullptr)) {
      reply->content_type = "image/png";
      reply->body.assign(bytes, len);
      reply->headers.emplace_back("Cache-Control", "no-cache");
      g_free(bytes);
    } else {
      reply->status = SOUP_STATUS_NOT_FOUND;
      reply->content_type = "text/html; charset=utf-8";
      reply->body = kNotFound;
    }
  } else if (path == "/client/installed") {
    reply->status = SOUP_STATUS_NO_CONTENT;
  } else if (path == "/client/loaded") {
    reply->status = SOUP_STATUS_NO_CONTENT;
    reply->headers.emplace_back("Cache-Control", "no-store");
  } else {
    reply->status = SOUP_STATUS_NOT_FOUND;
    reply->content_type = "text/html; charset=utf-8";
    reply->body = kNotFound;
  }
}

// A page listed in kPages whose resource is missing yields 500 with no body.
void DemoPortal::ServePage(const std::string& resource, const std::string& host, Reply* reply) {
  bool found = false;
  const std::string text = Lookup(resource, &found);
  if (!found) {
    reply->status = SOUP_STATUS_INTERNAL_SERVER_ERROR;
    return;
  }
  reply->content_type = ContentTypeFor(resource);
  // A placeholder whose feature is off is replaced by an empty string, so the page then carries no
  // beacon or entry script.
  reply->body = FillTemplate(text, {{"HOST", host},
                                    {"LOAD_BEACON", settings_.load_beacon ? kLoadBeacon : ""},
                                    {"ENTER_GAME", settings_.hold_enter ? kEnterWhenReleased : ""}});
  reply->headers.emplace_back("Cache-Control", "no-cache");
}

void DemoPortal::ServeAsset(SoupServerMessage* msg, const std::string& name, Reply* reply) {
  bool found = false;
  const std::string bytes = IsAssetName(name) ? Lookup("assets/" + name, &found) : std::string();
  if (!found) {
    reply->status = SOUP_STATUS_NOT_FOUND;
    reply->content_type = "text/html; charset=utf-8";
    reply->body = kNotFound;
    return;
  }
  g_autofree gchar* digest = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  // The ETag is the first 24 of the 64 hex digits of the SHA-256 digest, quoted, so it changes
  // whenever the asset's bytes change.
  const std::string etag = "\"" + std::string(digest, 24) + "\"";
  reply->headers.emplace_back("Cache-Control", kLongLived);
  reply->headers.emplace_back("ETag", etag);
  SoupMessageHeaders* request = soup_server_message_get_request_headers(msg);
  const char* if_none_match = soup_message_headers_get_list(request, "If-None-Match");
  // A substring search also finds the tag inside a list or after a weak "W/" prefix; a match gets
  // 304 with the ETag and Cache-Control headers but no body.
  if (if_none_match != nullptr && std::string_view(if_none_match).find(etag) != std::string::npos) {
    reply->status = SOUP_STATUS_NOT_MODIFIED;
    return;
  }
  reply->content_type = ContentTypeFor(name);
  reply->body = bytes;
}

void DemoPortal::ServeUserInfo(const std::string& query, const std::string& host, Reply* reply) {
  reply->headers.emplace_back("Cache-Control", "no-store");
  const auto params = ParseQuery(query);
  // A query that does not parse gets a default UserInfoCheck, whose verdict is kMalformed, so it
  // is refused like any other failure.
  const UserInfoCheck check =
      params ? CheckUserInfo(*params, static_cast<int64_t>(std::time(nullptr)), settings_.pw_key)
             : UserInfoCheck{};
  if (check.verdict != UserInfoVerdict::kAccepted) {
    // Refused: no body at all, whatever was wrong.
    reply->status = SOUP_STATUS_FORBIDDEN;
    return;
  }
  reply->content_type = "text/plain; charset=utf-8";
  // The body is the game page address for the accepted uid, built on the host the request came to.
  reply->body = GamePageUrl(host, check.uid);
}

// The installer address uses the request's host, so a client downloads the installer by the same
// name and port it reached the portal with; the signature is the one fixed in Listen.
void DemoPortal::ServeUpdateDescription(const std::string& host, Reply* reply) {
  reply->content_type = "application/xml; charset=utf-8";
  reply->body = UpdateDescription(settings_.offer_version,
                                  "http://" + host + "/client/setup.run", installer_signature_);
  reply->headers.emplace_back("Cache-Control", "no-cache");
}

}  // namespace demoportal
