/*
 * Test-side HTTP helpers for the demo portal. HttpGet creates a fresh libsoup session for each
 * request, sends it with the given method and headers, and returns status, body and response
 * headers. Header names are stored lower-cased, so HttpReply::Header expects lower-case names.
 * LogLines splits the portal's log text into its non-empty lines.
 */
#include "demo-portal/portal_fixture.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <sstream>

#include "base/gobject_ref.h"

namespace portaltest {

std::string HttpReply::Header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

// A bad URL or a transport error leaves the reply in its default state. Replace rather than append
// lets a given Host override libsoup's own.
HttpReply HttpGet(const std::string& url, const HeaderList& headers, const char* method) {
  HttpReply reply;
  const auto session = ardentia::GObjectRef<SoupSession>::Take(soup_session_new());
  const auto holder =
      ardentia::GObjectRef<SoupMessage>::Take(soup_message_new(method, url.c_str()));
  SoupMessage* msg = holder.get();
  if (msg == nullptr) return reply;
  SoupMessageHeaders* request = soup_message_get_request_headers(msg);
  for (const auto& [name, value] : headers) {
    soup_message_headers_replace(request, name.c_str(), value.c_str());
  }
  GError* error = nullptr;
  GBytes* body = soup_session_send_and_read(session.get(), msg, nullptr, &error);
  if (body != nullptr) {
    gsize len = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(body, &len));
    reply.body.assign(data != nullptr ? data : "", len);
    g_bytes_unref(body);
    reply.status = static_cast<int>(soup_message_get_status(msg));
    soup_message_headers_foreach(
        soup_message_get_response_headers(msg),
        [](const char* name, const char* value, gpointer data) {
          // Names are lower-cased for lookup; a repeated header keeps its last value.
          gchar* lower = g_ascii_strdown(name, -1);
          (*static_cast<std::map<std::string, std::string>*>(data))[lower] = value;
          g_free(lower);
        },
        &reply.headers);
  } else {
    g_error_free(error);
  }
  return reply;
}

std::vector<std::string> LogLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Empty lines, such as after a trailing newline, are dropped.
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace portaltest
