// The portal's request log: one JSON object per line, per request, written to a file as
// each request is answered (before its reply leaves) and kept in memory for /__log.
#ifndef ARDENTIA_TOOLS_DEMO_PORTAL_REQUEST_LOG_H
#define ARDENTIA_TOOLS_DEMO_PORTAL_REQUEST_LOG_H

#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace demoportal {

// The request headers that are logged, when present; others (cookies among them) are not.
inline constexpr const char* kLoggedHeaders[] = {
    "Host",          "User-Agent",    "Accept",        "Accept-Language", "Cache-Control",
    "Pragma",        "Referer",       "Origin",        "If-None-Match",   "If-Modified-Since",
    "Range"};

struct RequestLogEntry {
  std::string method;
  std::string path;        // path and query as requested, the query's sign value redacted
  std::string user_agent;  // empty when none was sent
  std::vector<std::pair<std::string, std::string>> headers;
  int status = 0;
};

class RequestLog {
 public:
  RequestLog() = default;
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  // Appends to the file at `path` from now on; false with `error` set when it cannot be
  // opened.
  bool OpenFile(const std::string& path, std::string* error);
  void Record(const RequestLogEntry& entry);
  // Every kept line, each ending in a line feed.
  std::string Text() const;

  // The JSON line (without its line feed) of an entry at the time `iso_time`.
  static std::string Format(const RequestLogEntry& entry, const std::string& iso_time);

 private:
  static constexpr size_t kKeptLines = 10000;
  FILE* file_ = nullptr;
  std::deque<std::string> lines_;
};

}  // namespace demoportal

#endif
